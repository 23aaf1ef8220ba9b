VERSION 5.00
Begin VB.Form frmMain 
   Caption         =   "顧客一覧表"
   ClientHeight    =   3915
   ClientLeft      =   60
   ClientTop       =   345
   ClientWidth     =   6030
   LinkTopic       =   "Form1"
   ScaleHeight     =   3915
   ScaleWidth      =   6030
   StartUpPosition =   3  'Windows の既定値
   Begin VB.Frame fraSearch 
      Caption         =   "検索条件"
      Height          =   1095
      Left            =   120
      TabIndex        =   2
      Top             =   120
      Width           =   5775
      Begin VB.TextBox txtName 
         Height          =   270
         Left            =   1200
         TabIndex        =   3
         Text            =   "ｿﾌﾄ"
         Top             =   360
         Width           =   3015
      End
      Begin VB.Label lblName 
         Caption         =   "氏名(ｶﾅ):"
         Height          =   255
         Left            =   120
         TabIndex        =   4
         Top             =   360
         Width           =   975
      End
   End
   Begin VB.CommandButton cmdSearch 
      Caption         =   "検索(&S)"
      Height          =   375
      Left            =   4680
      TabIndex        =   1
      Top             =   3360
      Width           =   1215
   End
   Begin VB.ListBox lstResult 
      Height          =   1860
      Left            =   120
      TabIndex        =   0
      Top             =   1320
      Width           =   5775
   End
End
Attribute VB_Name = "frmMain"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

' 画面で共有する検索件数（表示用）
Public SearchCount As Long
Private m_customer As clsCustomer

Private Sub Form_Load()
    On Error GoTo ErrHandler
    Set m_customer = New clsCustomer
    txtName.Text = ""
    Exit Sub
ErrHandler:
    MsgBox "初期化に失敗しました: " & Err.Description
End Sub

Private Sub cmdSearch_Click()
    Dim key As String
    Dim i As Long
    Dim 表示名 As String
    key = Trim(txtName.Text)
    lstResult.Clear
    For i = 1 To m_customer.Count
        表示名 = m_customer.NameAt(i)
        If InStr(表示名, key) > 0 Then
            lstResult.AddItem 表示名
            SearchCount = SearchCount + 1
        End If
        DoEvents
    Next i
End Sub

Private Sub Form_Resize()
    ' 予約：サイズ変更時の再配置は未実装
End Sub

Private Sub txtKana_Change()
    On Error Resume Next
    txtName.SelStart = Len(txtName.Text)
End Sub
