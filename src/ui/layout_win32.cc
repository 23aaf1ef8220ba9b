/*
 * Holds the table from which the main window builds its controls, and reads the screen resolution
 * that turns the table's twips into pixels. MainWindow walks the rows from first to last and
 * creates one child window for each. Later it finds rows again by id, taking the first match, so
 * an id must not appear twice. Rows that start hidden are shown as the window's state changes,
 * except the mark template, which is only copied.
 */
#include "ui/layout_win32.h"

#include <iterator>

#include "ui/resource.h"

namespace zk {

namespace {

// The frame fraOption holds chkOption(13..15); their places are given inside
// the frame and laid out here on the window itself.
constexpr int kOptionFrameLeft = 3120;
// An offset inside the frame is added to the frame's corner: 240, 200 for Opt(13) gives 3360, 3320
// on the window, in line with the column of Opt(9) to Opt(12).
constexpr int kOptionFrameTop = 3120;

// Index 0 to 15; the main window gets the index back by subtracting the base, so the ids must stay
// consecutive. The rows of Opt(0) to Opt(12) and Ext(0) also place the error marks: mark 1 stands
// at 360 - 270 = 90, 1140 + 105 = 1245.
constexpr int Opt(int index) { return IDC_CHK_OPTION_BASE + index; }
// Index 0 to 3, under the same rule as Opt.
constexpr int Ext(int index) { return IDC_CHK_EXT_OPTION_BASE + index; }

using K = ControlKind;
using F = FontKind;

// clang-format off
constexpr ControlSpec kControls[] = {
  {IDC_LBL_VBP_FILE_NAME, K::kLabel,
   L"Visual Basic ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.&vbp or *.vbg) :",
   120, 60, 3615, 255, true, F::kNormal},
  {IDC_CBO_VBP_FILE_NAME, K::kCombo, L"", 60, 285, 7095, 300, true, F::kNormal},
  {IDC_CMD_FIND_FILE, K::kButton, L"参照(&R)", 7140, 285, 795, 300, true,
   F::kNormal},
  {IDC_LBL_NOW_VBP, K::kLabel, L"処理ﾌﾟﾛｼﾞｪｸﾄ名 :", 120, 780, 1455, 255,
   false, F::kNormal},
  {IDC_LBL_VBP_NAME, K::kPlainLabel, L"", 1680, 780, 1815, 255, false,
   F::kNormal},
  {IDC_LBL_S_TITLE, K::kLabel, L"処理ﾓｼﾞｭｰﾙ名 :", 3600, 780, 1215, 255, false,
   F::kNormal},
  {IDC_LBL_PHASE, K::kPlainLabel, L"", 4920, 780, 2895, 255, true,
   F::kNormal},
  {Opt(0), K::kCheck, L"Option Explicitの宣言ﾁｪｯｸ(&O)", 360, 1140, 2655, 375,
   true, F::kNormal},
  {Opt(1), K::kCheck, L"Publicの暗黙宣言ﾁｪｯｸ(&P)", 360, 1500, 2355, 375, true,
   F::kNormal},
  {Opt(2), K::kCheck, L"Variantの暗黙宣言ﾁｪｯｸ(&A)", 360, 1860, 2475, 375, true,
   F::kNormal},
  {Opt(3), K::kCheck, L"未使用のﾛｰｶﾙ変数ﾁｪｯｸ(&U)", 360, 2220, 2535, 375, true,
   F::kNormal},
  {Opt(4), K::kCheck, L"ByRefの暗黙宣言ﾁｪｯｸ(&B)", 360, 2580, 2355, 375, true,
   F::kNormal},
  {Opt(5), K::kCheck, L"文字列を返す関数の$ﾁｪｯｸ(&M)", 360, 2940, 2655, 375,
   true, F::kNormal},
  {Opt(6), K::kCheck, L"既定ﾌﾟﾛﾊﾟﾃｨのﾁｪｯｸ(&D)", 360, 3300, 2115, 375, true,
   F::kNormal},
  {Opt(7), K::kCheck, L"中身のない関数ﾁｪｯｸ(&F)", 360, 3660, 2175, 375, true,
   F::kNormal},
  {Opt(8), K::kCheck, L"ClipControlsﾌﾟﾛﾊﾟﾃｨﾁｪｯｸ(&C)", 360, 4020, 2535, 375,
   true, F::kNormal},
  {Opt(9), K::kCheck, L"frm内のPublicﾁｪｯｸ(&I)", 3360, 1140, 1995, 375, true,
   F::kNormal},
  {Opt(10), K::kCheck, L"ﾕｰｻﾞｰ定義文字ﾁｪｯｸ(&W)", 3360, 1500, 2235, 375, true,
   F::kNormal},
  {Opt(11), K::kCheck, L"ｲﾍﾞﾝﾄﾌﾟﾛｼｰｼﾞｬのｴﾗｰ処理ﾁｪｯｸ(&E)", 3360, 1860, 3015,
   375, true, F::kNormal},
  {Opt(12), K::kCheck, L"未使用の[ｲﾍﾞﾝﾄ]ﾌﾟﾛｼｰｼﾞｬﾁｪｯｸ(&N)", 3360, 2220, 3135,
   375, true, F::kNormal},
  {Ext(0), K::kCheck, L"未使用のﾓｼﾞｭｰﾙﾚﾍﾞﾙ変数ﾁｪｯｸ(&G)", 3360, 2580, 3015,
   375, true, F::kNormal},
  {IDC_FRA_OPTION, K::kFrame, L"ｵﾌﾟｼｮﾝ", kOptionFrameLeft, kOptionFrameTop,
   3315, 1250, true, F::kNormal},
  {Opt(13), K::kCheck, L"大文字と小文字を区別する(&S)",
   kOptionFrameLeft + 240, kOptionFrameTop + 200, 2625, 320, true, F::kNormal},
  {Opt(14), K::kCheck, L"秀丸ｴﾃﾞｨﾀのﾀｸﾞｼﾞｬﾝﾌﾟを使う(&H)",
   kOptionFrameLeft + 240, kOptionFrameTop + 500, 2715, 320, true, F::kNormal},
  {Opt(15), K::kCheck, L"関数ﾘｽﾄの出力(&L)",
   kOptionFrameLeft + 240, kOptionFrameTop + 800, 1785, 320, true, F::kNormal},
  {IDC_CMD_SHOW, K::kButton, L"表示(&Z)", 6780, 720, 915, 375, false,
   F::kNormal},
  {IDC_CMD_START, K::kButton, L"開 始", 6780, 1200, 915, 555, true, F::kBold},
  {IDC_CMD_HELP, K::kButton, L"ﾍﾙﾌﾟ", 6780, 1860, 915, 375, true, F::kNormal},
  {IDC_CMD_CANCEL, K::kButton, L"終 了", 6780, 2340, 915, 555, true, F::kBold},
  {IDC_FRA_SETTING, K::kFrame, L"ｾｯﾃｨﾝｸﾞ", 6600, 3120, 1215, 1215, true,
   F::kNormal},
  {Ext(1), K::kPushCheck, L"静 音", 6780, 3360, 915, 315, true, F::kNormal},
  {Ext(2), K::kPushCheck, L"固定ﾛｸﾞ", 6780, 3660, 915, 315, true, F::kNormal},
  {Ext(3), K::kPushCheck, L"ｼｪﾙ起動", 6780, 3960, 915, 315, true, F::kNormal},
  {IDC_LBL_ERROR_MARK_BASE, K::kMark, L"NG", 60, 1200, 240, 180, false,
   F::kMark},
};
// clang-format on

}  // namespace

// The count follows the table, so a new row needs no change here. The rows are constants that live
// as long as the program; the caller does not free them.
const ControlSpec* MainWindowControls(int* count) {
  *count = static_cast<int>(std::size(kControls));
  return kControls;
}

Twips::Twips() {
  HDC screen = GetDC(nullptr);
  // Read once for each object, so a later change of resolution is not followed. At 96 dpi a pixel
  // is 15 twips, and the client width of 7995 twips becomes 533 pixels.
  dpi_x_ = GetDeviceCaps(screen, LOGPIXELSX);
  dpi_y_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A resolution of 0 would turn every size into 0 pixels and make ToTwipsX and ToTwipsY divide by
  // zero.
  if (dpi_x_ <= 0) dpi_x_ = 96;
  if (dpi_y_ <= 0) dpi_y_ = 96;
}

}  // namespace zk
