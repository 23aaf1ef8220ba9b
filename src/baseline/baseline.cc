#include "baseline/baseline.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

#include "text/utf8_append.h"

namespace zk {

namespace {

using Json = nlohmann::json;

constexpr char kFormatName[] = "zenkaro-baseline";

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool IsWordChar(char16_t c) {
  return c >= 0x80 || c == u'_' || (c >= u'0' && c <= u'9') ||
         (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// A "Rem" comment at s[i]: the word in any case, then a blank or the end.
bool IsRemAt(StrView s, size_t i) {
  if (s.size() - i < 3) return false;
  for (size_t k = 0; k < 3; ++k) {
    char16_t c = s[i + k];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
    if (c != u"REM"[k]) return false;
  }
  return s.size() - i == 3 || IsBlank(s[i + 3]);
}

// s[i] is an opening quote; returns the index after the closing one ("" in a
// literal is a quote of its text), or s.size() when none closes.
size_t LiteralEnd(StrView s, size_t i) {
  for (size_t k = i + 1; k < s.size(); ++k) {
    if (s[k] != u'"') continue;
    if (k + 1 < s.size() && s[k + 1] == u'"') {
      ++k;
      continue;
    }
    return k + 1;
  }
  return s.size();
}

// *out = the path in UTF-8 with "\" written as "/" (ASCII, so the same
// bytes whether the separators are changed before or after the encoding).
void SetPathKey(StrView path, std::string* out) {
  out->clear();
  AppendUtf8(path, out);
  for (char& c : *out) {
    if (c == '\\') c = '/';
  }
}

void SetUtf8(StrView s, std::string* out) {
  out->clear();
  AppendUtf8(s, out);
}

// BaselineCode(s) into *out (emptied first).
void SetBaselineCode(StrView s, Str* out_text) {
  // Written through a pointer into room for the whole line: the statement
  // is never longer (a space is kept only where blanks were dropped).
  Str& out = *out_text;
  out.resize(s.size());
  char16_t* const o = &out[0];
  size_t n = 0;
  bool blank_seen = false;
  bool statement_start = true;  // at the start or after a ":"
  bool cut = false;
  size_t i = 0;
  while (i < s.size()) {
    const char16_t c = s[i];
    if (IsBlank(c)) {
      blank_seen = true;
      ++i;
      continue;
    }
    if (c == u'\'' || (statement_start && IsRemAt(s, i))) {
      cut = true;
      break;
    }
    if (blank_seen && n > 0 && IsWordChar(o[n - 1]) && IsWordChar(c)) {
      o[n++] = u' ';
    }
    blank_seen = false;
    statement_start = c == u':';
    if (c == u'"') {
      const size_t end = LiteralEnd(s, i);
      for (; i < end; ++i) o[n++] = s[i];
      continue;
    }
    o[n++] = c;
    ++i;
  }
  // "x = 1: ' note" keeps "x=1", not "x=1:".
  while (cut && n > 0 && o[n - 1] == u':') --n;
  out.resize(n);
}

// Appends s as a JSON string, as the library writes it (what is not
// well-formed UTF-8 replaced).
void AppendJson(const std::string& s, std::string* out) {
  *out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Str BaselineCode(StrView s) {
  Str out;
  SetBaselineCode(s, &out);
  return out;
}

void FillKeyOf(StrView project, StrView file, int kind, StrView name,
               StrView source_text, StrView text, BaselineKey* key) {
  thread_local Str code;  // kept for its room
  SetPathKey(project, &key->project);
  SetPathKey(file, &key->file);
  key->kind = kind;
  SetUtf8(name, &key->name);
  SetBaselineCode(source_text, &code);
  SetUtf8(code, &key->code);
  key->text.clear();
  if (key->code.empty()) AppendUtf8(text, &key->text);
}

BaselineKey KeyOf(const BaselineFinding& f) {
  BaselineKey key;
  FillKeyOf(f.project, f.file, f.kind, f.name, f.source_text, f.text, &key);
  return key;
}

Baseline BaselineOf(const std::vector<BaselineFinding>& findings) {
  Baseline baseline;
  for (const BaselineFinding& f : findings) ++baseline[KeyOf(f)];
  return baseline;
}

BaselineMatcher::BaselineMatcher(const Baseline& baseline) {
  entries_.reserve(baseline.size());
  left_.reserve(baseline.size());
  for (auto it = baseline.begin(); it != baseline.end(); ++it) {
    entries_.push_back(it);
    left_.push_back(it->second);
  }
}

bool BaselineMatcher::Hold(const BaselineKey& key) {
  const auto at =
      std::lower_bound(entries_.begin(), entries_.end(), key,
                       [](Baseline::const_iterator e, const BaselineKey& k) {
                         return e->first < k;
                       });
  bool held = false;
  if (at != entries_.end() && (*at)->first == key) {
    int& left = left_[static_cast<size_t>(at - entries_.begin())];
    held = left > 0;
    if (held) --left;
  }
  ++(held ? held_count_ : new_count_);
  return held;
}

BaselineMatch BaselineMatcher::Finish(const BaselineScope& scope) const {
  BaselineMatch m;
  m.held_count = held_count_;
  m.new_count = new_count_;
  // The entries come in key order, so each goes in at the end of its map.
  for (size_t i = 0; i < entries_.size(); ++i) {
    const auto& [key, count] = *entries_[i];
    const int unused = left_[i];
    if (unused == 0 || OutOfScope(scope, i)) {
      m.kept.emplace_hint(m.kept.end(), key, count);
      continue;
    }
    m.fixed.emplace_hint(m.fixed.end(), key, unused);
    m.fixed_count += unused;
    if (count > unused) m.kept.emplace_hint(m.kept.end(), key, count - unused);
  }
  return m;
}

int BaselineMatcher::FixedCount(const BaselineScope& scope) const {
  int fixed = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (left_[i] != 0 && !OutOfScope(scope, i)) fixed += left_[i];
  }
  return fixed;
}

BaselineMatch MatchBaseline(const Baseline& baseline,
                            const std::vector<BaselineFinding>& findings,
                            const BaselineScope& scope) {
  BaselineMatcher matcher(baseline);
  std::vector<bool> held;
  held.reserve(findings.size());
  for (const BaselineFinding& f : findings) {
    held.push_back(matcher.Hold(KeyOf(f)));
  }
  BaselineMatch m = matcher.Finish(scope);
  m.held = std::move(held);
  return m;
}

std::string FormatBaseline(const Baseline& baseline) {
  std::string out = "{\n  \"format\": \"";
  out += kFormatName;
  out += "\",\n  \"version\": " + std::to_string(kBaselineVersion) +
         ",\n  \"entries\": [";
  // Each entry as the library's compact dump of the object would be.
  const char* separator = "\n    ";
  for (const auto& [key, count] : baseline) {
    out += separator;
    out += "{\"project\":";
    AppendJson(key.project, &out);
    out += ",\"file\":";
    AppendJson(key.file, &out);
    out += ",\"kind\":";
    out += std::to_string(key.kind);
    out += ",\"name\":";
    AppendJson(key.name, &out);
    if (!key.code.empty()) {
      out += ",\"code\":";
      AppendJson(key.code, &out);
    } else {
      out += ",\"text\":";
      AppendJson(key.text, &out);
    }
    out += ",\"count\":";
    out += std::to_string(count);
    out += '}';
    separator = ",\n    ";
  }
  out += "\n  ]\n}\n";
  return out;
}

namespace {

// Fills *error for a JSON syntax error at byte offset `byte` (1-based, as
// the parser counts).
void SyntaxError(std::string_view bytes, size_t byte, const char* what,
                 BaselineError* error) {
  error->code = BaselineError::Code::kNotJson;
  error->line = 1;
  error->column = 1;
  for (size_t i = 0; i + 1 < byte && i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ++error->line;
      error->column = 1;
    } else if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
      ++error->column;  // a column per character, not per byte
    }
  }
  // The parser's text reads "[json.exception...] parse error at line L,
  // column C: what went wrong"; only the last part is new to the reader.
  std::string_view text = what;
  size_t at = text.find("column ");
  if (at != std::string_view::npos) at = text.find(": ", at);
  error->detail =
      std::string(at == std::string_view::npos ? text : text.substr(at + 2));
}

bool ReadInt(const Json& value, long long lo, long long hi, int* out) {
  if (!value.is_number_integer()) return false;
  long long v;
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) return false;
    v = static_cast<long long>(u);
  } else {
    v = value.get<std::int64_t>();
  }
  if (v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

// The fields of an entry, in this order in Fields::value.
constexpr const char* kFields[] = {"project", "file", "kind", "name",
                                   "code",    "text", "count"};
enum Field { kProject, kFile, kKind, kName, kCode, kText, kCount, kFieldCount };

// An entry's values by field, null where the field is missing.
struct Fields {
  Json* value[kFieldCount] = {};
};

// Takes the text of a field into *out (moved out of the document, which is
// not read again); true when the field is missing (*out left as it is) or
// a text.
bool TakeText(Json* value, std::string* out) {
  if (value == nullptr) return true;
  if (!value->is_string()) return false;
  *out = std::move(value->get_ref<std::string&>());
  return true;
}

// Reads one entry; returns an English reason when it is malformed. The
// reasons come in the order of the checks: an unknown field (the first in
// the document's order of fields), then field by field.
std::string ReadEntry(Json& entry, BaselineKey* key, int* count) {
  if (!entry.is_object()) return "not an object";
  Fields f;
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    int k = 0;
    while (k < kFieldCount && it.key() != kFields[k]) ++k;
    if (k == kFieldCount) return "unknown field \"" + it.key() + "\"";
    f.value[k] = &it.value();
  }
  Json** v = f.value;
  if (!TakeText(v[kProject], &key->project)) {
    return "\"project\" must be a text";
  }
  if (v[kFile] == nullptr || !TakeText(v[kFile], &key->file) ||
      key->file.empty()) {
    return "\"file\" must be a path";
  }
  if (v[kKind] == nullptr || !ReadInt(*v[kKind], 0, INT_MAX, &key->kind)) {
    return "\"kind\" must be a number of a check";
  }
  if (!TakeText(v[kName], &key->name)) return "\"name\" must be a text";
  const bool has_code = v[kCode] != nullptr;
  if (has_code == (v[kText] != nullptr)) {
    return "needs either \"code\" or \"text\"";
  }
  if (!TakeText(v[kCode], &key->code) || (has_code && key->code.empty())) {
    return "\"code\" must be a statement";
  }
  if (!TakeText(v[kText], &key->text)) return "\"text\" must be a text";
  if (v[kCount] == nullptr || !ReadInt(*v[kCount], 1, INT_MAX, count)) {
    return "\"count\" must be a number from 1";
  }
  return std::string();
}

bool ReadEntries(Json& entries, Baseline* baseline, BaselineError* error) {
  int number = 0;
  for (Json& entry : entries) {
    ++number;
    BaselineKey key;
    int count = 0;
    std::string fault = ReadEntry(entry, &key, &count);
    if (!fault.empty()) {
      error->code = BaselineError::Code::kBadEntry;
      error->entry = number;
      error->detail = fault;
      return false;
    }
    // The file holds its entries in key order: each goes in at the end.
    Baseline::iterator it;
    if (baseline->empty() || std::prev(baseline->end())->first < key) {
      it = baseline->emplace_hint(baseline->end(), std::move(key), 0);
    } else {
      it = baseline->try_emplace(std::move(key), 0).first;
    }
    int& held = it->second;
    held = held > INT_MAX - count ? INT_MAX : held + count;
  }
  return true;
}

bool NotBaseline(const char* detail, BaselineError* error) {
  error->code = BaselineError::Code::kNotBaseline;
  error->detail = detail;
  return false;
}

bool ReadDocument(Json& doc, Baseline* baseline, BaselineError* error) {
  if (!doc.is_object() || !doc.contains("format") ||
      doc["format"] != kFormatName) {
    return NotBaseline("no \"format\": \"zenkaro-baseline\"", error);
  }
  int version = 0;
  if (!doc.contains("version") ||
      !ReadInt(doc["version"], INT_MIN, INT_MAX, &version)) {
    return NotBaseline("no \"version\" number", error);
  }
  if (version != kBaselineVersion) {
    error->code = BaselineError::Code::kOtherVersion;
    error->version = version;
    return false;
  }
  for (const auto& [field, value] : doc.items()) {
    if (field != "format" && field != "version" && field != "entries") {
      error->code = BaselineError::Code::kNotBaseline;
      error->detail = "unknown field \"" + field + "\"";
      return false;
    }
  }
  if (!doc.contains("entries") || !doc["entries"].is_array()) {
    return NotBaseline("no \"entries\" list", error);
  }
  return ReadEntries(doc["entries"], baseline, error);
}

}  // namespace

bool ParseBaseline(std::string_view bytes, Baseline* baseline,
                   BaselineError* error) {
  baseline->clear();
  *error = BaselineError();
  Json doc;
  try {
    doc = Json::parse(bytes.begin(), bytes.end());
  } catch (const Json::parse_error& e) {
    SyntaxError(bytes, e.byte, e.what(), error);
    return false;
  }
  if (ReadDocument(doc, baseline, error)) return true;
  baseline->clear();
  return false;
}

std::string DescribeBaselineError(const BaselineError& error) {
  using Code = BaselineError::Code;
  switch (error.code) {
    case Code::kNone:
      return "no error";
    case Code::kNotJson:
      return "not a JSON text (line " + std::to_string(error.line) +
             ", column " + std::to_string(error.column) + ": " + error.detail +
             ")";
    case Code::kNotBaseline:
      return "not a Zenkaro baseline (" + error.detail + ")";
    case Code::kOtherVersion:
      return "a baseline of format version " + std::to_string(error.version) +
             "; this program reads version " + std::to_string(kBaselineVersion);
    case Code::kBadEntry:
      return "entry " + std::to_string(error.entry) + ": " + error.detail;
  }
  return "unknown error";
}

}  // namespace zk
