Attribute VB_Name = "Util"
Option Explicit

Public Function Pad(ByVal s As String) As String
    Pad = Left(s & "    ", 4)
End Function
