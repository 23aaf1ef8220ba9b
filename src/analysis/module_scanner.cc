#include "analysis/module_scanner.h"

#include <algorithm>
#include <exception>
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

bool IsProcedureEnd(const Str& line) {
  // Most lines are told apart by their first character (the terminating
  // null of an empty line).
  return line[0] == u'E' &&
         (line == u"End Sub"sv || line == u"End Function"sv ||
          line == u"End Property"sv);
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
// (Inline: this runs for every line; most end in another character.)
inline bool EndsWithMarker(StrView line) {
  constexpr StrView kMarker = u"ZENKA";
  if (line.size() < kMarker.size() || (line.back() | 0x20) != u'a') {
    return false;
  }
  const StrView tail = line.substr(line.size() - kMarker.size());
  for (size_t k = 0; k < kMarker.size(); ++k) {
    char16_t c = tail[k];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
    if (c != kMarker[k]) return false;
  }
  return true;
}

// Sets LineMarked and cuts the comment off the line being analysed
// (s.current_line, in place: this runs for every line). Returns whether the
// cut line holds a quote.
inline bool ApplyMarker(FileScan& s) {
  Str& line = s.current_line;
  s.line_marked = EndsWithMarker(line);
  bool holds_quote = false;
  const size_t kept = CommentCut(line, s.line_may_hold_quote, &holds_quote);
  if (kept != line.size()) {
    if (s.ctx.state.plus_marker_enabled &&
        StrView(line).substr(kept).find(u"'ZENKA PLUS"sv) != StrView::npos) {
      s.line_marked = true;
    }
    line.erase(kept);
  }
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

// The kind of procedure whose head word ("Sub ", "Function ", "Property "
// with "Get", "Let" or "Set") starts text, and where its name starts in
// text; kProcNone when there is none. *skip is the length of a "Static "
// or "Overloads " that stands there instead (0 otherwise), and *property
// tells a "Property " without Get, Let or Set (neither a head nor a
// variable). The first character sorts the words.
int HeadWordAt(StrView text, size_t* name_start, size_t* skip, bool* property) {
  *skip = 0;
  *property = false;
  switch (text.empty() ? u'\0' : text[0]) {
    case u'S':
      if (StartsWith(text, u"Sub "sv)) {
        *name_start = 4;
        return kProcSub;
      }
      if (StartsWith(text, u"Static "sv)) *skip = 7;
      return kProcNone;
    case u'F':
      if (StartsWith(text, u"Function "sv)) {
        *name_start = 9;
        return kProcFunction;
      }
      return kProcNone;
    case u'P':
      if (!StartsWith(text, u"Property "sv)) return kProcNone;
      *name_start = 13;
      *property = true;
      if (StartsWith(text.substr(9), u"Get"sv)) return kProcPropertyGet;
      if (StartsWith(text.substr(9), u"Let"sv)) return kProcPropertyLet;
      if (StartsWith(text.substr(9), u"Set"sv)) return kProcPropertySet;
      return kProcNone;
    case u'O':
      if (StartsWith(text, u"Overloads "sv)) *skip = 10;
      return kProcNone;
    default:
      return kProcNone;
  }
}

// Looks for a procedure head at pos; otherwise the line is a module-level
// declaration.
void RecognizeHead(FileScan& s, const Str& line, size_t pos, int scope) {
  for (;;) {
    const StrView text = StrView(line).substr(std::min(pos, line.size()));
    size_t name_start = 0, skip = 0;
    bool property = false;
    const int kind = HeadWordAt(text, &name_start, &skip, &property);
    if (kind == kProcNone) {
      if (skip != 0) {
        pos += skip;
        continue;
      }
      if (property) return;  // neither Get, Let nor Set: not a head
      TrackModuleVariable(s, text, scope);
      return;
    }
    s.in_procedure = true;
    s.scope = scope;
    s.proc_kind = kind;
    HandleProcedureHead(s, line, std::min(pos + name_start, line.size()));
    return;
  }
}

// A module-level line: a scope word, a head without one, or another line.
// The first character sorts the scope words (line[0] of an empty line is
// its terminating null).
void HandleModuleLine(FileScan& s, const Str& line) {
  const StrView text = line;
  switch (line[0]) {
    case u'P':
      if (StartsWith(text, u"Private "sv)) {
        RecognizeHead(s, line, 8, kScopePrivate);
        return;
      }
      if (StartsWith(text, u"Public "sv)) {
        CheckPublicInForm(s, line);
        RecognizeHead(s, line, 7, kScopePublic);
        return;
      }
      if (StartsWith(text, u"Protected "sv)) {
        RecognizeHead(s, line, 10, kScopeProtected);
        return;
      }
      break;
    case u'D':
      if (StartsWith(text, u"Dim "sv)) {
        RecognizeHead(s, line, 4, kScopePrivate);
        return;
      }
      break;
    case u'O':
      if (StartsWith(text, u"Overloads "sv)) {
        RecognizeHead(s, line, 10, kScopeOverloads);
        return;
      }
      if (line == u"Option Explicit"sv) s.option_explicit_seen = true;
      break;
    case u'F':
      if (StartsWith(text, u"Friend "sv)) {
        RecognizeHead(s, line, 7, kScopeFriend);
        return;
      }
      break;
    default:
      break;
  }
  if (StartsWith(line, u"Property "sv) || StartsWith(line, u"Function "sv) ||
      StartsWith(line, u"Static "sv) || StartsWith(line, u"Sub "sv)) {
    CheckImplicitPublic(s, line);
    RecognizeHead(s, line, 0, kScopePublic);
  } else {
    HandleOtherModuleLine(s, line);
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
  // The first character sorts most lines out (line[0] of an empty line is
  // its terminating null).
  if ((line[0] == u'D' && StartsWith(line, u"Dim "sv)) ||
      (line[0] == u'S' && StartsWith(line, u"Static "sv))) {
    HandleLocalDeclaration(s, line);
    return;
  }
  CheckUserWords(s, line);
  CheckStringFunctions(s, line);
  CheckDefaultProperties(s, line);
  CountLocalUses(s, line);
  DetectErrorHandler(s, line);
}

// The logical line just read (s.current_line), analysed in place: only the
// marker's cut changes it, and the cut line is what the failure record
// shows from then on.
void HandleLine(FileScan& s) {
  const Str& line = s.current_line;
  if (line.empty()) return;
  // The first character tells most lines apart from comments and
  // attribute lines.
  const char16_t first = line[0];
  if ((first == u'\'' || first == u'R') && IsCommentLine(line)) {
    if (s.in_procedure) NoteDescription(s, line);
    return;
  }
  if (first == u'A' && StartsWith(line, u"Attribute "sv)) {
    KeepAttributeLine(s);
    if (HandleAttributeLine(s, line)) return;
    ApplyMarker(s);
  } else {
    const bool holds_quote = ApplyMarker(s);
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

// Reads the next logical line into s.current_line, over the last one
// (ReadLogicalLine replaces all of it), whose characters the reader may
// decode the next line into. Returns false when the file has no further
// line.
bool ReadScannerLine(FileScan& s, TextReader& reader) {
  if (!s.kept_references.keeping) {
    return ReadLogicalLine(reader, JoinForm::kScanner, &s.current_line,
                           &s.line_counter);
  }
  if (!ReadLogicalLine(reader, &s.current_line, &s.line_counter,
                       &s.kept_references.closing_joins)) {
    return false;
  }
  if (!s.kept_references.closing_joins.empty()) {
    KeepJoinedLine(s, s.current_line);
  }
  return true;
}

// The main loop, until the end of the file. Throws AnalysisError (and
// WriteError) on failure.
//
// The scan yields to the window once per logical line, and not once more
// at the end of the file: a logical line is read, then the scan yields and
// looks for a cancel request, then the line is analysed. A failure to read
// the line's first physical line stops the scan at once (as the end of the
// file does, without a yield); what reading its continuation lines throws
// (a continuation mark on the last line, a failed read) waits for the
// yield and the cancel check, so that a cancel request made then stops the
// scan before that failure.
ScanEnd ScanLines(FileScan& s, TextReader& reader) {
  std::exception_ptr continuation_error;  // left only by a throw or return
  for (;;) {
    bool read = true;
    const int counter = s.line_counter;
    try {
      read = ReadScannerLine(s, reader);
    } catch (...) {
      if (s.line_counter == counter) throw;  // not even the first line
      continuation_error = std::current_exception();
    }
    if (!read) {
      if (reader.failed()) throw AnalysisError(kTextErrorDeviceIO);
      return ScanEnd::kEndOfFile;
    }
    // Whether the line may hold a quote (ApplyMarker); one joined from more
    // than one physical line is taken for one that may.
    s.line_may_hold_quote =
        reader.LastLineMayHoldQuote() || s.line_counter != counter + 1;
    s.ctx.host.YieldToWindow();
    if (s.session().cancel_requested) return ScanEnd::kCancelled;
    if (continuation_error) std::rethrow_exception(continuation_error);
    HandleLine(s);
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
