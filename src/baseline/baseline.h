// The baseline: the findings a codebase already had when the check was turned
// on, so that a CI job fails only on findings added since. A finding is held
// by the baseline when its key is there; the key leaves out everything that
// moves when lines are inserted above or a procedure is moved inside its file
// (line numbers), and keeps what tells two findings apart (file, kind, name,
// the statement itself). The baseline counts each key, so a second identical
// finding in a file that already has one is still new.
//
// Everything here is plain computation on texts: reading and writing the
// baseline file is the caller's (the Linux program's command-line layer).
#ifndef ZENKARO_BASELINE_BASELINE_H_
#define ZENKARO_BASELINE_BASELINE_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "text/text.h"

namespace zk {

// One finding of a run, as the baseline sees it.
struct BaselineFinding {
  Str project;      // the project file, as the run names it
  Str file;         // the member's path as in the project file
  int kind = 0;     // the check (FindingKind)
  Str name;         // the procedure, or the object for ClipControls
  Str source_text;  // the source line shown with the finding; may be empty
  Str text;         // the finding's detail text, as in the result file
};

// The key of a finding, in UTF-8. Exactly one of `code` and `text` is set:
// `code` when the finding shows a source line, else `text`.
struct BaselineKey {
  std::string project;  // "\" written as "/", case kept
  std::string file;     // "\" written as "/", case kept
  int kind = 0;
  std::string name;
  std::string code;  // BaselineCode(source_text)
  std::string text;  // the detail text as it stands

  // The order of the baseline file: field by field, texts by their UTF-8
  // bytes (which is the order of their code points).
  auto Tied() const { return std::tie(project, file, kind, name, code, text); }
  bool operator<(const BaselineKey& o) const { return Tied() < o.Tied(); }
  bool operator==(const BaselineKey& o) const { return Tied() == o.Tied(); }
};

// The statement of a source line without what a change of layout or a
// comment alters:
//  - a comment is cut off: from the first "'" that no string literal holds,
//    or from a "Rem" that starts a statement (at the start or after a ":"),
//    followed by a space, a tab or the end; a ":" and spaces left before it
//    go too;
//  - outside string literals every run of spaces and tabs is dropped, except
//    that one space stays between two word characters (ASCII letters and
//    digits, "_", and every character beyond ASCII), so "x  =  a+b" and
//    "x = a + b" both give "x=a+b" while "Dim  a  As  Long" gives
//    "Dim a As Long";
//  - string literals ("..." with "" for a quote) are kept as they stand; a
//    literal without a closing quote runs to the end of the line.
// Letter case is kept.
Str BaselineCode(StrView source_text);

// The key of one finding.
BaselineKey KeyOf(const BaselineFinding& finding);

// The same key put together in *key, whose texts keep their room, for a
// finding given by its parts: `project` the project's path as
// BaselineFinding::project names it, the rest as there.
void FillKeyOf(StrView project, StrView file, int kind, StrView name,
               StrView source_text, StrView text, BaselineKey* key);

// Keys with a count each (at least 1), in the order of the file.
using Baseline = std::map<BaselineKey, int>;

// The baseline that holds every finding given.
Baseline BaselineOf(const std::vector<BaselineFinding>& findings);

// How the findings of a run stand against a baseline.
struct BaselineMatch {
  // One flag per finding, in the order given: true when the baseline holds
  // it. Of the findings that share a key, the first ones in run order are
  // held, up to the key's count.
  std::vector<bool> held;
  int held_count = 0;   // findings held by the baseline
  int new_count = 0;    // findings the baseline does not hold
  int fixed_count = 0;  // baseline entries no finding used (counts summed)
  Baseline fixed;       // those entries, each with the count not used
  Baseline kept;        // the baseline without them (--update-baseline)
};

// Whether the run could have found a baseline entry's finding at all: the
// entries of a project the run did not check, or of a check it had turned
// off, are neither found nor fixed.
using BaselineScope = std::function<bool(const BaselineKey& key)>;

// Matches the findings of a run against the baseline as they come, so that
// a run's output can leave out the known ones while it is written.
class BaselineMatcher {
 public:
  // `baseline` must outlive the matcher and stay as it is.
  explicit BaselineMatcher(const Baseline& baseline);
  // Whether the baseline holds the finding: true while its key has a count
  // left, which this uses up.
  bool Hold(const BaselineKey& key);
  int held_count() const { return held_count_; }
  int new_count() const { return new_count_; }
  // After the run's last finding: the match without `held` (left empty).
  // Entries outside `scope` (every entry when it is empty) stay in `kept`
  // whole and are never counted as fixed.
  BaselineMatch Finish(const BaselineScope& scope) const;
  // Finish(scope).fixed_count, without the entries.
  int FixedCount(const BaselineScope& scope) const;

 private:
  // Whether the entry at `index` of entries_ lies outside `scope` (an
  // empty scope holds every entry).
  bool OutOfScope(const BaselineScope& scope, size_t index) const {
    return scope && !scope(entries_[index]->first);
  }

  // The entries of the baseline in its order (found by halving), and the
  // count each has left, not yet used by a finding.
  std::vector<Baseline::const_iterator> entries_;
  std::vector<int> left_;
  int held_count_ = 0;
  int new_count_ = 0;
};

// All findings of a run at once, through a BaselineMatcher.
BaselineMatch MatchBaseline(const Baseline& baseline,
                            const std::vector<BaselineFinding>& findings,
                            const BaselineScope& scope = nullptr);

// The version of the file this program writes and reads.
inline constexpr int kBaselineVersion = 1;

// The baseline file: UTF-8 JSON, LF line ends, one entry per line in key
// order, so the same findings always give the same bytes:
//
//   {
//     "format": "zenkaro-baseline",
//     "version": 1,
//     "entries": [
//       {"project":"App.vbp","file":"Form1.frm","kind":5,"name":"Form_Load",
//        "code":"s=Left(t,3)","count":1},
//       {"project":"App.vbp","file":"Form1.frm","kind":7,"name":"Form_Click",
//        "text":"...","count":1}
//     ]
//   }
//
// (each entry on one line).
std::string FormatBaseline(const Baseline& baseline);

// Why a baseline file could not be read.
struct BaselineError {
  enum class Code {
    kNone,
    kNotJson,       // not a JSON text: line, column, detail
    kNotBaseline,   // JSON, but no baseline (no "format" of ours)
    kOtherVersion,  // a baseline of another version: version
    kBadEntry,      // entry number `entry` (1-based) is malformed: detail
  };
  Code code = Code::kNone;
  int line = 0;
  int column = 0;
  int version = 0;
  int entry = 0;
  std::string detail;  // in English, for the message
};

// Reads a baseline file's bytes into *baseline. Entries repeated with the
// same key add up. Returns false, with *error filled and *baseline left
// empty, when the bytes are no baseline of this version.
bool ParseBaseline(std::string_view bytes, Baseline* baseline,
                   BaselineError* error);

// An English sentence for the error (without the file name), e.g.
// "not a JSON text (line 3, column 7: ...)".
std::string DescribeBaselineError(const BaselineError& error);

}  // namespace zk

#endif  // ZENKARO_BASELINE_BASELINE_H_
