/*
 * Looks for a Japanese face by asking GDI about one candidate after another until one is found,
 * then builds the window's fonts from it, sized for the screen's resolution.
 */
#include "ui/fonts_win32.h"

#include <cmath>

namespace zk {

namespace {

constexpr const wchar_t* kFaces[] = {
    L"ＭＳ Ｐゴシック", L"MS PGothic",  L"IPAPGothic",
    L"IPA Pゴシック",   L"VL PGothic",  L"Noto Sans CJK JP",
    L"IPAGothic",       L"IPAゴシック", L"MS UI Gothic",
};

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD,
                      LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

bool FaceExists(HDC dc, const wchar_t* face) {
  LOGFONTW query = {};
  // With DEFAULT_CHARSET and a face name, GDI lists that face in each character set it has;
  // NoteFace runs only on a match.
  query.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  EnumFontFamiliesExW(dc, &query, NoteFace, reinterpret_cast<LPARAM>(&found),
                      0);
  return found;
}

}  // namespace

std::wstring JapaneseFace() {
  // The search runs on the first call only; a font installed later is not seen until a restart.
  static const std::wstring face = [] {
    HDC dc = GetDC(nullptr);
    std::wstring chosen = kFaces[0];
    for (const wchar_t* candidate : kFaces) {
      if (FaceExists(dc, candidate)) {
        chosen = candidate;
        break;
      }
    }
    ReleaseDC(nullptr, dc);
    return chosen;
  }();
  return face;
}

HFONT CreateWindowFont(FontKind kind, int dpi_y) {
  double points = kind == FontKind::kMark ? 8.25 : 9.0;
  LOGFONTW font = {};
  // A negative height asks for the character height without internal leading: at 96 dpi, 9 points
  // give -12 and 8.25 points give -11.
  font.lfHeight = -static_cast<LONG>(std::lround(points * dpi_y / 72.0));
  font.lfWeight = kind == FontKind::kBold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = kind == FontKind::kMark ? TRUE : FALSE;
  font.lfCharSet = SHIFTJIS_CHARSET;  // 128
  font.lfQuality = DEFAULT_QUALITY;
  std::wstring face = JapaneseFace();
  wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

}  // namespace zk
