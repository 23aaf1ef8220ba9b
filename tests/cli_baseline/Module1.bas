Attribute VB_Name = "Module1"
Option Explicit

Private Sub First()
    Dim s As String
    s = Left("abc", 2)
    s = Trim(s) ' tidy
End Sub

Private Sub Second()
    Dim t As String
    t = Mid("abc", 2)
End Sub

Private Sub Unused()
End Sub
