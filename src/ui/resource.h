// Resource and control ids of Zenkaro.exe. Included by zenkaro.rc and by the
// window's sources; plain #defines only, so that the resource compiler reads
// it too. Indexed controls lie in contiguous ranges: index = id - base.
#ifndef ZENKARO_UI_RESOURCE_H_
#define ZENKARO_UI_RESOURCE_H_

#define IDI_ZENKARO 1

// Version of the program: 0.7 (the caption shows "ZENKARO Ver0.7").
#define ZENKARO_VERSION_MAJOR 0
#define ZENKARO_VERSION_MINOR 7
#define ZENKARO_VERSION_TEXT "0.7"

// Single controls. 1 and 2 stay free: the dialog manager sends them for
// Enter (IDOK) and Esc (IDCANCEL).
#define IDC_LBL_VBP_FILE_NAME 1001
#define IDC_CBO_VBP_FILE_NAME 1002
#define IDC_CMD_FIND_FILE 1003
#define IDC_LBL_NOW_VBP 1004
#define IDC_LBL_VBP_NAME 1005
#define IDC_LBL_S_TITLE 1006
#define IDC_LBL_PHASE 1007
#define IDC_CMD_SHOW 1008
#define IDC_CMD_START 1009
#define IDC_CMD_HELP 1010
#define IDC_CMD_CANCEL 1011
#define IDC_FRA_SETTING 1012
#define IDC_FRA_OPTION 1013

// chkOption(0..15), chkExtOption(0..3), lblErrorMark(0..14).
#define IDC_CHK_OPTION_BASE 1100
#define IDC_CHK_EXT_OPTION_BASE 1200
#define IDC_LBL_ERROR_MARK_BASE 1300

#endif  // ZENKARO_UI_RESOURCE_H_
