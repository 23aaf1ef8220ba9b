/*
 * Turns finding and failure records into GNU lines, GitHub workflow commands or one SARIF log, and
 * hands the text to a sink piece by piece. The constructor sends the SARIF head, OnRecord resolves
 * the record's file through Locate and writes or stores the record, and Finish sends the tail, so
 * a SARIF log is complete JSON only after that sequence. SARIF failures wait in notifications_
 * until Finish, because they belong after the results. The writing methods share line_, text_ and
 * key_ as buffers, so a writer handles one record at a time.
 */
#include "diag/diagnostics.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "text/utf8_append.h"

namespace zk {

namespace {

using Json = nlohmann::ordered_json;

// Indexed by the kind's number in KindLetter, so the order of the letters matters: kind 0 is "O",
// kind 3 is "U".
constexpr char kOptionLetters[] = "OPAUBMDFCIWEN";

// The position of an entry is the ruleIndex of its findings. RuleIndex and SarifRules both follow
// this order, so a new entry keeps them in step, but moving one changes the indexes in the log.
const std::vector<DiagRule> kRules = {
    {kOptionExplicit, "ZK00", "MissingOptionExplicit",
     "Option Explicit is not declared",
     "The module does not declare Option Explicit, so a mistyped name "
     "becomes a new Variant variable instead of an error.",
     "Add 'Option Explicit' to the module's declarations (switch /O)."},
    {kImplicitPublic, "ZK01", "ImplicitPublicProcedure",
     "Procedure without a scope word (Public)",
     "The procedure has no Private, Public or Friend, so it is Public by "
     "default and visible outside the module.",
     "Write the scope (Private, Public, Friend) in the head (switch /P)."},
    {kImplicitVariant, "ZK02", "ImplicitVariant",
     "Argument or variable without a type (Variant)",
     "An argument or variable is declared without 'As', so it is a Variant.",
     "Give the declaration its type with 'As' (switch /A)."},
    {kUnusedLocal, "ZK03", "UnusedLocalVariable", "Unused local variable",
     "A local variable is declared in the procedure but never used.",
     "Remove the declaration or use the variable (switch /U)."},
    {kImplicitByRef, "ZK04", "ImplicitByRef", "Argument passed ByRef",
     "An argument without ByVal or ByRef is passed by reference.",
     "Consider ByVal where the procedure does not change the argument for "
     "its caller (switch /B)."},
    {kStringFunction, "ZK05", "StringFunctionWithoutDollar",
     "String function without $",
     "A string function is called in its Variant form (without $).",
     "Consider the $ form of the function, which returns a String (switch "
     "/M)."},
    {kImplicitDefaultProperty, "ZK06", "DefaultProperty",
     "Default property of a control written out",
     "A control's default property is named where it may be left out.",
     "Consider leaving out the default property (switch /D)."},
    {kEmptyProcedure, "ZK07", "EmptyProcedure", "Procedure without a body",
     "The procedure has no statement between its head and its end.",
     "Remove the procedure or give it its body (switch /F)."},
    {kClipControlsOn, "ZK08", "ClipControls", "ClipControls could be False",
     "The form or control keeps ClipControls at True.",
     "Consider setting ClipControls to False (switch /C)."},
    {kPublicInForm, "ZK09", "PublicInForm", "Public member in a form",
     "A form declares a Public member.",
     "Consider a narrower scope for the member (switch /I)."},
    {kUserWordMatch, "ZK10", "UserWord", "User-defined word",
     "A line matches a word of the settings file's [USERWORD] table.",
     "See the word's own text in the settings file (switch /W)."},
    {kMissingOnError, "ZK11", "MissingOnError",
     "Event procedure without error handling",
     "An event procedure has no On Error statement.",
     "Add error handling to the event procedure (switch /E)."},
    {kUnusedProcedure, "ZK12", "UnusedProcedure", "Possibly unused procedure",
     "A private procedure is referred to nowhere in its module.",
     "Remove the procedure if it is not needed (switch /N)."},
    {kModuleVariable, "ZK16", "ModuleLevelVariable",
     "Unused or needlessly public module-level variable",
     "A module-level variable is used nowhere, or is not private but used "
     "only in its own module.",
     "Remove the variable, or make it Private (switch /G)."},
};

std::string Utf8(const Str& s) { return ToUtf8(s); }

// Returns -1 for a kind without an entry; OnRecord then leaves the finding out of a SARIF log.
int RuleIndex(int kind) {
  for (size_t i = 0; i < kRules.size(); ++i) {
    if (kRules[i].kind == kind) return static_cast<int>(i);
  }
  return -1;
}

// "\x" or "C:x"; ".\x" is relative to the project folder.
bool IsAbsoluteInternal(const Str& path) {
  return (!path.empty() && path[0] == u'\\') ||
         (path.size() >= 2 && path[1] == u':');
}

// Drops "." components and resolves ".." against the part before it.
Str Normalised(const Str& path) {
  // The parts act as a stack: "a\b\..\c.bas" pushes a and b, drops b at "..", and ends as
  // "a\c.bas". Empty parts are skipped, so doubled separators shrink to one.
  std::vector<Str> parts;
  size_t pos = 0;
  const bool leading = !path.empty() && path[0] == u'\\';
  while (pos <= path.size()) {
    size_t end = path.find(u'\\', pos);
    if (end == Str::npos) end = path.size();
    Str part = path.substr(pos, end - pos);
    if (part == u"..") {
      if (!parts.empty() && parts.back() != u"..") {
        // A ".." with nothing to cancel is kept in a relative path, as in "..\x", but dropped
        // after a leading "\", since nothing lies above the root: "\..\x" becomes "\x".
        parts.pop_back();
      } else if (!leading) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  Str out = leading ? Str(u"\\") : Str();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += u'\\';
    out += parts[i];
  }
  return out;
}

// s without the spaces and tabs at either end.
StrView Trimmed(StrView s) {
  // The result is a view into the caller's text and must not outlive it. A text of blanks alone
  // gives an empty view, as b stops at e.
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
  return s.substr(b, e - b);
}

// a == b, compared as bytes.
bool SameText(const Str& a, const Str& b) {
  // The sizes are compared first, so memcmp does not read past the shorter text.
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

void AppendNumber(long long n, std::string* out) {
  // The longest 64-bit value takes a sign and 19 digits, so 24 characters are enough and to_chars
  // cannot run out of room.
  char digits[24];
  const std::to_chars_result r = std::to_chars(digits, digits + 24, n);
  out->append(digits, static_cast<size_t>(r.ptr - digits));
}

// The text shown for a finding, label and detail as the result file has
// them ("label: detail"), appended in UTF-8.
void AppendFindingMessage(const FindingRecord& r, std::string* out) {
  AppendUtf8(r.label, out);
  out->append(": ", 2);
  AppendUtf8(r.detail, out);
}

// ---- gnu -------------------------------------------------------------

std::string GnuLine(const DiagLocation& where, int line, const char* level,
                    const std::string& text) {
  std::string s = where.path;
  // A line of 0 or less means that no line is known, and the number is left out: "a.vbp: error:
  // ..." instead of "a.vbp:3: error: ...".
  if (line > 0) s += ":" + std::to_string(line);
  s += ": ";
  s += level;
  s += ": ";
  // One line per diagnostic: line breaks inside a text become spaces.
  for (char c : text) s += (c == '\n' || c == '\r') ? ' ' : c;
  return s + "\n";
}

// A failure or message record (a finding: WriteGnuFinding).
std::string GnuRecord(const FindingRecord& r, const DiagLocation& where,
                      const DiagOptions& o) {
  std::string text = Utf8(ErrorTextOf(r, o.language));
  // The message number follows the text, as in "... [107]"; 0 stands for no number.
  if (r.message != 0) text += " [" + std::to_string(r.message) + "]";
  return GnuLine(where, r.physical_line, "error", text);
}

// ---- github ----------------------------------------------------------

// Appends s escaped for a workflow command's message ("%", CR and LF as
// %25, %0D, %0A) or, with `property`, for a property value (":" and ","
// too, as %3A and %2C).
void AppendEscaped(std::string_view s, bool property, std::string* out) {
  // One pass over the input, so the "%" of an inserted code is not escaped again: "50%" and a line
  // feed become "50%25%0A".
  for (char c : s) {
    switch (c) {
      case '%':
        out->append("%25", 3);
        break;
      case '\r':
        out->append("%0D", 3);
        break;
      case '\n':
        out->append("%0A", 3);
        break;
      case ':':
        // ":" and "," separate the parts of the command, so a raw one would cut a property value
        // short. In the message part they are ordinary text and stay.
        if (property) {
          out->append("%3A", 3);
        } else {
          out->push_back(c);
        }
        break;
      case ',':
        if (property) {
          out->append("%2C", 3);
        } else {
          out->push_back(c);
        }
        break;
      default:
        out->push_back(c);
        break;
    }
  }
}

std::string EscapeData(const std::string& s) {
  std::string out;
  AppendEscaped(s, false, &out);
  return out;
}

std::string EscapeProperty(const std::string& s) {
  std::string out;
  AppendEscaped(s, true, &out);
  return out;
}

std::string GithubLine(const char* command, const DiagLocation& where, int line,
                       const std::string& title, const std::string& text) {
  std::string s =
      std::string("::") + command + " file=" + EscapeProperty(where.path);
  if (line > 0) s += ",line=" + std::to_string(line);
  if (!title.empty()) s += ",title=" + EscapeProperty(title);
  return s + "::" + EscapeData(text) + "\n";
}

// A failure or message record (a finding: WriteGithubFinding).
std::string GithubRecord(const FindingRecord& r, const DiagLocation& where,
                         const DiagOptions& o) {
  return GithubLine("error", where, r.physical_line, "zenkaro",
                    Utf8(ErrorTextOf(r, o.language)));
}

// ---- sarif -----------------------------------------------------------

// A URI reference for a path: its bytes percent-encoded where a URI needs
// it ("/" kept).
std::string UriOf(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are read as unsigned: a signed char above 0x7F would give a negative index into
  // kHex. A space (0x20) becomes "%20", and a character of three UTF-8 bytes becomes three such
  // codes.
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
        c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

Json ArtifactLocation(const DiagLocation& where) {
  Json a;
  if (where.relative) {
    a["uri"] = UriOf(where.path);
    a["uriBaseId"] = "SRCROOT";
  } else {
    a["uri"] = "file://" + UriOf(where.path);
  }
  return a;
}

Json PhysicalLocation(const DiagLocation& where, int line) {
  Json p;
  p["artifactLocation"] = ArtifactLocation(where);
  // Lines in SARIF count from 1, so a record without a known line gets no region at all.
  if (line > 0) p["region"] = Json{{"startLine", line}};
  return p;
}

Json SarifRules() {
  // The rules are added in table order, which is what makes the ruleIndex written by
  // WriteSarifResult point at the right one.
  Json rules = Json::array();
  for (const DiagRule& r : kRules) {
    Json rule;
    rule["id"] = r.id;
    rule["name"] = r.name;
    rule["shortDescription"] = {{"text", r.short_description}};
    rule["fullDescription"] = {{"text", r.full_description}};
    rule["help"] = {{"text", r.help}};
    rule["defaultConfiguration"] = {{"level", "warning"}};
    rule["properties"] = {{"option", KindLetter(r.kind)}};
    rules.push_back(rule);
  }
  return rules;
}

Json SarifNotification(const FindingRecord& r, const DiagLocation& where,
                       const DiagOptions& o) {
  Json n;
  n["level"] = "error";
  n["message"] = {{"text", Utf8(ErrorTextOf(r, o.language))}};
  // The explicit array call keeps the single location a list of one object; plain braces leave the
  // library to choose between array and object.
  n["locations"] = Json::array(
      {{{"physicalLocation", PhysicalLocation(where, r.physical_line)}}});
  // The descriptor id is "ZK" and the message number, such as "ZK108". The rule ids have two
  // digits in the table, so the two do not collide for three-digit numbers.
  if (r.message != 0) {
    n["descriptor"] = {{"id", "ZK" + std::to_string(r.message)}};
  }
  return n;
}

std::string Dump(const Json& j) {
  // An indent of -1 puts everything on one line, and false keeps non-ASCII text as UTF-8. The
  // replace handler turns invalid UTF-8 into U+FFFD; the default one would throw and break off a
  // log that is partly written.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Appends s (UTF-8) as a JSON string, quotes included, as Dump writes it.
void AppendJsonString(const std::string& s, std::string* out) {
  *out += Dump(Json(s));
}

// The log up to its first result: the tool with its rules, the base URI.
std::string SarifHead(const DiagOptions& o) {
  // The head is joined by hand and leaves the run object and the results array open, so that
  // results can be sent one at a time instead of being held in memory. SarifTail closes exactly
  // these brackets, so the two must change together.
  Json driver;
  driver["name"] = "zenkaro";
  driver["version"] = o.version;
  // Semantic versions have three parts, so a two-part version such as "1.2" becomes "1.2.0".
  driver["semanticVersion"] = o.version + ".0";
  driver["informationUri"] = "https://example.invalid/zenkaro";
  driver["rules"] = SarifRules();
  std::string head =
      "{\"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
      " \"version\": \"2.1.0\",\n"
      " \"runs\": [{\n  \"tool\": " +
      Dump(Json{{"driver", driver}}) + ",\n";
  if (!o.base_uri.empty()) {
    head += "  \"originalUriBaseIds\": " +
            Dump(Json{{"SRCROOT", {{"uri", o.base_uri}}}}) + ",\n";
  }
  return head + "  \"columnKind\": \"unicodeCodePoints\",\n  \"results\": [";
}

// The log after its last result: the invocation with the notifications
// (each already JSON text).
std::string SarifTail(const std::vector<std::string>& notifications) {
  // The first bracket closes the results array from SarifHead. Findings do not affect
  // executionSuccessful; a single failure or message record makes it false.
  std::string tail = "\n  ],\n  \"invocations\": [{\"executionSuccessful\": ";
  tail += notifications.empty() ? "true" : "false";
  if (!notifications.empty()) {
    tail += ", \"toolExecutionNotifications\": [\n    ";
    for (size_t i = 0; i < notifications.size(); ++i) {
      if (i > 0) tail += ",\n    ";
      tail += notifications[i];
    }
    tail += "]";
  }
  return tail + "}]\n }]\n}\n";
}

// 64-bit FNV-1a, continued from h over the bytes.
constexpr uint64_t kFnvStart = 1469598103934665603ULL;
// Taking h as an argument lets a hash be continued: hashing "a" and then "b" from that result
// equals hashing "ab" at once. The product wraps modulo 2^64, which unsigned arithmetic defines.
uint64_t Fnv(uint64_t h, std::string_view bytes) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

}  // namespace

// Names match exactly, in lower case; *format is left as it was when the name is unknown.
bool ParseDiagFormat(const std::string& name, DiagFormat* format) {
  if (name == "gnu") {
    *format = DiagFormat::kGnu;
  } else if (name == "github") {
    *format = DiagFormat::kGithub;
  } else if (name == "sarif") {
    *format = DiagFormat::kSarif;
  } else {
    return false;
  }
  return true;
}

Str FilePathOf(const FindingRecord& record) {
  // A record without a member is about the project file itself, whose path is returned as it
  // stands.
  if (record.member.empty()) return record.project;
  if (IsAbsoluteInternal(record.member)) return Normalised(record.member);
  // No separator is added, so project_folder has to end with "\": "C:\p\" and "..\m.bas" give
  // "C:\m.bas".
  return Normalised(record.project_folder + record.member);
}

std::string KindLetter(int kind) {
  // sizeof counts the closing NUL, hence the - 1: the 13 letters serve kinds 0 to 12. A kind with
  // no letter gives "?".
  if (kind >= 0 && kind < static_cast<int>(sizeof kOptionLetters) - 1) {
    return std::string(1, kOptionLetters[kind]);
  }
  if (kind == kModuleVariable) return "G";
  return "?";
}

const std::vector<DiagRule>& DiagRules() { return kRules; }

Str ErrorTextOf(const FindingRecord& r, Language language) {
  // Only 108 carries the record's detail in its text. Numbers other than 107 and 108, 0 among
  // them, get the text for a project that was not opened.
  switch (r.message) {
    case 108:
      return LocalTextWith(kTextAnalysisFailed, language, r.detail);
    case 107:
      return LocalText(kTextSourceNotOpened, language);
    default:
      return LocalText(kTextProjectNotOpened, language);
  }
}

DiagnosticsWriter::DiagnosticsWriter(DiagFormat format, DiagOptions options,
                                     Sink sink)
    : format_(format), options_(std::move(options)), sink_(std::move(sink)) {
  // The head goes out during construction, so the sink must be ready to take text by then.
  // options_ is used because the parameter has been moved from.
  if (format_ == DiagFormat::kSarif) sink_(SarifHead(options_));
}

const DiagnosticsWriter::Place& DiagnosticsWriter::Locate(
    const FindingRecord& record) {
  // Neighbouring records often share a file, and this comparison spares them the path building and
  // the look-up. All three fields are needed, since FilePathOf reads each of them.
  if (last_place_ != nullptr && SameText(record.member, last_member_) &&
      SameText(record.project_folder, last_folder_) &&
      SameText(record.project, last_project_)) {
    return *last_place_;
  }
  const Str path = FilePathOf(record);
  auto it = places_.find(path);
  if (it == places_.end()) {
    Place place;
    // locate and the JSON dump run once for each distinct path; later records reuse the stored
    // Place, also when they reach the same path from another spelling.
    place.where = options_.locate(path);
    place.artifact = Dump(ArtifactLocation(place.where));
    it = places_.emplace(path, std::move(place)).first;
  }
  // This pointer stays in use across calls, so places_ must be a container that does not move its
  // elements when others are added, and entries must not be erased.
  last_place_ = &it->second;
  last_member_ = record.member;
  last_folder_ = record.project_folder;
  last_project_ = record.project;
  return it->second;
}

// path:line: warning: label: detail [letter]
void DiagnosticsWriter::WriteGnuFinding(const FindingRecord& r,
                                        const Place& place) {
  line_ = place.where.path;
  if (r.physical_line > 0) {
    line_ += ':';
    AppendNumber(r.physical_line, &line_);
  }
  line_.append(": warning: ");
  // Marks where the message starts, so that the clean-up loop below leaves the path alone.
  const size_t text = line_.size();
  AppendFindingMessage(r, &line_);
  line_.append(" [");
  line_ += KindLetter(r.kind);
  line_ += ']';
  // One line per diagnostic: line breaks inside the text become spaces.
  for (size_t i = text; i < line_.size(); ++i) {
    if (line_[i] == '\n' || line_[i] == '\r') line_[i] = ' ';
  }
  line_ += '\n';
  sink_(line_);
}

// ::warning file=path,line=N,title=label [letter]::detail
void DiagnosticsWriter::WriteGithubFinding(const FindingRecord& r,
                                           const Place& place) {
  line_ = "::warning file=";
  AppendEscaped(place.where.path, true, &line_);
  if (r.physical_line > 0) {
    line_.append(",line=");
    AppendNumber(r.physical_line, &line_);
  }
  line_.append(",title=");
  // The title is put together unescaped first, then escaped as a whole, so that a ":" or ","
  // inside the label cannot end the property.
  text_.clear();
  AppendUtf8(r.label, &text_);
  text_.append(" [");
  text_ += KindLetter(r.kind);
  text_ += ']';
  AppendEscaped(text_, true, &line_);
  line_.append("::");
  text_.clear();
  AppendUtf8(r.detail, &text_);
  AppendEscaped(text_, false, &line_);
  line_ += '\n';
  sink_(line_);
}

// One result of the log, written as the library's compact dump of it
// would be: the members in this order, the optional ones only when set.
//   {"ruleId":..,"ruleIndex":..,"level":"warning","message":{"text":..},
//    "locations":[{"physicalLocation":{"artifactLocation":..,
//    "region":{"startLine":..}}}],"partialFingerprints":{
//    "zenkaroFinding/v1":..},"properties":{"label":..,"reportedLine":..,
//    "procedure":..},"baselineState":..}
// The fingerprint is the identity of a finding that does not move with its
// line: the rule, the file, the procedure, the word and the source text
// (trimmed), the detail, and which of the findings with all these equal it
// is (FNV-1a over the parts, each after a NUL, then NUL and the count).
void DiagnosticsWriter::WriteSarifResult(const FindingRecord& r,
                                         const Place& place, int index) {
  // The line number is left out on purpose of the key, so code inserted above a finding does not
  // change its identity. The NUL between parts keeps "ab" + "c" apart from "a" + "bc".
  key_.clear();
  AppendNumber(r.kind, &key_);
  key_ += '\0';
  key_ += place.where.path;
  key_ += '\0';
  AppendUtf8(r.procedure, &key_);
  key_ += '\0';
  AppendUtf8(r.word, &key_);
  key_ += '\0';
  AppendUtf8(Trimmed(r.source_text), &key_);
  key_ += '\0';
  AppendUtf8(r.detail, &key_);
  const uint64_t identity = Fnv(kFnvStart, key_);
  // The first finding with this key gets 0, the next 1, and so on. Equal findings are told apart
  // by their order alone, so records must arrive in a stable order for the fingerprints to stay
  // the same between runs.
  const int occurrence = seen_[identity]++;
  // A NUL has to be added by count; the literal "\0" would be read as an empty C string.
  text_.assign(1, '\0');
  AppendNumber(occurrence, &text_);
  const uint64_t fingerprint = Fnv(identity, text_);

  // The comma goes before each result but the first, so the array has none after its last element,
  // whenever Finish is called.
  line_ = results_ == 0 ? "\n    " : ",\n    ";
  line_.append("{\"ruleId\":\"");
  line_ += kRules[index].id;
  line_.append("\",\"ruleIndex\":");
  AppendNumber(index, &line_);
  line_.append(",\"level\":\"warning\",\"message\":{\"text\":");
  text_.clear();
  AppendUtf8(r.label, &text_);
  text_.append(": ");
  AppendUtf8(r.detail, &text_);
  // Label and detail are free text and go through the library for quoting. The pieces written
  // directly are fixed text, numbers and rule ids, which need no escaping.
  AppendJsonString(text_, &line_);
  line_.append("},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":");
  // The artifact is already JSON text from Locate, so it is inserted without quotes.
  line_ += place.artifact;
  if (r.physical_line > 0) {
    line_.append(",\"region\":{\"startLine\":");
    AppendNumber(r.physical_line, &line_);
    line_ += '}';
  }
  line_.append("}}],\"partialFingerprints\":{\"zenkaroFinding/v1\":\"");
  static const char kHex[] = "0123456789abcdef";
  // Goes from the highest four bits to the lowest and keeps leading zeros, so the text has 16
  // digits: 0x1F ends in "1f" after 14 zeros.
  for (int shift = 60; shift >= 0; shift -= 4) {
    line_ += kHex[(fingerprint >> shift) & 15];
  }
  line_.append("\"},\"properties\":{\"label\":");
  text_.clear();
  AppendUtf8(r.label, &text_);
  AppendJsonString(text_, &line_);
  // Unlike physical_line, a value of 0 is written here; only negative values are left out.
  if (r.line >= 0) {
    line_.append(",\"reportedLine\":");
    AppendNumber(r.line, &line_);
  }
  if (!r.procedure.empty()) {
    line_.append(",\"procedure\":");
    text_.clear();
    AppendUtf8(r.procedure, &text_);
    AppendJsonString(text_, &line_);
  }
  line_ += '}';
  // A finding without a baseline state gets no member; a state other than kNone and kNew is
  // written as "unchanged".
  if (r.baseline_state != FindingRecord::BaselineState::kNone) {
    line_.append(r.baseline_state == FindingRecord::BaselineState::kNew
                     ? ",\"baselineState\":\"new\""
                     : ",\"baselineState\":\"unchanged\"");
  }
  line_ += '}';
  sink_(line_);
  ++results_;
}

void DiagnosticsWriter::OnRecord(const FindingRecord& r) {
  const Place& place = Locate(r);
  const DiagLocation& where = place.where;
  const bool finding = r.type == FindingRecord::Type::kFinding;
  switch (format_) {
    case DiagFormat::kGnu:
      if (finding) {
        WriteGnuFinding(r, place);
      } else {
        sink_(GnuRecord(r, where, options_));
      }
      return;
    case DiagFormat::kGithub:
      if (finding) {
        WriteGithubFinding(r, place);
      } else {
        sink_(GithubRecord(r, where, options_));
      }
      return;
    // SARIF goes on below the switch, while the two line formats have already returned.
    case DiagFormat::kSarif:
      break;
  }
  if (!finding) {
    // The notification is stored as finished JSON text, because its place in the log comes after
    // the results and more findings may follow.
    notifications_.push_back(Dump(SarifNotification(r, where, options_)));
    return;
  }
  const int index = RuleIndex(r.kind);
  // A result has to name a rule by its index, so a kind without one is left out here, while the
  // line formats still print it.
  if (index < 0) return;
  WriteSarifResult(r, place, index);
}

// To be called once, after the last record. The line formats have nothing to close, so it does
// nothing for them.
void DiagnosticsWriter::Finish() {
  if (format_ == DiagFormat::kSarif) sink_(SarifTail(notifications_));
}

std::string FormatDiagnostics(DiagFormat format,
                              const std::vector<FindingRecord>& records,
                              const DiagOptions& options) {
  std::string out;
  // The sink appends to the local out, which outlives the writer's calls. With no records the
  // result is an empty text for the line formats and a complete log with no results for SARIF.
  DiagnosticsWriter writer(format, options,
                           [&out](const std::string& text) { out += text; });
  for (const FindingRecord& r : records) writer.OnRecord(r);
  writer.Finish();
  return out;
}

}  // namespace zk
