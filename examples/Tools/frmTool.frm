VERSION 5.00
Begin VB.Form frmTool 
   Caption         =   "“›√≈›Ω"
   ClientHeight    =   1500
   ClientLeft      =   60
   ClientTop       =   345
   ClientWidth     =   4000
   ClipControls    =   0   'False
   LinkTopic       =   "Form1"
   ScaleHeight     =   1500
   ScaleWidth      =   4000
   Begin VB.CommandButton cmdRun 
      Caption         =   "é¿çs"
      Height          =   375
      Left            =   2640
      TabIndex        =   0
      Top             =   960
      Width           =   1215
   End
End
Attribute VB_Name = "frmTool"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

Private Sub cmdRun_Click()
    Dim path As String
    path = CurDir & "\ÉçÉO"
    If Dir(path, vbDirectory) = "" Then MkDir path  'ZENKA
End Sub
