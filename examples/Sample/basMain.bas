Attribute VB_Name = "basMain"
Option Explicit

' アプリケーション共通の設定値
Public g_appTitle As String
Public g_onlyHere As Long
Private m_lastError As String
Private Const MAX_RETRY = 3

' 機能: 設定ファイルのパスを返す
Public Function GetSettingPath() As String
    GetSettingPath = App.Path & "\設定.ini"
End Function

Public Function Calc(a, b)
    ' 機能: 合計を計算する
    Calc = a + b
End Function

Sub ShowTitle()
    g_onlyHere = g_onlyHere + 1
    MsgBox g_appTitle & " (" & g_onlyHere & ")"
End Sub

Private Sub SetRetry(count As Long)
    Dim unused As Long
    Dim msg
    msg = "再試行: " & count & "/" & MAX_RETRY
    Debug.Print Left(msg, 20)
End Sub

Private Sub OldRoutine()
    Debug.Print "旧ルーチン（使われていない）"
End Sub
