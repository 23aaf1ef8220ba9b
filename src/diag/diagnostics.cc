#include "diag/diagnostics.h"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

namespace zk {

namespace {

using Json = nlohmann::ordered_json;

constexpr char kOptionLetters[] = "OPAUBMDFCIWEN";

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
  std::vector<Str> parts;
  size_t pos = 0;
  const bool leading = !path.empty() && path[0] == u'\\';
  while (pos <= path.size()) {
    size_t end = path.find(u'\\', pos);
    if (end == Str::npos) end = path.size();
    Str part = path.substr(pos, end - pos);
    if (part == u"..") {
      if (!parts.empty() && parts.back() != u"..") {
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

// 64-bit FNV-1a of the bytes, as 16 hex digits.
std::string Fingerprint(const std::string& bytes) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx",
                static_cast<unsigned long long>(h));
  return buffer;
}

Str Trimmed(const Str& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
  return s.substr(b, e - b);
}

// The text shown for a finding: label and detail as the result file has
// them.
std::string FindingMessage(const FindingRecord& r) {
  return Utf8(r.label) + ": " + Utf8(r.detail);
}

// ---- gnu -------------------------------------------------------------

std::string GnuLine(const DiagLocation& where, int line, const char* level,
                    const std::string& text) {
  std::string s = where.path;
  if (line > 0) s += ":" + std::to_string(line);
  s += ": ";
  s += level;
  s += ": ";
  // One line per diagnostic: line breaks inside a text become spaces.
  for (char c : text) s += (c == '\n' || c == '\r') ? ' ' : c;
  return s + "\n";
}

std::string GnuRecord(const FindingRecord& r, const DiagLocation& where,
                      const DiagOptions& o) {
  if (r.type == FindingRecord::Type::kFinding) {
    return GnuLine(where, r.physical_line, "warning",
                   FindingMessage(r) + " [" + KindLetter(r.kind) + "]");
  }
  std::string text = Utf8(ErrorTextOf(r, o.language));
  if (r.message != 0) text += " [" + std::to_string(r.message) + "]";
  return GnuLine(where, r.physical_line, "error", text);
}

// ---- github ----------------------------------------------------------

std::string EscapeData(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

std::string EscapeProperty(const std::string& s) {
  std::string out;
  for (char c : EscapeData(s)) {
    if (c == ':') {
      out += "%3A";
    } else if (c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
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

std::string GithubRecord(const FindingRecord& r, const DiagLocation& where,
                         const DiagOptions& o) {
  if (r.type == FindingRecord::Type::kFinding) {
    return GithubLine("warning", where, r.physical_line,
                      Utf8(r.label) + " [" + KindLetter(r.kind) + "]",
                      Utf8(r.detail));
  }
  return GithubLine("error", where, r.physical_line, "zenkaro",
                    Utf8(ErrorTextOf(r, o.language)));
}

// ---- sarif -----------------------------------------------------------

// A URI reference for a path: its bytes percent-encoded where a URI needs
// it ("/" kept).
std::string UriOf(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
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
  if (line > 0) p["region"] = Json{{"startLine", line}};
  return p;
}

Json SarifRules() {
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

// The identity of a finding that does not move with its line: the rule, the
// file, the procedure, the word and the source text, and which of the
// findings with all these equal it is.
std::string FingerprintKey(const FindingRecord& r, const DiagLocation& where) {
  std::string key = std::to_string(r.kind);
  for (const std::string& part :
       {where.path, Utf8(r.procedure), Utf8(r.word),
        Utf8(Trimmed(r.source_text)), Utf8(r.detail)}) {
    key += '\0';
    key += part;
  }
  return key;
}

Json SarifNotification(const FindingRecord& r, const DiagLocation& where,
                       const DiagOptions& o) {
  Json n;
  n["level"] = "error";
  n["message"] = {{"text", Utf8(ErrorTextOf(r, o.language))}};
  n["locations"] = Json::array(
      {{{"physicalLocation", PhysicalLocation(where, r.physical_line)}}});
  if (r.message != 0) {
    n["descriptor"] = {{"id", "ZK" + std::to_string(r.message)}};
  }
  return n;
}

Json SarifResult(const FindingRecord& r, const DiagLocation& where, int index,
                 const std::string& fingerprint) {
  Json result;
  result["ruleId"] = kRules[index].id;
  result["ruleIndex"] = index;
  result["level"] = "warning";
  result["message"] = {{"text", FindingMessage(r)}};
  result["locations"] = Json::array(
      {{{"physicalLocation", PhysicalLocation(where, r.physical_line)}}});
  result["partialFingerprints"] = {{"zenkaroFinding/v1", fingerprint}};
  Json props;
  props["label"] = Utf8(r.label);
  if (r.line >= 0) props["reportedLine"] = r.line;
  if (!r.procedure.empty()) props["procedure"] = Utf8(r.procedure);
  result["properties"] = props;
  if (r.baseline_state != FindingRecord::BaselineState::kNone) {
    result["baselineState"] =
        r.baseline_state == FindingRecord::BaselineState::kNew ? "new"
                                                               : "unchanged";
  }
  return result;
}

std::string Dump(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The log up to its first result: the tool with its rules, the base URI.
std::string SarifHead(const DiagOptions& o) {
  Json driver;
  driver["name"] = "zenkaro";
  driver["version"] = o.version;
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

uint64_t Fnv(const std::string& bytes) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

}  // namespace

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
  if (record.member.empty()) return record.project;
  if (IsAbsoluteInternal(record.member)) return Normalised(record.member);
  return Normalised(record.project_folder + record.member);
}

std::string KindLetter(int kind) {
  if (kind >= 0 && kind < static_cast<int>(sizeof kOptionLetters) - 1) {
    return std::string(1, kOptionLetters[kind]);
  }
  if (kind == kModuleVariable) return "G";
  return "?";
}

const std::vector<DiagRule>& DiagRules() { return kRules; }

Str ErrorTextOf(const FindingRecord& r, Language language) {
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
  if (format_ == DiagFormat::kSarif) sink_(SarifHead(options_));
}

const DiagLocation& DiagnosticsWriter::Locate(const FindingRecord& record) {
  const Str path = FilePathOf(record);
  auto it = places_.find(path);
  if (it == places_.end()) {
    it = places_.emplace(path, options_.locate(path)).first;
  }
  return it->second;
}

void DiagnosticsWriter::OnRecord(const FindingRecord& r) {
  const DiagLocation& where = Locate(r);
  switch (format_) {
    case DiagFormat::kGnu:
      sink_(GnuRecord(r, where, options_));
      return;
    case DiagFormat::kGithub:
      sink_(GithubRecord(r, where, options_));
      return;
    case DiagFormat::kSarif:
      break;
  }
  if (r.type != FindingRecord::Type::kFinding) {
    notifications_.push_back(Dump(SarifNotification(r, where, options_)));
    return;
  }
  const int index = RuleIndex(r.kind);
  if (index < 0) return;
  const std::string key = FingerprintKey(r, where);
  const int occurrence = seen_[Fnv(key)]++;
  const std::string fingerprint =
      Fingerprint(key + '\0' + std::to_string(occurrence));
  sink_((results_ == 0 ? "\n    " : ",\n    ") +
        Dump(SarifResult(r, where, index, fingerprint)));
  ++results_;
}

void DiagnosticsWriter::Finish() {
  if (format_ == DiagFormat::kSarif) sink_(SarifTail(notifications_));
}

std::string FormatDiagnostics(DiagFormat format,
                              const std::vector<FindingRecord>& records,
                              const DiagOptions& options) {
  std::string out;
  DiagnosticsWriter writer(format, options,
                           [&out](const std::string& text) { out += text; });
  for (const FindingRecord& r : records) writer.OnRecord(r);
  writer.Finish();
  return out;
}

}  // namespace zk
