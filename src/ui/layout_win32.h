// The main window's layout: every control with its caption, place and size in
// twips, converted to pixels at the screen's actual resolution. Win32 only.
#ifndef ZENKARO_UI_LAYOUT_WIN32_H_
#define ZENKARO_UI_LAYOUT_WIN32_H_

#include <windows.h>

namespace zk {

// Client area of the main window in twips.
constexpr int kClientWidthTwips = 7995;
constexpr int kClientHeightTwips = 4530;

// Marks stand this far left of and below their check box (twips).
constexpr int kMarkOffsetLeft = 270;
constexpr int kMarkOffsetTop = 105;

enum class FontKind { kNormal, kBold, kMark };

enum class ControlKind {
  kLabel,       // static text, access key allowed
  kPlainLabel,  // static text shown as is ("&" in a path is no access key)
  kMark,        // an NG mark
  kCombo,       // editable text with a drop-down list
  kButton,
  kCheck,      // check box
  kPushCheck,  // check box drawn as a button that stays pressed
  kFrame,
};

struct ControlSpec {
  int id;
  ControlKind kind;
  const wchar_t* caption;
  int left, top, width, height;  // twips, relative to the client area
  bool visible;
  FontKind font;
};

// All controls in creation order (which is the tab order). The marks 1 to
// 14 are not listed: they are made from the template lblErrorMark(0) and
// the position of their check box.
const ControlSpec* MainWindowControls(int* count);

// Converts twips to pixels at the screen's resolution.
class Twips {
 public:
  // Reads the resolution of the screen (LOGPIXELSX / LOGPIXELSY).
  Twips();
  Twips(int dpi_x, int dpi_y) : dpi_x_(dpi_x), dpi_y_(dpi_y) {}

  int X(int twips) const { return MulDiv(twips, dpi_x_, 1440); }
  int Y(int twips) const { return MulDiv(twips, dpi_y_, 1440); }
  double ToTwipsX(int px) const { return px * 1440.0 / dpi_x_; }
  double ToTwipsY(int px) const { return px * 1440.0 / dpi_y_; }
  int dpi_x() const { return dpi_x_; }
  int dpi_y() const { return dpi_y_; }

 private:
  int dpi_x_;
  int dpi_y_;
};

}  // namespace zk

#endif  // ZENKARO_UI_LAYOUT_WIN32_H_
