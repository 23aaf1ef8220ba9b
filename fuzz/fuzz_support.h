// What the fuzz targets share: an in-memory machine with a window model, a
// reader for the few configuration bytes at the front of an input, and a
// check that ends the process (so that libFuzzer keeps the input) when a
// promise of the program is broken.
#ifndef ZENKARO_FUZZ_FUZZ_SUPPORT_H_
#define ZENKARO_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/state.h"
#include "support/fake_host.h"
#include "support/memory_platform.h"
#include "support/tracking_platform.h"
#include "text/text.h"

namespace zk {
namespace fuzz {

// Ends the process with a message when cond is false.
#define ZK_FUZZ_CHECK(cond, what)                                             \
  do {                                                                        \
    if (!(cond)) {                                                            \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, \
                   __LINE__);                                                 \
      std::abort();                                                           \
    }                                                                         \
  } while (0)

// The memory platform seen through the handle counter, the program state
// and a test host; the current folder starts as C:\start.
struct Machine {
  Machine() : platform(memory), host(state, &platform) {
    memory.AddFolder(u"C:\\start");
    memory.SetCurrentFolder(u"C:\\start");
    memory.env[u"TEMP"] = u"C:\\temp";
    memory.AddFolder(u"C:\\temp");
  }
  Context ctx() { return Context{platform, host, state}; }

  MemoryPlatform memory;
  TrackingPlatform platform;
  AppState state;
  FakeHost host;
};

// The configuration bytes at the front of an input: missing bytes read 0.
class Header {
 public:
  Header(const uint8_t* data, size_t size, size_t n)
      : bytes_(data, data + (size < n ? size : n)) {
    bytes_.resize(n, 0);
  }
  uint8_t byte(size_t i) const { return bytes_[i]; }
  bool bit(size_t i, int b) const { return (bytes_[i] >> b) & 1; }

 private:
  std::vector<uint8_t> bytes_;
};

// The bytes after the first n of the input.
inline std::string Body(const uint8_t* data, size_t size, size_t n) {
  if (size <= n) return std::string();
  return std::string(reinterpret_cast<const char*>(data) + n, size - n);
}

// Splits bytes at every occurrence of sep.
inline std::vector<std::string> SplitAt(const std::string& bytes,
                                        const std::string& sep) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = bytes.find(sep, from);
    if (at == std::string::npos) {
      parts.push_back(bytes.substr(from));
      return parts;
    }
    parts.push_back(bytes.substr(from, at - from));
    from = at + sep.size();
  }
}

// The lines of a file the program wrote (each ends in CR LF).
inline std::vector<std::string> WrittenLines(const std::string& bytes) {
  std::vector<std::string> lines = SplitAt(bytes, "\r\n");
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace fuzz
}  // namespace zk

#endif  // ZENKARO_FUZZ_FUZZ_SUPPORT_H_
