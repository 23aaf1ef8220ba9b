#include "run/finding.h"

#include <algorithm>

#include "model/messages.h"

namespace zk {

namespace {

constexpr int kLabelWidth = kLabelBytes;  // ANSI bytes of the padded label
constexpr int kWrapLimit = 80;   // longest unwrapped source line, bytes
constexpr int kWrapPrefix = 77;  // most bytes before the wrap mark of a part
constexpr char16_t kSourceIndent[] = u"            > ";  // 12 spaces + "> "

// The texts of a kind (ids of model/message_table.h): the label and the
// detail, a whole text or prefix + name + suffix.
struct KindText {
  int kind;
  int label;
  int prefix;
  int suffix;         // 0: the prefix is the whole detail
  bool name_is_word;  // the framed name is Word, else ProcedureName
};

constexpr KindText kKinds[] = {
    {kOptionExplicit, kTextLabelOptionExplicit, kTextDetailOptionExplicit, 0,
     false},
    {kImplicitPublic, kTextLabelImplicitPublic, kTextDetailImplicitPublic, 0,
     false},
    {kImplicitVariant, kTextLabelImplicitVariant, kTextDetailImplicitVariant, 0,
     false},
    {kUnusedLocal, kTextLabelUnusedLocal, kTextDetailUnusedLocalPrefix,
     kTextDetailUnusedLocalSuffix, true},
    {kImplicitByRef, kTextLabelImplicitByRef, kTextDetailImplicitByRef, 0,
     false},
    {kStringFunction, kTextLabelStringFunction, kTextDetailStringFunctionPrefix,
     kTextDetailStringFunctionSuffix, true},
    {kImplicitDefaultProperty, kTextLabelDefaultProperty,
     kTextDetailDefaultPropertyPrefix, kTextDetailDefaultPropertySuffix, true},
    {kEmptyProcedure, kTextLabelEmptyProcedure, kTextDetailEmptyProcedurePrefix,
     kTextDetailEmptyProcedureSuffix, false},
    {kClipControlsOn, kTextLabelClipControls, kTextDetailClipControls, 0,
     false},
    {kPublicInForm, kTextLabelPublicInForm, kTextDetailPublicInForm, 0, false},
    // The user's own message is the whole detail.
    {kUserWordMatch, kTextLabelUserWord, 0, 0, true},
    {kMissingOnError, kTextLabelMissingOnError, kTextDetailMissingOnErrorPrefix,
     kTextDetailMissingOnErrorSuffix, false},
};

// Kind 12; with a Word (the event word of procedure_head.cc) the event form.
FindingText UnusedProcedureText(const Finding& f, Language lang) {
  const bool event = !f.word.empty();
  FindingText t;
  t.procedure = f.procedure_name;
  t.label = LocalText(event ? kTextLabelUnusedEvent : kTextLabelUnusedProcedure,
                      lang);
  t.detail = LocalText(event ? kTextDetailUnusedEventPrefix
                             : kTextDetailUnusedProcedurePrefix,
                       lang) +
             f.procedure_name +
             LocalText(event ? kTextDetailUnusedEventSuffix
                             : kTextDetailUnusedProcedureSuffix,
                       lang);
  return t;
}

// Kind 16: the procedure name carries the variable into the detail text and
// is not shown as a procedure.
FindingText ModuleVariableText(const Finding& f, Language lang) {
  FindingText t;
  t.label = LocalText(kTextLabelModuleVariable, lang);
  t.detail = LocalText(kTextDetailModuleVariablePrefix, lang) +
             f.procedure_name +
             LocalText(f.word == u"use" ? kTextDetailModuleVariableUnused
                                        : kTextDetailModuleVariablePrivate,
                       lang);
  return t;
}

}  // namespace

FindingText DescribeFinding(const Finding& f, Language lang) {
  if (f.kind == kUnusedProcedure) return UnusedProcedureText(f, lang);
  if (f.kind == kModuleVariable) return ModuleVariableText(f, lang);
  FindingText t;
  t.procedure = f.procedure_name;
  if (f.kind == kClipControlsOn) t.object = f.word;
  for (const KindText& k : kKinds) {
    if (k.kind != f.kind) continue;
    t.label = LocalText(k.label, lang);
    if (k.prefix == 0) {
      t.detail = f.word;
    } else {
      t.detail = LocalText(k.prefix, lang);
      if (k.suffix != 0) {
        t.detail += k.name_is_word ? f.word : f.procedure_name;
        t.detail += LocalText(k.suffix, lang);
      }
    }
    return t;
  }
  t.label = LocalText(kTextLabelUndefined, lang);
  t.detail = LocalText(kTextDetailUndefined, lang);
  return t;
}

namespace {

// The path shown: with the fixed log the member's path is made absolute
// against the project folder, each "..\" taking off one folder level.
Str ShownPath(Context& ctx, const Str& source_file) {
  if (!IsOn(ctx.host.ExtOption(kExtFixedLog))) return source_file;
  if (source_file.size() >= 2 &&
      (source_file[1] == u'\\' || source_file[1] == u':')) {
    return source_file;
  }
  Str base = ctx.state.session.project_folder;
  Str rest = source_file;
  for (;;) {
    Str joined = base + rest;
    size_t up = joined.find(u"..\\");
    if (up == Str::npos) return joined;
    rest = joined.substr(up + 3);
    // The folder before the "..\" without its own "\", cut back to its
    // parent (the last "\" kept).
    Str folder = joined.substr(0, up == 0 ? 0 : up - 1);
    base = folder.substr(0, LastBackslash(folder));
  }
}

int WidthOf(Context& ctx, StrView text) {
  int bytes = 0;
  for (char16_t c : text) bytes += ctx.platform.AnsiWidth(c);
  return bytes;
}

Str PadLabel(Context& ctx, const Str& label) {
  int width = WidthOf(ctx, label);
  return label + Str(width < kLabelWidth ? kLabelWidth - width : 0, u' ');
}

// The cut of an over-long line: after the last space in the upper half of
// the longest prefix of at most 77 bytes, else after that prefix.
size_t CutPosition(Context& ctx, StrView line) {
  size_t best = 0;
  int bytes = 0;
  while (best < line.size() && best < static_cast<size_t>(kWrapPrefix)) {
    int w = ctx.platform.AnsiWidth(line[best]);
    if (bytes + w > kWrapPrefix) break;
    bytes += w;
    ++best;
  }
  // 1-based positions p with best/2 < p <= best hold index p - 1.
  for (size_t p = best; p > best / 2; --p) {
    if (line[p - 1] == u' ') return p;
  }
  return best;
}

// Whether text takes more than 80 bytes. A character takes one or two, so
// only texts of 41 to 80 characters need their bytes counted.
bool WiderThanWrapLimit(Context& ctx, StrView text) {
  if (text.size() * 2 <= static_cast<size_t>(kWrapLimit)) return false;
  if (text.size() > static_cast<size_t>(kWrapLimit)) return true;
  return WidthOf(ctx, text) > kWrapLimit;
}

// Writes the source line "> text", wrapped into parts of at most 80 bytes,
// each cut part ending in the wrap mark ("⇔", "<>" in English). A part is cut
// from at most the next 81 characters (more than 80 bytes either way), so that
// time and memory stay linear in the line's length.
void WriteWrappedSource(Context& ctx, FindingLines& out, StrView source_text) {
  constexpr size_t kIndentLength = sizeof(kSourceIndent) / sizeof(char16_t) - 1;
  constexpr size_t kWindow = kWrapLimit + 1;
  const Str mark = LocalText(kTextWrapMark, ctx.state.language);
  size_t pos = 0;
  Str part;
  for (;;) {
    part.assign(kSourceIndent);
    part.append(source_text, std::min(pos, source_text.size()), kWindow);
    if (!WiderThanWrapLimit(ctx, part)) {
      out.Line(part);
      return;
    }
    // The cut lies past the indent: 77 bytes hold at least 45 characters,
    // and the cut is after the upper half of them.
    size_t k = CutPosition(ctx, part);
    part.resize(k);
    part += mark;
    out.Line(part);
    pos += k - kIndentLength;
  }
}

Str CsvLine(const FindingText& t, const Str& path, const Finding& f,
            Language lang) {
  Str line = t.label + u"," + t.detail + u"," + path + u",";
  if (f.line != -1) line += Decimal(f.line);
  if (!t.procedure.empty()) {
    line += LocalText(kTextCsvProcedure, lang) + t.procedure;
  } else if (!t.object.empty()) {
    line += LocalText(kTextCsvObject, lang) + t.object;
  } else {
    line += u",,";
  }
  line += u",,,,";
  line += f.source_text;
  return line;
}

void WriteListLines(Context& ctx, FindingLines& out, const FindingText& t,
                    const Str& path, const Finding& f) {
  out.Line(PadLabel(ctx, t.label) + u":" + t.detail);
  Str where = Str(13, u' ') + path;
  if (f.line != -1) where += u"(" + Decimal(f.line) + u")";
  if (!t.procedure.empty()) {
    where +=
        LocalText(kTextListProcedure, ctx.state.language) + t.procedure + u" ]";
  } else if (!t.object.empty()) {
    where += LocalText(kTextListObject, ctx.state.language) + t.object + u" ]";
  }
  out.Line(where);
  if (!f.source_text.empty()) WriteWrappedSource(ctx, out, f.source_text);
}

}  // namespace

void NotifyFinding(Context& ctx, const Finding& f) {
  if (ctx.state.finding_listener == nullptr) return;
  const FindingText text = DescribeFinding(f, ctx.state.language);
  const CheckSession& session = ctx.state.session;
  FindingRecord r =
      RecordFor(session, FindingRecord::Type::kFinding, f.source_file);
  r.kind = f.kind;
  r.line = f.line;
  r.physical_line = f.physical_line;
  r.procedure = f.procedure_name;
  r.source_text = f.source_text;
  r.word = f.word;
  r.label = text.label;
  r.detail = text.detail;
  ctx.state.finding_listener->OnRecord(r);
}

void FormatFinding(Context& ctx, const Finding& finding, FindingLines& out) {
  FindingText text = DescribeFinding(finding, ctx.state.language);
  Str path = ShownPath(ctx, finding.source_file);
  if (ctx.state.csv_output) {
    out.Line(CsvLine(text, path, finding, ctx.state.language));
    return;
  }
  WriteListLines(ctx, out, text, path, finding);
}

void OutputCheckError(Context& ctx, ResultFile& out, const Finding& finding) {
  struct ToFile : FindingLines {
    explicit ToFile(ResultFile& f) : file(f) {}
    void Line(StrView text) override { file.WriteLine(text); }
    ResultFile& file;
  } to_file(out);
  FormatFinding(ctx, finding, to_file);
  NotifyFinding(ctx, finding);
}

}  // namespace zk
