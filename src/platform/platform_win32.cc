// The platform on Windows: the Unicode file API for files and folders, the
// ANSI code page (CP_ACP, 932 on the target systems) for text files. The
// code page's tables are read once from MultiByteToWideChar and
// WideCharToMultiByte, so a source file decodes exactly as on Linux.
#define _CRT_RAND_S  // rand_s: the system's random source
#include <stdlib.h>
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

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

// A handle that the reader and the version of one update share: the old
// file stays open (and so locked against other saves) until both are done.
struct SharedHandle {
  explicit SharedHandle(HANDLE h) : handle(h) {}
  ~SharedHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  void Close() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }
  HANDLE handle;
};

// Reads through a shared handle; closing the reader leaves the handle open.
class SharedHandleFile : public RawFile {
 public:
  explicit SharedHandleFile(std::shared_ptr<SharedHandle> h)
      : h_(std::move(h)) {}
  long long Read(char* buf, size_t n) override {
    DWORD got = 0;
    const DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    if (h_->handle == INVALID_HANDLE_VALUE ||
        !::ReadFile(h_->handle, buf, want, &got, nullptr)) {
      return -1;
    }
    return got;
  }
  bool Write(const char*, size_t) override { return false; }
  bool Close() override {
    h_.reset();
    return true;
  }

 private:
  std::shared_ptr<SharedHandle> h_;
};

// A regular file on disk: not a folder, a pipe, a console or a device.
bool IsDiskFile(HANDLE h, long long* size) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  *size = static_cast<long long>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  return true;
}

// The folder part of a path, with its "\" (empty for a bare name).
std::wstring FolderOf(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/:");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

// 24 hexadecimal digits from the system's random source.
std::wstring RandomName() {
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::wstring name;
  for (int i = 0; i < 3; ++i) {
    unsigned int r = 0;
    if (rand_s(&r) != 0) r = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int k = 0; k < 8; ++k) name += kHex[(r >> (4 * k)) & 15];
  }
  return name;
}

// Creates a new file in the folder of path, exclusively, under a random
// name. Returns its handle and sets *temp, or INVALID_HANDLE_VALUE.
HANDLE CreateFileBeside(const std::wstring& path, std::wstring* temp) {
  const std::wstring folder = FolderOf(path);
  for (int attempt = 0; attempt < 16; ++attempt) {
    *temp = folder + L"~zk" + RandomName() + L".tmp";
    const HANDLE h =
        CreateFileW(temp->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

// The new file of OpenTextReplace / OpenTextUpdate. An update's old file
// (lock) is closed just before the new one takes its place, since an open
// file cannot be replaced; ReplaceFileW then carries its attributes and
// security over.
class Win32Version : public FileVersion {
 public:
  Win32Version(std::wstring temp, std::wstring target,
               std::shared_ptr<SharedHandle> lock = nullptr)
      : temp_(std::move(temp)),
        target_(std::move(target)),
        lock_(std::move(lock)) {}
  ~Win32Version() override { Discard(); }

  bool Commit() override {
    if (done_) return false;
    if (lock_) {
      lock_->Close();
      done_ = ::ReplaceFileW(target_.c_str(), temp_.c_str(), nullptr,
                             REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                             nullptr) != 0;
    }
    if (!done_) {
      done_ = MoveFileExW(temp_.c_str(), target_.c_str(),
                          MOVEFILE_REPLACE_EXISTING) != 0;
    }
    return done_;
  }
  void Discard() override {
    if (done_) return;
    done_ = true;
    DeleteFileW(temp_.c_str());
  }

 private:
  std::wstring temp_;
  std::wstring target_;
  std::shared_ptr<SharedHandle> lock_;
  bool done_ = false;
};

DWORD Attributes(const Str& path) {
  std::wstring wide;
  return ToWide(path, &wide) ? GetFileAttributesW(wide.c_str())
                             : INVALID_FILE_ATTRIBUTES;
}

// The file an open handle names, links resolved; `path` when the system
// cannot tell.
std::wstring FinalPath(HANDLE h, const std::wstring& path) {
  std::wstring buf(MAX_PATH, L'\0');
  for (int i = 0; i < 4; ++i) {
    const DWORD n = GetFinalPathNameByHandleW(
        h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
    if (n == 0) return path;
    if (n < buf.size()) return buf.substr(0, n);
    buf.resize(n + 1);
  }
  return path;
}

// Copies the bytes of the regular file at path (not through a link) to the
// new file; true also when there is none.
bool CopyOldBytes(const std::wstring& path, Win32File& to) {
  const HANDLE h = CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
      nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;
  Win32File from(h);
  long long size = 0;
  BY_HANDLE_FILE_INFORMATION info;
  if (!IsDiskFile(h, &size) || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return true;  // replaced like anything else, never read
  }
  std::unique_ptr<char[]> buf(new char[size_t{64} * 1024]);
  for (;;) {
    const long long n = from.Read(buf.get(), size_t{64} * 1024);
    if (n == 0) return true;
    if (n < 0 || !to.Write(buf.get(), static_cast<size_t>(n))) return false;
  }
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
    auto file = std::make_unique<Win32File>(h);
    long long size = 0;
    if (!IsDiskFile(h, &size)) return nullptr;
    return std::make_unique<LineReader>(std::move(file), codec(), size);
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

  std::unique_ptr<TextWriter> OpenTextReplace(const Str& path,
                                              WriteMode mode) override {
    std::wstring wide, temp;
    if (!ToWide(path, &wide)) return nullptr;
    const HANDLE h = CreateFileBeside(wide, &temp);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    auto file = std::make_unique<Win32File>(h);
    auto version = std::make_unique<Win32Version>(temp, wide);
    if (mode == WriteMode::kAppend && !CopyOldBytes(wide, *file)) {
      return nullptr;  // the version removes the new file
    }
    return std::make_unique<VersionWriter>(
        std::make_unique<LineWriter>(std::move(file), codec()),
        std::move(version));
  }

  UpdateStatus OpenTextUpdate(const Str& path, std::unique_ptr<TextReader>* old,
                              std::unique_ptr<TextWriter>* out) override {
    std::wstring wide, temp;
    if (!ToWide(path, &wide)) return UpdateStatus::kMissing;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return UpdateStatus::kMissing;
    }
    // Opened for writing and shared only with readers: a second save waits
    // here until the first is done. A link is followed to its target.
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int wait = 0; wait < 600; ++wait) {
      h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE ||
          GetLastError() != ERROR_SHARING_VIOLATION) {
        break;
      }
      Sleep(50);
    }
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return UpdateStatus::kMissing;
      }
      return error == ERROR_ACCESS_DENIED ? UpdateStatus::kNotWritable
                                          : UpdateStatus::kFailed;
    }
    auto lock = std::make_shared<SharedHandle>(h);
    long long size = 0;
    if (!IsDiskFile(h, &size)) return UpdateStatus::kMissing;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return UpdateStatus::kFailed;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
      return UpdateStatus::kNotWritable;
    }
    const std::wstring target = FinalPath(h, wide);
    const HANDLE th = CreateFileBeside(target, &temp);
    if (th == INVALID_HANDLE_VALUE) return UpdateStatus::kFailed;
    *old = std::make_unique<LineReader>(
        std::make_unique<SharedHandleFile>(lock), codec(), size);
    *out = std::make_unique<VersionWriter>(
        std::make_unique<LineWriter>(std::make_unique<Win32File>(th), codec()),
        std::make_unique<Win32Version>(temp, target, lock));
    return UpdateStatus::kOpened;
  }

  void ForgetFolderListings() override {}  // the system ignores case itself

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
