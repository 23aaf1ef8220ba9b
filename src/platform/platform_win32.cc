// The platform on Windows: the Unicode file API for files and folders, the
// ANSI code page (CP_ACP, 932 on the target systems) for text files. The
// code page's tables are read once from MultiByteToWideChar and
// WideCharToMultiByte, so a source file decodes exactly as on Linux.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/ansi_codec.h"
#include "platform/platform.h"
#include "platform/text_stream.h"

namespace zk {

namespace {

// Asks the system about a code page (CP_ACP: the ANSI code page). Undefined
// pairs are recognised with MB_ERR_INVALID_CHARS. Single bytes are taken as
// the system maps them: every byte of code page 932 that is no lead byte has
// a character, but the flag refuses those mapped into the private use area
// (0xA0, 0xFD to 0xFF). Encoding uses WC_NO_BEST_FIT_CHARS, since a best fit
// ("é" as "e", U+301C as the full-width tilde) would put another character
// into a result file where "?" belongs.
class CodePageSource : public AnsiCodecSource {
 public:
  explicit CodePageSource(UINT codepage) : codepage_(codepage) {}

  bool IsLeadByte(unsigned char b) override {
    return IsDBCSLeadByteEx(codepage_, b) != 0;
  }

  bool DecodeOne(const char* bytes, size_t n, char16_t* c) override {
    wchar_t out[4];
    const DWORD flags = n == 1 ? 0 : MB_ERR_INVALID_CHARS;
    if (MultiByteToWideChar(codepage_, flags, bytes, static_cast<int>(n), out,
                            4) != 1) {
      return false;
    }
    *c = static_cast<char16_t>(out[0]);
    return true;
  }

  bool EncodeOne(char16_t c, std::string* bytes) override {
    const wchar_t in = static_cast<wchar_t>(c);
    char out[8];
    BOOL used_default = FALSE;
    const int n = WideCharToMultiByte(codepage_, WC_NO_BEST_FIT_CHARS, &in, 1,
                                      out, sizeof out, nullptr, &used_default);
    if (n <= 0 || used_default) return false;
    bytes->assign(out, static_cast<size_t>(n));
    return true;
  }

 private:
  UINT codepage_;
};

std::unique_ptr<AnsiCodecSource> MakeCodePageSource(int codepage) {
  if (codepage <= 0 || !IsValidCodePage(static_cast<UINT>(codepage))) {
    return nullptr;
  }
  return std::make_unique<CodePageSource>(static_cast<UINT>(codepage));
}

// The system's ANSI code page, built once per process.
const AnsiCodec& AnsiCodePage() {
  static const AnsiCodec codec = [] {
    CodePageSource source(CP_ACP);
    return AnsiCodec(source);
  }();
  return codec;
}

// The path as the wide API takes it. False for an empty path or one with a
// NUL character, which the API would cut short and so name another file.
bool ToWide(const Str& path, std::wstring* wide) {
  if (path.empty() || path.find(u'\0') != Str::npos) return false;
  wide->assign(path.begin(), path.end());
  return true;
}

Str FromWide(const wchar_t* s, size_t n) { return Str(s, s + n); }

class Win32File : public RawFile {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  ~Win32File() override { Close(); }

  long long Read(char* buf, size_t n) override {
    DWORD got = 0;
    const DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    if (!ReadFile(handle_, buf, want, &got, nullptr)) return -1;
    return got;
  }

  bool Write(const char* data, size_t n) override {
    while (n > 0) {
      const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
      DWORD written = 0;
      if (!WriteFile(handle_, data, chunk, &written, nullptr) || written == 0) {
        return false;
      }
      data += written;
      n -= written;
    }
    return true;
  }

  bool Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    const BOOL ok = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return ok != 0;
  }

 private:
  HANDLE handle_;
};

DWORD Attributes(const Str& path) {
  std::wstring wide;
  return ToWide(path, &wide) ? GetFileAttributesW(wide.c_str())
                             : INVALID_FILE_ATTRIBUTES;
}

class Win32Platform : public CodecPlatform {
 public:
  explicit Win32Platform(const AnsiCodec& codec) : CodecPlatform(codec) {}

  std::unique_ptr<TextReader> OpenTextRead(const Str& path) override {
    std::wstring wide;
    if (!ToWide(path, &wide)) return nullptr;
    const HANDLE h = CreateFileW(
        wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<LineReader>(std::make_unique<Win32File>(h),
                                        codec());
  }

  std::unique_ptr<TextWriter> OpenTextWrite(const Str& path,
                                            WriteMode mode) override {
    std::wstring wide;
    if (!ToWide(path, &wide)) return nullptr;
    const bool append = mode == WriteMode::kAppend;
    const HANDLE h = CreateFileW(
        wide.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
        FILE_SHARE_READ, nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<LineWriter>(std::make_unique<Win32File>(h),
                                        codec());
  }

  bool FileExists(const Str& path) override {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool FolderExists(const Str& path) override {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool RemoveFile(const Str& path) override {
    std::wstring wide;
    return ToWide(path, &wide) && DeleteFileW(wide.c_str());
  }

  bool ReplaceFile(const Str& from, const Str& to) override {
    std::wstring wide_from, wide_to;
    return ToWide(from, &wide_from) && ToWide(to, &wide_to) &&
           MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                       MOVEFILE_REPLACE_EXISTING);
  }

  bool FolderListsDotEntry(const Str& folder) override {
    std::wstring pattern;
    if (!ToWide(folder + u"*", &pattern)) return false;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool dot = false;
    do {
      dot = std::wstring(entry.cFileName) == L".";
    } while (!dot && FindNextFileW(find, &entry));
    FindClose(find);
    return dot;
  }

  Str CurrentFolder() override {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n =
          GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
      if (n == 0) return Str();
      if (n < buf.size()) return FromWide(buf.data(), n);
      buf.resize(n);  // n counts the terminator here
    }
  }

  bool SetCurrentFolder(const Str& path) override {
    std::wstring wide;
    return ToWide(path, &wide) && SetCurrentDirectoryW(wide.c_str());
  }

  Str GetEnv(const Str& name) override {
    std::wstring wide_name;
    if (!ToWide(name, &wide_name)) return Str();
    std::wstring buf(256, L'\0');
    for (;;) {
      const DWORD n = GetEnvironmentVariableW(wide_name.c_str(), buf.data(),
                                              static_cast<DWORD>(buf.size()));
      if (n < buf.size()) return FromWide(buf.data(), n);  // 0: not set
      buf.resize(n);
    }
  }

  Str ProgramPath() override {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetModuleFileNameW(nullptr, buf.data(),
                                         static_cast<DWORD>(buf.size()));
      if (n == 0) return Str();
      if (n < buf.size()) return FromWide(buf.data(), n);
      buf.resize(buf.size() * 2);  // the name was cut short
    }
  }
};

}  // namespace

std::unique_ptr<Platform> MakeSystemPlatform() {
  return std::make_unique<Win32Platform>(AnsiCodePage());
}

std::unique_ptr<Platform> MakeSystemPlatform(int codepage) {
  const AnsiCodec* codec = CachedCodePageCodec(codepage, MakeCodePageSource);
  if (codec == nullptr) return nullptr;
  return std::make_unique<Win32Platform>(*codec);
}

}  // namespace zk
