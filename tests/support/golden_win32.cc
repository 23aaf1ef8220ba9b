#include "support/golden.h"

namespace zk {
namespace golden {

// The tests are built on Linux and run under Wine, where the source tree is
// reachable through drive Z:.
std::filesystem::path FixtureRoot() {
  std::string dir = std::string("Z:") + ZENKARO_SOURCE_DIR;
  for (char& c : dir) {
    if (c == '/') c = '\\';
  }
  return std::filesystem::path(dir) / "tests" / "fixtures";
}

Str InternalPath(const std::filesystem::path& path) {
  std::wstring wide = path.wstring();
  Str internal(wide.begin(), wide.end());
  for (char16_t& c : internal) {
    if (c == u'/') c = u'\\';
  }
  while (internal.size() > 3 && EndsWith(internal, u"\\")) internal.pop_back();
  return internal;
}

}  // namespace golden
}  // namespace zk
