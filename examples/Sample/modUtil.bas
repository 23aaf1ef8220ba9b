Attribute VB_Name = "modUtil"
' 文字列ユーティリティ（Option Explicit なし）

Public Function PadLeft(ByVal s As String, ByVal n As Long) As String
    PadLeft = Right(Space(n) & s, n)
End Function

Public Function 全角変換(ByVal s As String) As String
    全角変換 = StrConv(s, vbWide)
End Function
