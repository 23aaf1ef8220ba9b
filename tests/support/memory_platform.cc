#include "support/memory_platform.h"

#include <utility>

namespace zk {

namespace {

bool IsDriveRoot(const Str& p) {
  return p.size() == 3 && p[1] == u':' && p[2] == u'\\';
}

bool IsAbsolute(const Str& p) {
  return (p.size() >= 2 && p[1] == u':') || StartsWith(p, u"\\\\");
}

// Splits bytes at CR LF, LF or CR; a last line without an end still counts.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

class MemoryReader : public TextReader {
 public:
  MemoryReader(Platform& codec, const std::string& bytes, int fail_after)
      : codec_(codec), lines_(SplitLines(bytes)), fail_after_(fail_after) {}

  bool ReadLine(Str* text, std::string* raw) override {
    if (failed_) return false;
    if (fail_after_ >= 0 && next_ >= static_cast<size_t>(fail_after_)) {
      failed_ = true;
      return false;
    }
    if (next_ >= lines_.size()) return false;
    const std::string& bytes = lines_[next_++];
    *text = codec_.FromAnsi(bytes);
    if (raw) *raw = bytes;
    return true;
  }
  bool failed() const override { return failed_; }

 private:
  Platform& codec_;
  std::vector<std::string> lines_;
  size_t next_ = 0;
  int fail_after_;
  bool failed_ = false;
};

}  // namespace

class MemoryWriter : public TextWriter {
 public:
  MemoryWriter(MemoryPlatform& owner, Str key)
      : owner_(owner), key_(std::move(key)) {}

  bool WriteLine(StrView text) override {
    return WriteRawLine(owner_.ToAnsi(text));
  }
  bool WriteRawLine(const std::string& bytes) override {
    if (closed_ || !owner_.ConsumeWrite(bytes.size() + 2)) {
      lost_ = true;
      return false;
    }
    owner_.files_[key_] += bytes + "\r\n";
    return true;
  }
  bool Close() override {
    closed_ = true;
    return !lost_;
  }

 private:
  MemoryPlatform& owner_;
  Str key_;
  bool closed_ = false;
  bool lost_ = false;
};

MemoryPlatform::MemoryPlatform() : codec_(MakeSystemPlatform()) {
  folders_.insert(u"C:\\");
}

Str MemoryPlatform::Absolute(const Str& path) const {
  Str full;
  if (IsAbsolute(path)) {
    full = path;
  } else if (StartsWith(path, u"\\")) {
    full = current_.substr(0, 2) + path;  // the current drive's root
  } else {
    full = current_ + (EndsWith(current_, u"\\") ? u"" : u"\\") + path;
  }
  // Resolve "." and ".." component by component.
  size_t root_len = StartsWith(full, u"\\\\") ? 2 : 3;
  Str root = full.substr(0, root_len);
  std::vector<Str> parts;
  Str part;
  for (size_t i = root_len; i <= full.size(); ++i) {
    if (i == full.size() || full[i] == u'\\') {
      if (part == u"..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != u".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += full[i];
    }
  }
  Str out = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += u'\\';
    out += parts[i];
  }
  return out;
}

Str MemoryPlatform::Key(const Str& path) const {
  return UpperAscii(Absolute(path));
}

Str MemoryPlatform::ParentKey(const Str& key) const {
  if (IsDriveRoot(key)) return Str();
  int cut = static_cast<int>(key.rfind(u'\\'));
  if (cut < 0) return Str();
  if (cut == 2 && key[1] == u':') return key.substr(0, 3);
  return key.substr(0, cut);
}

void MemoryPlatform::AddFolder(const Str& path) {
  for (Str k = Key(path); !k.empty(); k = ParentKey(k)) {
    if (k.size() < 3 && !StartsWith(k, u"\\\\")) break;
    folders_.insert(k);
  }
}

void MemoryPlatform::AddFile(const Str& path,
                             const std::vector<std::string>& utf8_lines) {
  std::string bytes;
  for (const std::string& l : utf8_lines) bytes += ToAnsi(FromUtf8(l)) + "\r\n";
  AddRawFile(path, bytes);
}

void MemoryPlatform::AddRawFile(const Str& path, const std::string& bytes) {
  Str key = Key(path);
  AddFolder(ParentKey(key));
  files_[key] = bytes;
}

bool MemoryPlatform::HasFile(const Str& path) const {
  return files_.count(Key(path)) != 0;
}

std::string MemoryPlatform::Bytes(const Str& path) const {
  auto it = files_.find(Key(path));
  return it == files_.end() ? std::string() : it->second;
}

std::vector<Str> MemoryPlatform::Lines(const Str& path) {
  std::vector<Str> lines;
  for (const std::string& l : SplitLines(Bytes(path)))
    lines.push_back(FromAnsi(l));
  return lines;
}

std::vector<std::string> MemoryPlatform::Utf8Lines(const Str& path) {
  std::vector<std::string> lines;
  for (const Str& l : Lines(path)) lines.push_back(ToUtf8(l));
  return lines;
}

namespace {
template <typename Container>
bool Names(const MemoryPlatform& p, const Container& paths, const Str& path) {
  Str key = UpperAscii(p.Absolute(path));
  for (const auto& entry : paths) {
    if (UpperAscii(p.Absolute(entry)) == key) return true;
  }
  return false;
}
}  // namespace

std::unique_ptr<TextReader> MemoryPlatform::OpenTextRead(const Str& path) {
  opened_for_read.push_back(path);
  if (before_open_read) before_open_read(path);
  if (Names(*this, fail_open_read, path)) return nullptr;
  auto it = files_.find(Key(path));
  if (it == files_.end()) return nullptr;
  int fail_after = -1;
  for (const auto& [p, n] : fail_read_after_lines) {
    if (Key(p) == it->first) fail_after = n;
  }
  return std::make_unique<MemoryReader>(*codec_, it->second, fail_after);
}

std::unique_ptr<TextWriter> MemoryPlatform::OpenTextWrite(const Str& path,
                                                          WriteMode mode) {
  Str key = Key(path);
  if (Names(*this, fail_open_write, path)) return nullptr;
  if (folders_.count(key) || !folders_.count(ParentKey(key))) return nullptr;
  if (mode == WriteMode::kReplace || !files_.count(key)) files_[key].clear();
  return std::make_unique<MemoryWriter>(*this, key);
}

bool MemoryPlatform::FileExists(const Str& path) {
  return files_.count(Key(path)) != 0;
}

bool MemoryPlatform::FolderExists(const Str& path) {
  return folders_.count(Key(path)) != 0;
}

bool MemoryPlatform::RemoveFile(const Str& path) {
  removed.push_back(path);
  return files_.erase(Key(path)) != 0;
}

bool MemoryPlatform::ReplaceFile(const Str& from, const Str& to) {
  auto it = files_.find(Key(from));
  if (it == files_.end()) return false;
  std::string bytes = std::move(it->second);
  files_.erase(it);
  files_[Key(to)] = std::move(bytes);
  return true;
}

bool MemoryPlatform::FolderListsDotEntry(const Str& folder) {
  if (!EndsWith(folder, u"\\")) return false;
  Str key = Key(folder);
  return folders_.count(key) && !IsDriveRoot(key);
}

Str MemoryPlatform::CurrentFolder() { return current_; }

bool MemoryPlatform::SetCurrentFolder(const Str& path) {
  if (fail_set_current_folder || path.empty()) return false;
  if (Names(*this, fail_set_current_folder_for, path)) return false;
  if (!folders_.count(Key(path))) return false;
  current_ = Absolute(path);
  folders_set.push_back(path);
  return true;
}

Str MemoryPlatform::GetEnv(const Str& name) {
  auto it = env.find(name);
  return it == env.end() ? Str() : it->second;
}

Str MemoryPlatform::ProgramPath() { return program_path; }

std::string MemoryPlatform::ToAnsi(StrView text) {
  return codec_->ToAnsi(text);
}

Str MemoryPlatform::FromAnsi(const std::string& bytes) {
  return codec_->FromAnsi(bytes);
}

int MemoryPlatform::AnsiWidth(char16_t c) { return codec_->AnsiWidth(c); }

bool MemoryPlatform::ConsumeWrite(size_t bytes) {
  if (write_line_limit >= 0 && lines_written_ >= write_line_limit) return false;
  if (write_byte_limit >= 0 &&
      bytes_written_ + static_cast<long long>(bytes) > write_byte_limit) {
    return false;
  }
  ++lines_written_;
  bytes_written_ += static_cast<long long>(bytes);
  return true;
}

}  // namespace zk
