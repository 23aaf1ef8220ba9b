Attribute VB_Name = "basTool"
Option Explicit

Private Sub Main()
    frmTool.Show
End Sub
