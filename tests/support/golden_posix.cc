/*
 * Builds the fixture path from the compile-time source folder and converts paths.
 */
#include "platform/posix_paths.h"
#include "support/golden.h"

namespace zk {
namespace golden {

std::filesystem::path FixtureRoot() {
  return std::filesystem::path(ZENKARO_SOURCE_DIR) / "tests" / "fixtures";
}

Str InternalPath(const std::filesystem::path& path) {
  // The loop below stops at one character, so the root stays "\".
  Str internal = PosixToInternalPath(path.string());
  while (internal.size() > 1 && EndsWith(internal, u"\\")) internal.pop_back();
  return internal;
}

}  // namespace golden
}  // namespace zk
