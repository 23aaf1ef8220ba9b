// The machine formats and the Linux program's argument reading, from the
// records a run hands its listener.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "cli/cli_options.h"
#include "diag/diagnostics.h"
#include "model/message_table.h"
#include "platform/platform.h"

namespace zk {
namespace {

// A complete finding with paths in the internal backslash form. Tests change just the fields they
// are about, so a new default here also changes the exact texts they expect.
FindingRecord Warning(int kind, const char16_t* member, int line) {
  FindingRecord r;
  r.project = u"\\w\\p\\App.vbp";
  r.project_folder = u"\\w\\p\\";
  r.member = member;
  r.kind = kind;
  r.line = line;
  r.physical_line = line;
  r.procedure = u"Main";
  r.source_text = u"x = Trim(a)";
  r.word = u"Trim";
  r.label = u"$付き関数";
  r.detail = u"String型関数 Trim$ の利用を検討してください.";
  return r;
}

DiagOptions Options() {
  DiagOptions o;
  // Maps "\w\p\a.bas" to "/w/p/a.bas" and then cuts the base folder, giving "p/a.bas" marked as
  // relative. A path outside "/w/", such as "/abs/c.bas", keeps its full form, which lets the
  // tests reach both kinds of SARIF location.
  o.locate = [](const Str& internal) {
    DiagLocation where;
    where.path = ToUtf8(internal);
    for (char& c : where.path) c = c == '\\' ? '/' : c;
    const std::string base = "/w/";
    if (where.path.compare(0, base.size(), base) == 0) {
      where.path = where.path.substr(base.size());
      where.relative = true;
    }
    return where;
  };
  o.version = "0.7";
  // Names the same folder that locate cuts off; the two must stay in step for the relative paths
  // to resolve against SRCROOT.
  o.base_uri = "file:///w/";
  return o;
}

TEST(FilePathOf, MemberAgainstTheProjectFolder) {
  // A relative member is joined to the project folder and its "." and ".." steps are resolved, so
  // "..\shared\c.bas" under "\w\p\" gives "\w\shared\c.bas". A member that starts with a backslash
  // ignores the project folder.
  static const struct {
    const char16_t* member;
    const char16_t* expected;
  } cases[] = {
      {u"a.bas", u"\\w\\p\\a.bas"},
      {u"sub\\..\\b.bas", u"\\w\\p\\b.bas"},
      {u"..\\shared\\c.bas", u"\\w\\shared\\c.bas"},
      {u".\\d.frm", u"\\w\\p\\d.frm"},
      {u"\\abs\\e.cls", u"\\abs\\e.cls"},
      {u"", u"\\w\\p\\App.vbp"},  // no member: the project file
  };
  for (const auto& c : cases) {
    FindingRecord r = Warning(kStringFunction, c.member, 3);
    EXPECT_EQ(ToUtf8(FilePathOf(r)), ToUtf8(c.expected)) << ToUtf8(c.member);
  }
}

TEST(Diagnostics, GnuLines) {
  std::vector<FindingRecord> records = {
      Warning(kStringFunction, u"a.bas", 12),
      Warning(kOptionExplicit, u"b.bas", 0),
  };
  records[1].physical_line = 0;
  records[1].label = u"Option宣言";
  records[1].detail = u"Option Explicitが宣言されていないﾌｧｲﾙです.";
  FindingRecord failure;
  failure.type = FindingRecord::Type::kFailure;
  failure.project = u"\\w\\p\\App.vbp";
  failure.project_folder = u"\\w\\p\\";
  failure.member = u"c.bas";
  failure.physical_line = 7;
  failure.detail = u"ﾃｽﾄ\n2行目";
  // A failure has no kind letter; its message number takes that place in the brackets, as "[108]".
  failure.message = 108;
  records.push_back(failure);
  // A finding without a physical line loses the ":line" part altogether instead of showing 0. The
  // line break in the failure's detail becomes a space, so each record stays on one output line.
  EXPECT_EQ(FormatDiagnostics(DiagFormat::kGnu, records, Options()),
            "p/a.bas:12: warning: $付き関数: String型関数 Trim$ "
            "の利用を検討してください. [M]\n"
            "p/b.bas: warning: Option宣言: Option "
            "Explicitが宣言されていないﾌｧｲﾙです. [O]\n"
            "p/c.bas:7: error: the analysis broke off: ﾃｽﾄ 2行目 [108]\n");
}

TEST(Diagnostics, GithubEscapes) {
  // The comma and the colon separate the parts of a GitHub workflow command, so they are escaped
  // inside property values such as the file name. The message after the last "::" only needs "%",
  // CR and LF escaped.
  FindingRecord r = Warning(kUserWordMatch, u"a,b:c%.bas", 4);
  r.label = u"ﾕｰｻﾞｰ定義";
  r.detail = u"100% 確認\r\n次";
  EXPECT_EQ(FormatDiagnostics(DiagFormat::kGithub, {r}, Options()),
            "::warning file=p/a%2Cb%3Ac%25.bas,line=4,title=ﾕｰｻﾞｰ定義 [W]"
            "::100%25 確認%0D%0A次\n");
}

TEST(Diagnostics, SarifResultsRulesAndNotifications) {
  std::vector<FindingRecord> records = {Warning(kStringFunction, u"a.bas", 5)};
  // A message record is no finding: it must appear among the tool notifications and leave the
  // result list at one entry.
  FindingRecord message;
  message.type = FindingRecord::Type::kMessage;
  message.project = u"\\w\\p\\App.vbp";
  message.project_folder = u"\\w\\p\\";
  message.member = u"gone.bas";
  message.message = 107;
  records.push_back(message);
  const auto log = nlohmann::json::parse(
      FormatDiagnostics(DiagFormat::kSarif, records, Options()));
  EXPECT_EQ(log["version"], "2.1.0");
  const auto& run = log["runs"][0];
  // The whole rule table is written out, not just the rules that have results, so ruleIndex can be
  // a position in DiagRules().
  EXPECT_EQ(run["tool"]["driver"]["rules"].size(), DiagRules().size());
  EXPECT_EQ(run["originalUriBaseIds"]["SRCROOT"]["uri"], "file:///w/");
  ASSERT_EQ(run["results"].size(), 1u);
  const auto& result = run["results"][0];
  const int index = result["ruleIndex"];
  // Viewers may look a rule up by index or by id, so both must lead to the same entry.
  EXPECT_EQ(run["tool"]["driver"]["rules"][index]["id"], result["ruleId"]);
  EXPECT_EQ(result["ruleId"], "ZK05");
  const auto& location = result["locations"][0]["physicalLocation"];
  EXPECT_EQ(location["artifactLocation"]["uri"], "p/a.bas");
  EXPECT_EQ(location["artifactLocation"]["uriBaseId"], "SRCROOT");
  EXPECT_EQ(location["region"]["startLine"], 5);
  const auto& invocation = run["invocations"][0];
  // The source file that could not be opened makes the run count as unsuccessful, even though
  // another file gave a result.
  EXPECT_FALSE(invocation["executionSuccessful"].get<bool>());
  ASSERT_EQ(invocation["toolExecutionNotifications"].size(), 1u);
  EXPECT_EQ(invocation["toolExecutionNotifications"][0]["message"]["text"],
            "cannot open the source file");
}

// The rule ids are what code scanning tracks alerts by: they never change.
TEST(Diagnostics, StableRuleIds) {
  std::map<int, std::string> ids;
  for (const DiagRule& r : DiagRules()) ids[r.kind] = r.id;
  EXPECT_EQ(ids[kOptionExplicit], "ZK00");
  EXPECT_EQ(ids[kUnusedLocal], "ZK03");
  EXPECT_EQ(ids[kUnusedProcedure], "ZK12");
  EXPECT_EQ(ids[kModuleVariable], "ZK16");
  // The map counts distinct kinds, so adding or dropping a rule fails here. A kind missing above
  // would be entered by operator[] with an empty id, but its own check has then already failed.
  EXPECT_EQ(ids.size(), 14u);
}

// Keeps the order of the results, so as long as each record has a rule, entry k belongs to record
// k.
std::vector<std::string> Fingerprints(const std::vector<FindingRecord>& rs) {
  const auto log = nlohmann::json::parse(
      FormatDiagnostics(DiagFormat::kSarif, rs, Options()));
  std::vector<std::string> out;
  for (const auto& r : log["runs"][0]["results"]) {
    out.push_back(r["partialFingerprints"]["zenkaroFinding/v1"]);
  }
  return out;
}

// Lines inserted above move a finding but keep its fingerprint; two equal
// findings in one file keep theirs apart by their order.
TEST(Diagnostics, FingerprintsSurviveInsertedLines) {
  // The two records differ only in their line, which is not part of the fingerprint; without a
  // counter for repeats they would get the same one.
  std::vector<FindingRecord> before = {Warning(kStringFunction, u"a.bas", 5),
                                       Warning(kStringFunction, u"a.bas", 9)};
  std::vector<FindingRecord> after = before;
  after[0].line = after[0].physical_line = 25;
  after[1].line = after[1].physical_line = 29;
  const auto a = Fingerprints(before);
  EXPECT_EQ(a, Fingerprints(after));
  EXPECT_NE(a[0], a[1]);
  std::vector<FindingRecord> other = before;
  // The path is part of what is hashed, so the same finding in another file counts as a different
  // one.
  other[0].member = u"b.bas";
  EXPECT_NE(Fingerprints(other)[0], a[0]);
}

// ---- the findings' lines against the plain rules ----------------------
//
// The writer puts a finding's text together piece by piece; these are the
// rules it stands for, written the plain way (each text converted on its
// own, the SARIF result as a JSON value of the library).

using OrderedJson = nlohmann::ordered_json;

std::string PlainUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned char because a negative value would be invalid for isalnum and would index
  // kHex out of range. Byte 0xFF has the halves 15 and 15 and becomes "%FF". The slash is kept so
  // the path still has its folders.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
        c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// With property set, ":" and "," are escaped as well. Each character is looked at once, so the "%"
// of an inserted "%0A" is not escaped again.
std::string PlainEscape(const std::string& s, bool property) {
  std::string out;
  for (char c : s) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else if (property && c == ':') {
      out += "%3A";
    } else if (property && c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

uint64_t PlainFnv(const std::string& bytes) {
  uint64_t h = 1469598103934665603ULL;
  // The unsigned type keeps bytes above 0x7F from being sign-extended, which would change the
  // upper bits of the hash. The product wraps modulo 2^64. The constants and the order of the two
  // steps must match the writer's, since the fingerprints are compared as text.
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

Str PlainTrimmed(const Str& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
  return s.substr(b, e - b);
}

// Writes one finding at a time in each format. Sarif keeps state between calls, so one object
// serves one report and must be given the records in report order.
struct PlainWriter {
  DiagOptions options = Options();
  // How often each hashed key has occurred so far; it numbers equal findings 0, 1, 2 and so on.
  std::map<uint64_t, int> seen;
  int results = 0;

  std::string Gnu(const FindingRecord& r, const DiagLocation& where) {
    std::string s = where.path;
    if (r.physical_line > 0) s += ":" + std::to_string(r.physical_line);
    std::string text = ToUtf8(r.label) + ": " + ToUtf8(r.detail) + " [" +
                       KindLetter(r.kind) + "]";
    // Done after the parts are joined, so breaks in the label are covered as well as those in the
    // detail. CR LF becomes two spaces.
    for (char& c : text) c = (c == '\n' || c == '\r') ? ' ' : c;
    return s + ": warning: " + text + "\n";
  }
  std::string Github(const FindingRecord& r, const DiagLocation& where) {
    std::string s = "::warning file=" + PlainEscape(where.path, true);
    if (r.physical_line > 0) s += ",line=" + std::to_string(r.physical_line);
    // Label and kind letter are escaped together as a property value; the detail below is message
    // text and keeps its colons and commas.
    s += ",title=" +
         PlainEscape(ToUtf8(r.label) + " [" + KindLetter(r.kind) + "]", true);
    return s + "::" + PlainEscape(ToUtf8(r.detail), false) + "\n";
  }
  std::string Sarif(const FindingRecord& r, const DiagLocation& where) {
    int index = -1;
    for (size_t i = 0; i < DiagRules().size(); ++i) {
      if (DiagRules()[i].kind == r.kind) index = static_cast<int>(i);
    }
    // Returns before either counter is touched, so a kind without a rule affects neither the
    // numbering of repeats nor the commas between results.
    if (index < 0) return std::string();
    // The key holds what identifies a finding apart from its position: neither line number is in
    // it, so inserted lines do not change it. The source text is trimmed, so a new indentation
    // does not either.
    std::string key = std::to_string(r.kind);
    for (const std::string& part :
         {where.path, ToUtf8(r.procedure), ToUtf8(r.word),
          ToUtf8(PlainTrimmed(r.source_text)), ToUtf8(r.detail)}) {
      // The zero character keeps neighbouring parts apart: without it "ab" with "c" and "a" with
      // "bc" would give one key. It is added as a char because a string literal "\0" would append
      // nothing.
      key += '\0';
      key += part;
    }
    // The count before the increment is used, 0 for the first occurrence. It is hashed together
    // with the key below, which gives a repeated finding a fingerprint of its own.
    const int occurrence = seen[PlainFnv(key)]++;
    // Sixteen hex digits, padded with leading zeros, and the terminating zero.
    char fingerprint[17];
    std::snprintf(fingerprint, sizeof fingerprint, "%016llx",
                  static_cast<unsigned long long>(
                      PlainFnv(key + '\0' + std::to_string(occurrence))));
    OrderedJson a;
    if (where.relative) {
      a["uri"] = PlainUri(where.path);
      a["uriBaseId"] = "SRCROOT";
    } else {
      a["uri"] = "file://" + PlainUri(where.path);
    }
    OrderedJson physical;
    physical["artifactLocation"] = a;
    if (r.physical_line > 0) {
      physical["region"] = OrderedJson{{"startLine", r.physical_line}};
    }
    // The ordered JSON type writes the members in the order they were assigned. The report is
    // compared as text, so these assignments must stay in the writer's order.
    OrderedJson result;
    result["ruleId"] = DiagRules()[index].id;
    result["ruleIndex"] = index;
    result["level"] = "warning";
    result["message"] = {{"text", ToUtf8(r.label) + ": " + ToUtf8(r.detail)}};
    result["locations"] =
        OrderedJson::array({{{"physicalLocation", physical}}});
    result["partialFingerprints"] = {{"zenkaroFinding/v1", fingerprint}};
    OrderedJson props;
    props["label"] = ToUtf8(r.label);
    // Here 0 is a value to report and only a negative line is left out, unlike physical_line,
    // where 0 already means no line.
    if (r.line >= 0) props["reportedLine"] = r.line;
    if (!r.procedure.empty()) props["procedure"] = ToUtf8(r.procedure);
    result["properties"] = props;
    if (r.baseline_state != FindingRecord::BaselineState::kNone) {
      result["baselineState"] =
          r.baseline_state == FindingRecord::BaselineState::kNew ? "new"
                                                                 : "unchanged";
    }
    // The separator goes in front, so the first result has no comma before it. The indent of -1
    // puts each result on one line, and the replace handler turns bytes that are not UTF-8 into
    // U+FFFD where dump would otherwise throw.
    return (results++ == 0 ? "\n    " : ",\n    ") +
           result.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
  }
};

// Random findings (texts with quotes, controls, line breaks, broken
// surrogates; files whose shown path is not UTF-8) in all three formats.
TEST(Diagnostics, FindingsAsThePlainRulesWriteThem) {
  std::mt19937 rng(1220);
  static const char16_t* const kTexts[] = {
      u"",      u"Main",     u" \tx = \"a\\b\"\t ", u"100% 確認\r\n次",
      u"a,b:c", u"\x01\x1f", u"\xD800 lone",        u"\xD83D\xDE00",
      u"ﾃｽﾄ",   u"'"};
  static const char16_t* const kMembers[] = {u"a.bas", u"sub\\b.frm",
                                             u"..\\x~y.cls", u"\\abs\\c.bas"};
  static const int kKinds[] = {0, 3, 5, 8, 10, 12, 13, 16};
  // Takes the table by reference so that it stays an array; as a pointer, sizeof would no longer
  // give the number of entries.
  const auto pick = [&](const auto& table) {
    return table[rng() % (sizeof table / sizeof table[0])];
  };
  DiagOptions options = Options();
  const auto plain_locate = options.locate;
  // A "~" in a member stands for a byte that is not UTF-8 in its path.
  options.locate = [plain_locate](const Str& internal) {
    DiagLocation where = plain_locate(internal);
    // The byte 0xFF cannot occur in UTF-8. It has to come out as "%FF" in the SARIF address, while
    // the GNU line carries it unchanged.
    for (char& c : where.path) c = c == '~' ? '\xff' : c;
    return where;
  };
  for (int round = 0; round < 40; ++round) {
    std::vector<FindingRecord> records;
    for (int i = 0; i < 60; ++i) {
      FindingRecord r = Warning(pick(kKinds), pick(kMembers), 0);
      // Puts members of the same name into a second project folder, so that findings also differ
      // by path alone.
      if (rng() % 3 == 0) r.project_folder = u"\\w\\q\\";
      // Gives -1 to 2, which covers the left-out line, the reported 0 and ordinary lines.
      r.line = static_cast<int>(rng() % 4) - 1;
      r.physical_line = rng() % 3 == 0 ? 0 : static_cast<int>(rng() % 900);
      r.procedure = pick(kTexts);
      r.word = pick(kTexts);
      r.source_text = pick(kTexts);
      r.label = pick(kTexts);
      r.detail = pick(kTexts);
      r.baseline_state = static_cast<FindingRecord::BaselineState>(rng() % 3);
      records.push_back(r);
      // An exact repeat, line included, makes the occurrence count decide the fingerprint.
      if (rng() % 4 == 0) records.push_back(r);  // the same again
    }
    // New in each round, because every report starts counting repeats and results from zero.
    PlainWriter plain;
    std::string gnu, github, sarif;
    for (const FindingRecord& r : records) {
      const DiagLocation where = options.locate(FilePathOf(r));
      gnu += plain.Gnu(r, where);
      github += plain.Github(r, where);
      sarif += plain.Sarif(r, where);
    }
    EXPECT_EQ(FormatDiagnostics(DiagFormat::kGnu, records, options), gnu);
    EXPECT_EQ(FormatDiagnostics(DiagFormat::kGithub, records, options), github);
    // A report without findings supplies the text around the results, so the plain writer needs to
    // produce only the results themselves.
    const std::string empty =
        FormatDiagnostics(DiagFormat::kSarif, {}, options);
    // Points at the line break before the bracket that closes the result list. Each result starts
    // with its own line break, so the results can be inserted exactly here.
    const size_t tail = empty.find("\n  ],\n  \"invocations\"");
    // Must stop the test, since substr with npos as its start would throw.
    ASSERT_NE(tail, std::string::npos);
    EXPECT_EQ(FormatDiagnostics(DiagFormat::kSarif, records, options),
              empty.substr(0, tail) + sarif + empty.substr(tail));
  }
}

TEST(KindLetter, OptionLetters) {
  EXPECT_EQ(KindLetter(kOptionExplicit), "O");
  EXPECT_EQ(KindLetter(kMissingOnError), "E");
  EXPECT_EQ(KindLetter(kUnusedProcedure), "N");
  EXPECT_EQ(KindLetter(kModuleVariable), "G");
}

TEST(ParseCliArguments, Cases) {
  // The probe answers from this map alone, so the cases do not depend on files of the machine that
  // runs them.
  const std::map<std::string, PathKind> disk = {
      {"log", PathKind::kFolder},
      {"App.vbp", PathKind::kFile},
      {"/O1", PathKind::kFile},  // a file that looks like a word is a path
      {"notes.txt", PathKind::kFile},
  };
  const PathProbe probe = [&](const std::string& p) {
    auto it = disk.find(p);
    return it == disk.end() ? PathKind::kNone : it->second;
  };
  // Each case gives the arguments, the expected error and the text it must quote. K1 needs a
  // folder as the next argument and must be the last word of its own: "/O1/K1" before a file
  // fails, and so does "/K1/O1" before a folder. After "--" an argument with a dash is read as a
  // path.
  static const struct {
    std::vector<std::string> args;
    int error;  // 0: accepted
    const char* value;
  } cases[] = {
      {{"/O1/P0/~CSV", "App.vbp"}, 0, ""},
      {{"/K1", "log", "App.vbp"}, 0, ""},
      {{"/O1/K1", "App.vbp"}, kTextFixedLogNeedsFolder, "/K1"},
      {{"/K1/O1", "log", "App.vbp"}, kTextFixedLogNeedsFolder, "/K1"},
      {{"/O1//P1", "App.vbp"}, kTextInvalidWord, "/O1//P1"},
      {{"/o1", "App.vbp"}, 0, ""},
      {{"/~csv", "App.vbp"}, kTextInvalidWord, "/~csv"},
      // An existing file named like a word is a path (and no project).
      {{"/O1"}, kTextNotAProject, "/O1"},
      {{"--jobs", "2", "App.vbp"}, 0, ""},
      {{"--jobs=x", "App.vbp"}, kTextBadJobs, "x"},
      {{"-j"}, kTextMissingValue, "-j"},
      {{"--codepage=1252", "App.vbp"}, 0, ""},
      {{"--codepage", "936", "App.vbp"}, 0, ""},
      {{"--codepage=65001", "App.vbp"}, kTextBadCodePage, "65001"},
      {{"--codepage=01252", "App.vbp"}, kTextBadCodePage, "01252"},
      {{"--codepage=cp1252", "App.vbp"}, kTextBadCodePage, "cp1252"},
      {{"--codepage"}, kTextMissingValue, "--codepage"},
      {{"--lang=en", "App.vbp"}, 0, ""},
      {{"--lang", "ja", "App.vbp"}, 0, ""},
      {{"--lang=EN", "App.vbp"}, kTextBadLanguage, "EN"},
      {{"--lang=english", "App.vbp"}, kTextBadLanguage, "english"},
      {{"--lang=", "App.vbp"}, kTextBadLanguage, ""},
      {{"--lang"}, kTextMissingValue, "--lang"},
      {{"--format=gnu", "--output=x", "App.vbp"}, 0, ""},
      {{"--output=", "App.vbp"}, kTextMissingValue, "--output"},
      {{"--config"}, kTextMissingValue, "--config"},
      {{"--unknown"}, kTextUnknownOption, "--unknown"},
      {{"-"}, kTextProjectNotFound, "-"},
      {{"--", "-x.vbp"}, kTextProjectNotFound, "-x.vbp"},
      {{"notes.txt"}, kTextNotAProject, "notes.txt"},
      {{"/srv/App.vbp"}, kTextProjectNotFound, "/srv/App.vbp"},
  };
  for (const auto& c : cases) {
    // New objects for each case, so no option or error can carry over from the one before.
    CliOptions o;
    CliError e;
    const bool ok = ParseCliArguments(c.args, probe, &o, &e);
    std::string where;
    for (const std::string& a : c.args) where += a + " ";
    EXPECT_EQ(ok, c.error == 0) << where;
    // The error object is compared only after a refusal; nothing is expected of it when the
    // arguments are accepted.
    if (!ok) {
      EXPECT_EQ(e.text, c.error) << where;
      EXPECT_EQ(e.value, c.value) << where;
    }
  }
}

TEST(ParseCliArguments, WhatIsKept) {
  const PathProbe probe = [](const std::string& p) {
    if (p == "log") return PathKind::kFolder;
    return p == "a.vbp" || p == "b.vbg" ? PathKind::kFile : PathKind::kNone;
  };
  CliOptions o;
  CliError e;
  ASSERT_TRUE(ParseCliArguments(
      {"-q", "/L1/K1", "log", "a.vbp", "b.vbg", "--save-settings", "--jobs=4"},
      probe, &o, &e));
  EXPECT_TRUE(o.quiet);
  EXPECT_TRUE(o.save_settings);
  // Follows from the word L1 in "/L1/K1"; the argument is split into its words, which are kept
  // without their slashes.
  EXPECT_TRUE(o.function_list);
  EXPECT_EQ(o.jobs, 4);
  EXPECT_EQ(o.codepage, 932);
  EXPECT_EQ(o.words, (std::vector<std::string>{"L1", "K1"}));
  // K1 uses up the folder that follows it, which is why "log" is missing from the paths below.
  EXPECT_EQ(o.fixed_log_folder, "log");
  EXPECT_EQ(o.paths, (std::vector<std::string>{"a.vbp", "b.vbg"}));
  // Japanese is also the default, so the flag is what tells a chosen language from one that was
  // not given.
  EXPECT_FALSE(o.language_given);
  EXPECT_EQ(o.language, Language::kJapanese);
  ASSERT_TRUE(ParseCliArguments({"--codepage=874", "a.vbp"}, probe, &o, &e));
  EXPECT_EQ(o.codepage, 874);
  ASSERT_TRUE(ParseCliArguments({"--lang=en", "a.vbp"}, probe, &o, &e));
  EXPECT_TRUE(o.language_given);
  EXPECT_EQ(o.language, Language::kEnglish);
}

TEST(ParseCliArguments, EverySourceCodePageIsAcceptedAndNamed) {
  const PathProbe probe = [](const std::string&) { return PathKind::kFile; };
  // Ties three things together: a code page added to the list must be accepted by the parser and
  // named in the refusal text of both languages.
  for (int codepage : kSourceCodePages) {
    CliOptions o;
    CliError e;
    const std::string value = std::to_string(codepage);
    EXPECT_TRUE(
        ParseCliArguments({"--codepage=" + value, "a.vbp"}, probe, &o, &e))
        << codepage;
    EXPECT_EQ(o.codepage, codepage);
    for (Language lang : {Language::kJapanese, Language::kEnglish}) {
      EXPECT_NE(ToUtf8(LocalText(kTextBadCodePage, lang)).find(value),
                std::string::npos)
          << codepage;
    }
  }
}

TEST(LocalText, EveryCliTextInBothLanguages) {
  // Walks the ids as numbers, so the texts between the two ends must be numbered without gaps, and
  // an id beyond kTextBadLanguage is not covered until the bound is moved.
  for (int id = kTextUnknownOption; id <= kTextBadLanguage; ++id) {
    EXPECT_FALSE(LocalText(id, Language::kJapanese).empty()) << id;
    EXPECT_FALSE(LocalText(id, Language::kEnglish).empty()) << id;
  }
  // These are message numbers that records carry, such as 107 and 108 in the tests above; only
  // their English text is checked here.
  for (int id : {100, 101, 102, 103, 105, 107, 108, 109, 110}) {
    EXPECT_FALSE(LocalText(id, Language::kEnglish).empty()) << id;
  }
  // The inserted value looks like a placeholder itself and must come out unchanged, so the result
  // may not be searched for placeholders again.
  EXPECT_EQ(ToUtf8(LocalTextWith(kTextProjectNotFound, Language::kEnglish,
                                 u"%2.vbp")),
            "%2.vbp: project file not found");
}

}  // namespace
}  // namespace zk
