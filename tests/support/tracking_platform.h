// A Platform that passes every call on to another one and keeps count of
// the files it has handed out: a reader or writer counts as open until it is
// destroyed. Tests and fuzz targets use it to show that every file handle is
// given back however a run ends (normally, on a failure, on a stop).
#ifndef ZENKARO_TESTS_SUPPORT_TRACKING_PLATFORM_H_
#define ZENKARO_TESTS_SUPPORT_TRACKING_PLATFORM_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace zk {

// Wraps the four opening calls and forwards the rest of the interface to inner_ unchanged. A
// successful open comes back as a Reader or Writer that registers its path with the owner on
// construction and takes it off on destruction, so the tally follows object lifetime. OpenFiles
// reads what is left in open_, while opened() gives the running total. The wrappers write to their
// owner when they die, so the platform has to outlive them.
class TrackingPlatform : public Platform {
 public:
  // inner must outlive this platform and every file it hands out.
  explicit TrackingPlatform(Platform& inner) : inner_(inner) {}

  // Paths of the files still open (as given when opened), one entry per
  // open handle.
  std::vector<Str> OpenFiles() const {
    // The order is the map's, sorted by path, not the order of opening. A path opened three times
    // and released once has n == 2 and is listed twice.
    std::vector<Str> out;
    for (const auto& [path, n] : open_) {
      for (int i = 0; i < n; ++i) out.push_back(path);
    }
    return out;
  }
  // Goes up with each handle given out and is not lowered on release, so a test can tell "all
  // given back" from "nothing was opened".
  int opened() const { return opened_; }

  std::unique_ptr<TextReader> OpenTextRead(const Str& path) override {
    std::unique_ptr<TextReader> r = inner_.OpenTextRead(path);
    // A failed open gets no wrapper: the caller sees the same null and both counters stay as they
    // were.
    if (!r) return nullptr;
    return std::make_unique<Reader>(*this, path, std::move(r));
  }
  std::unique_ptr<TextWriter> OpenTextWrite(const Str& path,
                                            WriteMode mode) override {
    std::unique_ptr<TextWriter> w = inner_.OpenTextWrite(path, mode);
    if (!w) return nullptr;
    return std::make_unique<Writer>(*this, path, std::move(w));
  }
  std::unique_ptr<TextWriter> OpenTextReplace(const Str& path,
                                              WriteMode mode) override {
    std::unique_ptr<TextWriter> w = inner_.OpenTextReplace(path, mode);
    if (!w) return nullptr;
    return std::make_unique<Writer>(*this, path, std::move(w));
  }
  UpdateStatus OpenTextUpdate(const Str& path, std::unique_ptr<TextReader>* old,
                              std::unique_ptr<TextWriter>* out) override {
    // The inner results land in locals first, so *old and *out keep the caller's values unless the
    // status is kOpened.
    std::unique_ptr<TextReader> r;
    std::unique_ptr<TextWriter> w;
    UpdateStatus status = inner_.OpenTextUpdate(path, &r, &w);
    // An update hands out two handles under one path: opened() rises by 2 and OpenFiles lists the
    // path twice until both are destroyed.
    if (status == UpdateStatus::kOpened) {
      *old = std::make_unique<Reader>(*this, path, std::move(r));
      *out = std::make_unique<Writer>(*this, path, std::move(w));
    }
    return status;
  }
  void ForgetFolderListings() override { inner_.ForgetFolderListings(); }
  bool FileExists(const Str& p) override { return inner_.FileExists(p); }
  bool FolderExists(const Str& p) override { return inner_.FolderExists(p); }
  bool RemoveFile(const Str& p) override { return inner_.RemoveFile(p); }
  bool ReplaceFile(const Str& from, const Str& to) override {
    return inner_.ReplaceFile(from, to);
  }
  bool FolderListsDotEntry(const Str& f) override {
    return inner_.FolderListsDotEntry(f);
  }
  Str CurrentFolder() override { return inner_.CurrentFolder(); }
  bool SetCurrentFolder(const Str& p) override {
    return inner_.SetCurrentFolder(p);
  }
  Str GetEnv(const Str& name) override { return inner_.GetEnv(name); }
  Str ProgramPath() override { return inner_.ProgramPath(); }
  std::string ToAnsi(StrView text) override { return inner_.ToAnsi(text); }
  Str FromAnsi(const std::string& bytes) override {
    return inner_.FromAnsi(bytes);
  }
  int AnsiWidth(char16_t c) override { return inner_.AnsiWidth(c); }

 private:
  void Opened(const Str& path) {
    ++open_[path];
    ++opened_;
  }
  // Needs an earlier Opened with the same path. The entry goes at zero, so the map holds just the
  // paths that are open.
  void Closed(const Str& path) {
    if (--open_[path] == 0) open_.erase(path);
  }

  class Reader : public TextReader {
   public:
    Reader(TrackingPlatform& owner, Str path, std::unique_ptr<TextReader> r)
        : owner_(owner), path_(std::move(path)), inner_(std::move(r)) {
      owner_.Opened(path_);
    }
    ~Reader() override {
      // The real handle goes before the count drops. Left to member destruction, inner_ would be
      // released after Closed had already reported the path as given back.
      inner_.reset();
      owner_.Closed(path_);
    }
    bool ReadLine(Str* text, std::string* raw) override {
      return inner_->ReadLine(text, raw);
    }
    bool failed() const override { return inner_->failed(); }
    long long size() const override { return inner_->size(); }

   private:
    TrackingPlatform& owner_;
    Str path_;
    std::unique_ptr<TextReader> inner_;
  };

  class Writer : public TextWriter {
   public:
    Writer(TrackingPlatform& owner, Str path, std::unique_ptr<TextWriter> w)
        : owner_(owner), path_(std::move(path)), inner_(std::move(w)) {
      owner_.Opened(path_);
    }
    ~Writer() override {
      inner_.reset();
      owner_.Closed(path_);
    }
    bool WriteLine(StrView text) override { return inner_->WriteLine(text); }
    bool WriteRawLine(const std::string& bytes) override {
      return inner_->WriteRawLine(bytes);
    }
    // Closing does not end the tracking; a closed writer that is still held is still listed.
    bool Close() override { return inner_->Close(); }

   private:
    TrackingPlatform& owner_;
    Str path_;
    std::unique_ptr<TextWriter> inner_;
  };

  Platform& inner_;
  std::map<Str, int> open_;
  int opened_ = 0;
};

}  // namespace zk

#endif  // ZENKARO_TESTS_SUPPORT_TRACKING_PLATFORM_H_
