/*
 * Keeps a whole file system in memory: a map from upper-case absolute paths to bytes, and a set of
 * folders in the same form. Paths pass through Key before a lookup, so spelling, case and relative
 * forms of a path meet in one entry. Plain writers add to the target at once, while replacing and
 * updating fill a temporary entry that a commit moves over the target. Public lists and limits let
 * a test make a chosen open, read, write, close or commit fail. Text conversion alone is left to
 * the system's platform.
 */
#include "support/memory_platform.h"

#include <utility>

#include "platform/text_stream.h"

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
      // CR LF is taken as one end, so "a" CR LF CR LF "b" gives "a", an empty line and "b".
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

// The lines are split off when the reader is made, so later changes to the file in the map do not
// reach a reader that is already open. A negative fail_after means that reading does not fail.
class MemoryReader : public TextReader {
 public:
  MemoryReader(Platform& codec, const std::string& bytes, int fail_after,
               long long size)
      : codec_(codec),
        lines_(SplitLines(bytes)),
        fail_after_(fail_after),
        size_(size) {}

  bool ReadLine(Str* text, std::string* raw) override {
    if (failed_) return false;
    // With fail_after 2 two lines are delivered and the third call fails. The test comes before
    // the one for the end, so a limit equal to the number of lines gives a failure instead of a
    // normal end.
    if (fail_after_ >= 0 && next_ >= static_cast<size_t>(fail_after_)) {
      failed_ = true;
      return false;
    }
    if (next_ >= lines_.size()) return false;
    const std::string& bytes = lines_[next_++];
    *text = codec_.FromAnsi(bytes);
    if (raw) *raw = bytes;
    // Told of every line, as the file reader tells it of most.
    last_line_may_hold_quote_ = text->find_first_of(u"\"'") != Str::npos;
    return true;
  }
  bool failed() const override { return failed_; }
  long long size() const override { return size_; }

 private:
  Platform& codec_;
  std::vector<std::string> lines_;
  size_t next_ = 0;
  int fail_after_;
  long long size_;
  bool failed_ = false;
};

}  // namespace

class MemoryWriter : public TextWriter {
 public:
  // With fail_close the writer counts as lost from the start: its lines are still stored, but
  // Close reports failure.
  MemoryWriter(MemoryPlatform& owner, Str key, bool fail_close = false)
      : owner_(owner), key_(std::move(key)), lost_(fail_close) {}

  bool WriteLine(StrView text) override {
    return WriteRawLine(owner_.ToAnsi(text));
  }
  bool WriteRawLine(const std::string& bytes) override {
    // The two extra bytes are the CR LF, so "ab" costs 4. One refused line marks the writer as
    // lost for good, and Close returns false even if later lines were accepted.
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

// A new version in the map: put in place by moving its bytes over the
// target, or erased.
class MemoryVersion : public FileVersion {
 public:
  MemoryVersion(MemoryPlatform& owner, Str temp, Str target, bool fail)
      : owner_(owner),
        temp_(std::move(temp)),
        target_(std::move(target)),
        fail_(fail) {}
  // A version that was not committed leaves no temporary entry behind.
  ~MemoryVersion() override { Discard(); }
  bool Commit() override {
    // A refused commit does not set done_, so Discard or the destructor can still erase the
    // temporary entry. The target keeps its old bytes.
    if (done_ || fail_) return false;
    done_ = true;
    owner_.files_[target_] = std::move(owner_.files_[temp_]);
    owner_.files_.erase(temp_);
    return true;
  }
  void Discard() override {
    if (done_) return;
    done_ = true;
    owner_.files_.erase(temp_);
  }

 private:
  MemoryPlatform& owner_;
  Str temp_;
  Str target_;
  bool fail_;
  bool done_ = false;
};

MemoryPlatform::MemoryPlatform() : codec_(MakeSystemPlatform()) {
  folders_.insert(u"C:\\");
}

// Example with the current folder "C:\prog": "..\p\.\a.vbp" is joined to "C:\prog\..\p\.\a.vbp";
// ".." drops "prog", "." is skipped, and the result is "C:\p\a.vbp". A trailing "\" is lost except
// at a root, so "C:\logs\" and "C:\logs" are the same folder.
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
  // Runs one past the end so that the last component is handled like those before a "\".
  for (size_t i = root_len; i <= full.size(); ++i) {
    if (i == full.size() || full[i] == u'\\') {
      if (part == u"..") {
        // At the root there is nothing to drop, and ".." is ignored.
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

// Only ASCII letters are folded; other letters that differ in case make different keys.
Str MemoryPlatform::Key(const Str& path) const {
  return UpperAscii(Absolute(path));
}

// Expects a path in key form. "C:\LOGS\A.TXT" gives "C:\LOGS", that gives "C:\" with its backslash
// kept, and the drive root gives an empty string, which ends the walk in AddFolder.
Str MemoryPlatform::ParentKey(const Str& key) const {
  if (IsDriveRoot(key)) return Str();
  int cut = static_cast<int>(key.rfind(u'\\'));
  if (cut < 0) return Str();
  if (cut == 2 && key[1] == u':') return key.substr(0, 3);
  return key.substr(0, cut);
}

void MemoryPlatform::AddFolder(const Str& path) {
  for (Str k = Key(path); !k.empty(); k = ParentKey(k)) {
    // The parent of "\\SERVER" comes out as a single "\", which is not a folder.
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

// The folders above the file are added too, so a test need not create them. An existing file is
// overwritten.
void MemoryPlatform::AddRawFile(const Str& path, const std::string& bytes) {
  Str key = Key(path);
  AddFolder(ParentKey(key));
  files_[key] = bytes;
}

bool MemoryPlatform::HasFile(const Str& path) const {
  return files_.count(Key(path)) != 0;
}

// A missing file and an empty one both give an empty string; HasFile tells them apart.
std::string MemoryPlatform::Bytes(const Str& path) const {
  auto it = files_.find(Key(path));
  return it == files_.end() ? std::string() : it->second;
}

// Reads the map directly, so a test's own look at a file is neither recorded as an open nor hit by
// a planned failure.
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
  // Both sides are made absolute and folded, so the lists may hold a path in another spelling than
  // the program uses.
  Str key = UpperAscii(p.Absolute(path));
  for (const auto& entry : paths) {
    if (UpperAscii(p.Absolute(entry)) == key) return true;
  }
  return false;
}
}  // namespace

std::unique_ptr<TextReader> MemoryPlatform::OpenTextRead(const Str& path) {
  {
    // Guards the record alone and is released before the hook runs.
    std::lock_guard<std::mutex> lock(opened_for_read_lock_);
    opened_for_read.push_back(path);
  }
  // Called before the lookups, so the hook can still add, change or remove the file that this call
  // is about to open.
  if (before_open_read) before_open_read(path);
  if (Names(*this, fail_open_read, path)) return nullptr;
  auto it = files_.find(Key(path));
  if (it == files_.end()) return nullptr;
  int fail_after = -1;
  for (const auto& [p, n] : fail_read_after_lines) {
    if (Key(p) == it->first) fail_after = n;
  }
  long long size = static_cast<long long>(it->second.size());
  for (const auto& [p, n] : reported_size) {
    if (Key(p) == it->first) size = n;
  }
  return std::make_unique<MemoryReader>(*codec_, it->second, fail_after, size);
}

// The name is in upper case and thus already a key: for "C:\P\A.TXT" the first one is
// "C:\P\~ZK1.TMP". The counter keeps versions that are open together apart, and version_files
// keeps the names after the entries are gone.
Str MemoryPlatform::NewVersionKey(const Str& key) {
  Str temp = ParentKey(key);
  if (!EndsWith(temp, u"\\")) temp += u'\\';
  temp += u"~ZK" + Decimal(++versions_) + u".TMP";
  version_files.push_back(temp);
  return temp;
}

// The planned failures are looked up under the target's path, since a test does not know the
// temporary name. The caller must have set up the temporary entry.
std::unique_ptr<TextWriter> MemoryPlatform::VersionOf(const Str& path,
                                                      const Str& key,
                                                      const Str& temp) {
  return std::make_unique<VersionWriter>(
      std::make_unique<MemoryWriter>(*this, temp,
                                     Names(*this, fail_close, path)),
      std::make_unique<MemoryVersion>(*this, temp, key,
                                      Names(*this, fail_replace, path)));
}

std::unique_ptr<TextWriter> MemoryPlatform::OpenTextReplace(const Str& path,
                                                            WriteMode mode) {
  Str key = Key(path);
  if (Names(*this, fail_open_write, path)) return nullptr;
  if (folders_.count(key) || !folders_.count(ParentKey(key))) return nullptr;
  Str temp = NewVersionKey(key);
  auto old = files_.find(key);
  // Appending starts from a copy of the old contents, so the commit can still replace the target
  // as a whole.
  files_[temp] = mode == WriteMode::kAppend && old != files_.end()
                     ? old->second
                     : std::string();
  return VersionOf(path, key, temp);
}

UpdateStatus MemoryPlatform::OpenTextUpdate(const Str& path,
                                            std::unique_ptr<TextReader>* old,
                                            std::unique_ptr<TextWriter>* out) {
  Str key = Key(path);
  auto it = files_.find(key);
  // The order of the tests decides the status: a missing file is reported as such even if it is
  // also listed as read-only. Both outputs stay untouched unless kOpened is returned.
  if (it == files_.end() || Names(*this, fail_open_read, path)) {
    return UpdateStatus::kMissing;
  }
  if (Names(*this, read_only, path)) return UpdateStatus::kNotWritable;
  if (Names(*this, fail_open_write, path)) return UpdateStatus::kFailed;
  int fail_after = -1;
  for (const auto& [p, n] : fail_read_after_lines) {
    if (Key(p) == key) fail_after = n;
  }
  *old =
      std::make_unique<MemoryReader>(*codec_, it->second, fail_after,
                                     static_cast<long long>(it->second.size()));
  Str temp = NewVersionKey(key);
  // The new version starts empty, so lines to be kept have to be written again from the reader.
  files_[temp].clear();
  *out = VersionOf(path, key, temp);
  return UpdateStatus::kOpened;
}

std::unique_ptr<TextWriter> MemoryPlatform::OpenTextWrite(const Str& path,
                                                          WriteMode mode) {
  Str key = Key(path);
  if (Names(*this, fail_open_write, path)) return nullptr;
  if (folders_.count(key) || !folders_.count(ParentKey(key))) return nullptr;
  // Works on the target itself: kReplace empties it at once, with no way back. The fail_close list
  // has no effect on this writer.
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
  // Recorded even when there is no such file.
  removed.push_back(path);
  return files_.erase(Key(path)) != 0;
}

bool MemoryPlatform::ReplaceFile(const Str& from, const Str& to) {
  auto it = files_.find(Key(from));
  if (it == files_.end()) return false;
  std::string bytes = std::move(it->second);
  // The source is erased before the target is written, so that replacing a file by itself does not
  // lose it.
  files_.erase(it);
  files_[Key(to)] = std::move(bytes);
  return true;
}

// As on Windows, a drive root has no "." entry, so it gives false although the folder exists.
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
  // The old folder stays current after a refused change. The new one keeps its letter case, as
  // CurrentFolder returns it.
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

// The counts are shared by the platform's writers, and a negative limit means none. A refused line
// is not counted, so a shorter one may still fit: with a limit of 10 bytes "abcd" uses 6, "abc"
// would reach 11 and is refused, and "ab" then fills exactly 10.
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
