#include "analysis/module_scanner.h"

#include <algorithm>
#include <memory>
#include <new>

#include "analysis/analysis_error.h"
#include "analysis/body_checks.h"
#include "analysis/designer_scan.h"
#include "analysis/file_scan.h"
#include "analysis/function_list.h"
#include "analysis/locals.h"
#include "analysis/logical_line.h"
#include "analysis/module_variables.h"
#include "analysis/procedure_head.h"
#include "analysis/report.h"
#include "analysis/text_scan.h"
#include "analysis/unused_procedures.h"
#include "model/finding.h"
#include "model/messages.h"

namespace zk {

using namespace std::string_view_literals;

namespace {

bool IsDesignerModule(int kind) {
  return kind >= kForm && kind <= kPropertyPage;
}

// The base object of a designer module: its kind's word.
Str BaseObjectName(int kind) {
  switch (kind) {
    case kForm:
      return u"Form";
    case kUserDocument:
      return u"UserDocument";
    case kUserControl:
      return u"UserControl";
    case kPropertyPage:
      return u"PropertyPage";
    default:
      return Str();
  }
}

bool At(const Str& line, size_t pos, StrView word) {
  return pos <= line.size() && line.compare(pos, word.size(), word) == 0;
}

bool IsProcedureEnd(const Str& line) {
  return line == u"End Sub"sv || line == u"End Function"sv ||
         line == u"End Property"sv;
}

// "Attribute " lines: the exposure of a class, and code attributes (such as a
// property's VB_UserMemId) that the editor does not show. Returns true when
// the line is done with.
bool HandleAttributeLine(FileScan& s, const Str& line) {
  if ((s.module_kind == kClass || s.module_kind == kUserControl) &&
      StartsWith(line, u"Attribute VB_Exposed = "sv)) {
    Str value = Trim(StrView(line).substr(line.find(u'=') + 1));
    s.class_exposed = LowerAscii(value) == u"true";
  }
  if (s.header_end != 0 && s.line_counter != s.header_end + 1) {
    if (!s.settings().tag_jump_mode) {
      s.skipped_attributes.push_back(s.line_counter);
      --s.line_counter;
    }
    return true;
  }
  return false;
}

// Whether the line ends in the marker "ZENKA", ASCII letters in any case.
bool EndsWithMarker(StrView line) {
  constexpr StrView kMarker = u"ZENKA";
  if (line.size() < kMarker.size()) return false;
  const StrView tail = line.substr(line.size() - kMarker.size());
  for (size_t k = 0; k < kMarker.size(); ++k) {
    char16_t c = tail[k];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
    if (c != kMarker[k]) return false;
  }
  return true;
}

// Sets LineMarked and cuts the comment off the line (in place: this runs for
// every line). Returns whether the cut line holds a quote.
bool ApplyMarker(FileScan& s, Str& line) {
  s.line_marked = EndsWithMarker(line);
  bool holds_quote = false;
  const size_t kept = CommentCut(line, &holds_quote);
  if (s.ctx.state.plus_marker_enabled && kept < line.size() &&
      StrView(line).substr(kept).find(u"'ZENKA PLUS"sv) != StrView::npos) {
    s.line_marked = true;
  }
  if (kept != line.size()) line.erase(kept);
  if (&line != &s.current_line) s.current_line = line;
  return holds_quote;
}

// A module-level line that has no scope word and is no head.
void HandleOtherModuleLine(FileScan& s, const Str& line) {
  if (s.settings().function_list_mode || s.session().second_pass) return;
  if (IsDesignerModule(s.module_kind)) {
    ScanDesignerLine(s, line);
  } else if (StartsWith(line, u"Attribute VB_"sv)) {
    s.header_end = s.line_counter;
  }
}

// Looks for a procedure head at pos; otherwise the line is a module-level
// declaration.
void RecognizeHead(FileScan& s, const Str& line, size_t pos, int scope) {
  for (;;) {
    int kind = kProcNone;
    size_t name_start = 0;
    if (At(line, pos, u"Sub "sv)) {
      kind = kProcSub;
      name_start = pos + 4;
    } else if (At(line, pos, u"Function "sv)) {
      kind = kProcFunction;
      name_start = pos + 9;
    } else if (At(line, pos, u"Property "sv)) {
      if (At(line, pos + 9, u"Get"))
        kind = kProcPropertyGet;
      else if (At(line, pos + 9, u"Let"))
        kind = kProcPropertyLet;
      else if (At(line, pos + 9, u"Set"))
        kind = kProcPropertySet;
      else
        return;  // neither Get, Let nor Set: not a head, not a variable
      name_start = pos + 13;
    } else if (At(line, pos, u"Static "sv)) {
      pos += 7;
      continue;
    } else if (At(line, pos, u"Overloads "sv)) {
      pos += 10;
      continue;
    } else {
      TrackModuleVariable(s, line.substr(std::min(pos, line.size())), scope);
      return;
    }
    s.in_procedure = true;
    s.scope = scope;
    s.proc_kind = kind;
    HandleProcedureHead(s, line, std::min(name_start, line.size()));
    return;
  }
}

void HandleModuleLine(FileScan& s, const Str& line) {
  size_t space = line.find(u' ');
  StrView first =
      space == Str::npos ? StrView() : StrView(line).substr(0, space + 1);
  if (first == u"Private "sv || first == u"Dim "sv) {
    RecognizeHead(s, line, space + 1, kScopePrivate);
  } else if (first == u"Public "sv) {
    CheckPublicInForm(s, line);
    RecognizeHead(s, line, 7, kScopePublic);
  } else if (first == u"Overloads "sv) {
    RecognizeHead(s, line, 10, kScopeOverloads);
  } else if (first == u"Friend "sv) {
    RecognizeHead(s, line, 7, kScopeFriend);
  } else if (first == u"Protected "sv) {
    RecognizeHead(s, line, 10, kScopeProtected);
  } else {
    if (line == u"Option Explicit"sv) s.option_explicit_seen = true;
    if (StartsWith(line, u"Property "sv) || StartsWith(line, u"Function "sv) ||
        StartsWith(line, u"Static "sv) || StartsWith(line, u"Sub "sv)) {
      CheckImplicitPublic(s, line);
      RecognizeHead(s, line, 0, kScopePublic);
    } else {
      HandleOtherModuleLine(s, line);
    }
  }
}

void HandleProcedureEnd(FileScan& s) {
  s.in_procedure = false;
  if (s.session().second_pass || s.line_marked) return;
  if (s.settings().function_list_mode) {
    WriteFunctionRow(s);
    return;
  }
  CheckEmptyProcedure(s);
  CheckMissingOnError(s);
  CheckUnusedLocals(s);
}

void HandleProcedureLine(FileScan& s, const Str& line) {
  if (IsProcedureEnd(line)) {
    HandleProcedureEnd(s);
    return;
  }
  if (s.settings().function_list_mode) return;
  // Every procedure line (uses, and the words kept for the second pass).
  MarkModuleVariableUses(s, line);
  if (s.session().second_pass) return;
  if (s.line_marked) return;
  s.proc_empty = false;
  if (StartsWith(line, u"Dim "sv) || StartsWith(line, u"Static "sv)) {
    HandleLocalDeclaration(s, line);
    return;
  }
  CheckUserWords(s, line);
  CheckStringFunctions(s, line);
  CheckDefaultProperties(s, line);
  CountLocalUses(s, line);
  DetectErrorHandler(s, line);
}

void HandleLine(FileScan& s, Str& line) {
  if (line.empty()) return;
  if (IsCommentLine(line)) {
    if (s.in_procedure) NoteDescription(s, line);
    return;
  }
  if (StartsWith(line, u"Attribute "sv)) {
    KeepAttributeLine(s);
    if (HandleAttributeLine(s, line)) return;
    ApplyMarker(s, line);
  } else {
    const bool holds_quote = ApplyMarker(s, line);
    KeepCodeLine(s, line, holds_quote);
  }
  if (s.in_procedure) {
    HandleProcedureLine(s, line);
  } else {
    HandleModuleLine(s, line);
  }
}

enum class ScanEnd { kEndOfFile, kCancelled };

// The largest source file analysed: 1 GB, far beyond any real module.
constexpr long long kLargestMember = 1LL << 30;

// A source file read one physical line ahead, so that the main loop knows
// whether the file has another line before it yields to the window: the
// scan yields once per logical line and not once more at the end. The lines
// are read trimmed, as ReadLogicalLine reads them (ReadLine gives them so
// too).
class LookaheadReader : public TextReader {
 public:
  explicit LookaheadReader(TextReader& reader) : reader_(reader) {}
  // True when no physical line is left (or reading failed).
  bool AtEnd() {
    if (!ahead_) ahead_ = reader_.ReadTrimmedLine(&next_);
    return !ahead_;
  }
  bool ReadTrimmedLine(Str* text) override {
    if (AtEnd()) return false;
    ahead_ = false;
    text->swap(next_);
    return true;
  }
  bool ReadLine(Str* text, std::string* raw) override {
    if (raw != nullptr) raw->clear();
    return ReadTrimmedLine(text);
  }
  bool failed() const override { return reader_.failed(); }
  long long size() const override { return reader_.size(); }

 private:
  TextReader& reader_;
  Str next_;
  bool ahead_ = false;
};

// The main loop, until the end of the file. Throws AnalysisError (and
// WriteError) on failure.
ScanEnd ScanLines(FileScan& s, TextReader& file) {
  LookaheadReader reader(file);
  for (;;) {
    if (reader.AtEnd()) {
      if (reader.failed()) throw AnalysisError(kTextErrorDeviceIO);
      return ScanEnd::kEndOfFile;
    }
    s.ctx.host.YieldToWindow();
    if (s.session().cancel_requested) return ScanEnd::kCancelled;
    // The line is read over the last one (ReadLogicalLine replaces all of
    // it), whose characters the reader may decode the next line into.
    if (s.kept_references.keeping) {
      ReadLogicalLine(reader, &s.current_line, &s.line_counter,
                      &s.kept_references.closing_joins);
      if (!s.kept_references.closing_joins.empty()) {
        KeepJoinedLine(s, s.current_line);
      }
    } else {
      ReadLogicalLine(reader, JoinForm::kScanner, &s.current_line,
                      &s.line_counter);
    }
    // The line is analysed in place: only the marker's cut changes it, and
    // the cut line is what the failure record shows from then on.
    HandleLine(s, s.current_line);
  }
}

void FinishFile(FileScan& s) {
  if (s.check(kOptionExplicit) && !s.settings().function_list_mode &&
      !s.option_explicit_seen) {
    Report(s, kOptionExplicit, 0, Str(), Str(), Str());
  }
  if (s.check(kUnusedProcedure) && !s.private_procs.empty()) {
    ScanPrivateProcedureReferences(s);
  }
}

// The two lines that tell where the analysis of a file broke off.
void WriteFailureRecord(FileScan& s, const Str& description) {
  const Str& path = s.session().current_source_file;
  ++s.finding_count;
  const int line = s.ReportedLine(s.line_counter);
  s.out.WriteLine(path + u"(" + Decimal(line) + u"): " + s.current_line);
  s.out.WriteLine(
      LocalTextWith(kTextFailureRecord, s.ctx.state.language, s.proc_name));
  if (s.ctx.state.finding_listener != nullptr) {
    FindingRecord r =
        RecordFor(s.session(), FindingRecord::Type::kFailure, path);
    r.line = line;
    r.physical_line = s.line_counter > 0 ? s.PhysicalOf(s.line_counter) : 0;
    r.procedure = s.proc_name;
    r.source_text = s.current_line;
    r.detail = description;
    r.message = 108;
    NotifyFindingListener(s.ctx.state, r);
  }
  ShowMessageWith(s.ctx, 108, description);
}

bool FailedInFirstPass(const CheckSession& session) {
  return session.failed_members.count(session.current_source_file) != 0;
}

void NoteFailedMember(CheckSession& session) {
  if (!session.second_pass)
    session.failed_members.insert(session.current_source_file);
}

void InitFileScan(FileScan& s) {
  Str base = BaseObjectName(s.module_kind);
  if (!base.empty()) {
    s.object_names.push_back(base);
    s.current_object_name = base;
  }
}

}  // namespace

int CheckSourceFile(Context& ctx, int module_kind, FindingSink& out) {
  CheckSession& session = ctx.state.session;
  // A member that failed in the first pass was reported then; the
  // cross-reference pass passes over it without a second record.
  if (session.second_pass && FailedInFirstPass(session)) return 0;

  std::unique_ptr<TextReader> reader =
      ctx.platform.OpenTextRead(session.current_source_file);
  if (!reader) {
    NoteFailedMember(session);
    FindingRecord r = RecordFor(session, FindingRecord::Type::kMessage,
                                session.current_source_file);
    r.detail = session.current_source_file;
    r.message = 107;
    NotifyFindingListener(ctx.state, r);
    ShowMessageWith(ctx, 107, session.current_source_file);
    return 0;
  }
  ctx.host.SetPhaseText(session.current_source_file);
  ctx.host.YieldToWindow();
  if (session.cancel_requested) return 0;

  FileScan s(ctx, out, module_kind);
  InitFileScan(s);
  Str failure;
  try {
    // A member this large cannot be held in memory: it fails at once, as
    // when memory runs out, without being read.
    if (reader->size() > kLargestMember) throw std::bad_alloc();
    StartKeepingReferences(s, reader->size());
    if (ScanLines(s, *reader) == ScanEnd::kCancelled) return s.finding_count;
    reader.reset();
    FinishFile(s);
    return s.finding_count;
  } catch (const WriteError&) {
    throw;  // the result file itself is broken: the project cannot go on
  } catch (const AnalysisError& e) {
    failure = e.description(ctx.state.language);
  } catch (const std::bad_alloc&) {
    failure = LocalText(kTextErrorOutOfMemory, ctx.state.language);
  } catch (const std::exception&) {
    failure = InvalidCallError().description(ctx.state.language);
  }
  reader.reset();
  NoteFailedMember(session);
  WriteFailureRecord(s, failure);
  return s.finding_count;
}

}  // namespace zk
