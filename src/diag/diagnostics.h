// Diagnostics for machines: the records of a run (model/finding.h) as GNU
// error lines, GitHub workflow commands or one SARIF 2.1.0 log, all UTF-8.
// The result files stay as they are; these come in addition to them.
#ifndef ZENKARO_DIAG_DIAGNOSTICS_H_
#define ZENKARO_DIAG_DIAGNOSTICS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/finding.h"
#include "model/message_table.h"
#include "text/text.h"

namespace zk {

enum class DiagFormat { kGnu, kGithub, kSarif };

// Parses "gnu", "github" or "sarif"; false for anything else.
bool ParseDiagFormat(const std::string& name, DiagFormat* format);

// Keeps every record of the run, in the order they were written.
class DiagnosticsCollector : public FindingListener {
 public:
  void OnRecord(const FindingRecord& record) override {
    records_.push_back(record);
  }
  const std::vector<FindingRecord>& records() const { return records_; }

 private:
  std::vector<FindingRecord> records_;
};

// Where a record's file is shown: a path with "/" separators, relative to
// the base folder when the file lies below it, else absolute.
struct DiagLocation {
  std::string path;
  bool relative = false;
};

struct DiagOptions {
  // The shown path of an internal path (the record's file, see FilePathOf).
  std::function<DiagLocation(const Str& internal_path)> locate;
  Language language = Language::kEnglish;  // of the error texts
  std::string version;                     // the program's, as "0.7"
  std::string base_uri;  // SARIF: the base folder as "file:///.../"
};

// The internal path of the file a record is about: the member's path made
// absolute against the project folder ("..\" taking off one level each),
// or the project file for a record without a member.
Str FilePathOf(const FindingRecord& record);

// The option letter of a finding kind ("O" for kind 0, "G" for kind 16).
std::string KindLetter(int kind);

// One check as the SARIF log describes it.
struct DiagRule {
  int kind;
  const char* id;    // stable, e.g. "ZK03"
  const char* name;  // e.g. "UnusedLocalVariable"
  const char* short_description;
  const char* full_description;
  const char* help;
};
const std::vector<DiagRule>& DiagRules();

// Writes each record at once, in one format, to `sink` (stdout, a file, a
// string), so that nothing of the run is kept but what SARIF needs at the
// end (the notifications; a count per finding identity for the
// fingerprints). Finish writes the end of the output (SARIF: the
// invocation and the log's end). Each file's shown path is looked up once.
// A finding's text is put together in buffers the writer keeps from record
// to record; the text given to the sink is valid only during the call.
class DiagnosticsWriter : public FindingListener {
 public:
  using Sink = std::function<void(const std::string& text)>;
  DiagnosticsWriter(DiagFormat format, DiagOptions options, Sink sink);
  void OnRecord(const FindingRecord& record) override;
  void Finish();

 private:
  // A shown file and its SARIF artifactLocation as JSON text.
  struct Place {
    DiagLocation where;
    std::string artifact;
  };
  const Place& Locate(const FindingRecord& record);
  void WriteGnuFinding(const FindingRecord& r, const Place& place);
  void WriteGithubFinding(const FindingRecord& r, const Place& place);
  void WriteSarifResult(const FindingRecord& r, const Place& place,
                        int rule_index);

  DiagFormat format_;
  DiagOptions options_;
  Sink sink_;
  std::unordered_map<Str, Place> places_;
  // The record the last Locate was about (the findings of a member come
  // one after the other) and its place.
  const Place* last_place_ = nullptr;
  Str last_project_, last_folder_, last_member_;
  std::string line_, text_, key_;           // kept for their room
  std::unordered_map<uint64_t, int> seen_;  // fingerprint key -> count
  std::vector<std::string> notifications_;  // SARIF, as JSON text
  long long results_ = 0;
};

// The whole output of the given records in one format.
std::string FormatDiagnostics(DiagFormat format,
                              const std::vector<FindingRecord>& records,
                              const DiagOptions& options);

// The text of a failure or message record in the given language (one line).
Str ErrorTextOf(const FindingRecord& record, Language language);

}  // namespace zk

#endif  // ZENKARO_DIAG_DIAGNOSTICS_H_
