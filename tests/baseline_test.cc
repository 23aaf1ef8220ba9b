// The baseline: keys that survive moved and inserted lines, matching with
// counts, and the file's text both ways.
#include "baseline/baseline.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <vector>

namespace zk {
namespace {

// Turns UTF-16 text into a narrow string, so that gtest compares it and prints it readably when a
// check fails.
std::string U8(StrView s) { return ToUtf8(s); }

// Each pair gives a source line and the text that BaselineCode must make of it. Add a pair here
// for a new rule, and teach PlainBaselineCode the same rule, or the random comparison below will
// fail.
TEST(BaselineTest, CodeDropsLayoutAndComments) {
  static const struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"x = a + b", u"x=a+b"},
      {u"  x  =  a+b  ", u"x=a+b"},
      {u"x\t=\ta", u"x=a"},
      {u"Dim  a  As  Long", u"Dim a As Long"},
      {u"Call  Foo( a,  b )", u"Call Foo(a,b)"},
      {u"s = Left(t, 3) ' first three", u"s=Left(t,3)"},
      {u"s = Left(t, 3)'x", u"s=Left(t,3)"},
      // A quote inside a literal starts no comment; a literal keeps its
      // spaces and its doubled quotes.
      {u"s = \"it's  here\" & t", u"s=\"it's  here\"&t"},
      {u"s = \"say \"\"a  b\"\"\" ' c", u"s=\"say \"\"a  b\"\"\""},
      {u"s = \"a\" & \"'\" ' c", u"s=\"a\"&\"'\""},
      // An unclosed literal runs to the end, comment marks and all.
      {u"s = \"open ' x", u"s=\"open ' x"},
      {u"x = 1: Rem note", u"x=1"},
      {u"x = 1 : ' note", u"x=1"},
      {u"Rem  whole line", u""},
      {u"rem", u""},
      {u"x = Remove(a)", u"x=Remove(a)"},
      {u"Remark = 1", u"Remark=1"},
      {u"x = a: y = Rem", u"x=a:y=Rem"},
      // Japanese identifiers are word characters; full-width spaces are no
      // blanks of the language's layout.
      {u"Dim 名前 As String", u"Dim 名前 As String"},
      {u"x =\u3000y", u"x=\u3000y"},
      {u"s$ = Mid$(t, 1)", u"s$=Mid$(t,1)"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(BaselineCode(c.in)), U8(c.out)) << U8(c.in);
  }
}

// Builds a finding with a fixed project, so two findings made here differ only in the arguments
// passed. The paths take backslashes on purpose: KeyOf has to turn them into "/".
BaselineFinding F(const char16_t* file, int kind, const char16_t* name,
                  const char16_t* source, const char16_t* text = u"detail") {
  BaselineFinding f;
  f.project = u"sub\\App.vbp";
  f.file = file;
  f.kind = kind;
  f.name = name;
  f.source_text = source;
  f.text = text;
  return f;
}

// The statement of a line, written the plain way (a text that grows), for
// random lines of the pieces that matter: blanks, quotes, comments, "Rem",
// ":" and word characters.
Str PlainBaselineCode(StrView s) {
  // Only the space and the tab are layout. A full-width space (U+3000) is not, and falls under the
  // word characters below, so it is copied as it stands.
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  // Every code unit from 0x80 up counts as a word character, which keeps the blank between "Dim"
  // and a Japanese name without a table of letters.
  const auto word = [](char16_t c) {
    return c >= 0x80 || c == u'_' || (c >= u'0' && c <= u'9') ||
           (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
  };
  // True if a "Rem" comment starts at i, in any mix of case. The three letters must be followed by
  // a blank or the end of the line: "Rem" and "rem x" match, "Remark" does not. The caller decides
  // whether i is at the start of a statement.
  const auto rem_at = [&](size_t i) {
    // The subtraction is unsigned, so i must not lie beyond the end of s; the main loop calls this
    // only with i < s.size(). The test also keeps s[i + k] below within the text.
    if (s.size() - i < 3) return false;
    for (size_t k = 0; k < 3; ++k) {
      char16_t c = s[i + k];
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      if (c != u"REM"[k]) return false;
    }
    return s.size() - i == 3 || blank(s[i + 3]);
  };
  Str out;
  // blank_seen is a blank read but not yet written, statement_start allows a "Rem" here, and cut
  // records that a comment ended the line. A line begins a statement, hence the true.
  bool blank_seen = false, statement_start = true, cut = false;
  size_t i = 0;
  while (i < s.size()) {
    const char16_t c = s[i];
    if (blank(c)) {
      // The blank is only remembered, and statement_start stays as it was, so the "Rem" in "x = 1:
      // Rem note" is still found after the blanks.
      blank_seen = true;
      ++i;
      continue;
    }
    // An apostrophe starts a comment anywhere outside a literal, "Rem" only at the start of a
    // statement: in "x = a: y = Rem" the last word follows "=" and stays. Literals are consumed
    // whole further down, so an apostrophe inside one never gets here.
    if (c == u'\'' || (statement_start && rem_at(i))) {
      // With the comment gone, the colon that separated it has no statement after it. "x = 1 : '
      // note" has become "x=1:" at this point, and the loop at the end takes the colon off.
      // Without a comment a trailing colon stays.
      cut = true;
      break;
    }
    // A run of blanks becomes one space, and only where two words would otherwise join: "Dim  a"
    // gives "Dim a", "a  =  b" gives "a=b". Blanks at the start of the line vanish because out is
    // still empty.
    if (blank_seen && !out.empty() && word(out.back()) && word(c)) out += u' ';
    blank_seen = false;
    statement_start = c == u':';
    if (c == u'"') {
      // Stays the end of the line if no closing quote is found, so an unclosed literal takes
      // everything after it.
      size_t end = s.size();
      for (size_t k = i + 1; k < s.size(); ++k) {
        if (s[k] != u'"') continue;
        // A doubled quote is a quote within the literal: both are skipped and the search goes on.
        // Taking the first as the end would squeeze the blanks in the rest of the literal.
        if (k + 1 < s.size() && s[k + 1] == u'"') {
          ++k;
          continue;
        }
        end = k + 1;
        break;
      }
      // Copied in one piece, quotes included, so blanks inside the literal are kept.
      out.append(s.substr(i, end - i));
      i = end;
      continue;
    }
    out += c;
    ++i;
  }
  while (cut && !out.empty() && out.back() == u':') out.pop_back();
  return out;
}

TEST(BaselineTest, CodeOfRandomLinesAsThePlainRule) {
  // The fixed seed, with plain remainders instead of a library distribution, gives the same lines
  // on each run, so a failing line can be reproduced.
  std::mt19937 rng(314);
  static const char16_t* const kPieces[] = {
      u" ",     u"\t", u"  ", u"\"", u"\"\"", u"'", u":", u"Rem", u"rem ",
      u"REM\t", u"x",  u"1",  u"_",  u"=",    u"+", u"ﾃ", u"Dim", u"As"};
  for (int round = 0; round < 20000; ++round) {
    Str line;
    // From 0 to 11 pieces, so the empty line is tried too.
    const int n = static_cast<int>(rng() % 12);
    // 18 is the number of entries in kPieces and must change with the table: a larger number reads
    // past its end, a smaller one leaves pieces untried.
    for (int i = 0; i < n; ++i) line += kPieces[rng() % 18];
    ASSERT_EQ(U8(BaselineCode(line)), U8(PlainBaselineCode(line))) << U8(line);
  }
}

TEST(BaselineTest, KeyLeavesOutLinesAndNormalisesPaths) {
  BaselineKey k = KeyOf(F(u"mods\\Util.bas", 5, u"Main", u"s = Left(t, 3)"));
  EXPECT_EQ(k.project, "sub/App.vbp");
  EXPECT_EQ(k.file, "mods/Util.bas");
  EXPECT_EQ(k.kind, 5);
  EXPECT_EQ(k.name, "Main");
  EXPECT_EQ(k.code, "s=Left(t,3)");
  EXPECT_EQ(k.text, "");  // the source line decides, not the detail text
  // Without a source line (or with only a comment) the text is the key.
  BaselineKey t = KeyOf(F(u"A.bas", 7, u"Foo", u"", u"empty Foo"));
  EXPECT_EQ(t.code, "");
  EXPECT_EQ(t.text, "empty Foo");
  // The source "' x" reduces to an empty code, so the key falls back to the text and equals the
  // one made without a source line.
  EXPECT_EQ(KeyOf(F(u"A.bas", 7, u"Foo", u"' x", u"empty Foo")), t);
  // Case is kept: the project file's spelling is the member's name.
  EXPECT_FALSE(KeyOf(F(u"a.bas", 7, u"Foo", u"", u"empty Foo")) == t);
}

// The findings of one small module, before and after an edit.
struct EditCase {
  const char* what;
  // The findings that the baseline is made from.
  std::vector<BaselineFinding> before;
  // The findings of the later run, matched in this order. The order matters among identical ones,
  // where the earlier are held first.
  std::vector<BaselineFinding> after;
  std::vector<bool> held;  // per finding of `after`
  // Counts findings, not entries: two identical findings share one entry of count 2, and if one of
  // them goes, this is 1.
  int fixed;
};

TEST(BaselineTest, MatchingCases) {
  const BaselineFinding left = F(u"A.bas", 5, u"Main", u"s = Left(t, 3)");
  // Differs from `left` in blanks and a comment only; both reduce to "s=Left(t,3)" and so share a
  // key.
  const BaselineFinding left_spaced =
      F(u"A.bas", 5, u"Main", u"s  =  Left(t,3)   ' trimmed");
  const BaselineFinding trim = F(u"A.bas", 5, u"Main", u"s = Trim(t)");
  const BaselineFinding empty = F(u"A.bas", 7, u"Foo", u"", u"Foo is empty");
  const BaselineFinding other_file = F(u"B.bas", 5, u"Main", u"s = Left(t, 3)");
  const BaselineFinding other_proc = F(u"A.bas", 5, u"Go", u"s = Left(t, 3)");
  const std::vector<EditCase> runs = {
      // Lines inserted above: the same findings, other line numbers (which
      // the key never sees), so the same keys.
      {"lines inserted above",
       {left, trim, empty},
       {left, trim, empty},
       {true, true, true},
       0},
      // A procedure moved below another: the order of findings changes.
      {"procedure moved",
       {left, trim, empty},
       {empty, trim, left},
       {true, true, true},
       0},
      {"spacing and comment changed", {left}, {left_spaced}, {true}, 0},
      {"one more identical finding",
       {left, trim},
       {left, trim, left},
       {true, true, false},
       0},
      {"the same line in another file",
       {left},
       {left, other_file},
       {true, false},
       0},
      {"the same line in another procedure",
       {left},
       {left, other_proc},
       {true, false},
       0},
      {"one fixed", {left, trim, empty}, {left, empty}, {true, true}, 1},
      {"one of two identical fixed", {left, left}, {left}, {true}, 1},
      {"empty baseline", {}, {left}, {false}, 0},
      {"everything fixed", {left, empty}, {}, {}, 2},
  };
  for (const EditCase& r : runs) {
    const Baseline baseline = BaselineOf(r.before);
    // No filter is passed here, so whatever the later run did not find counts as fixed.
    const BaselineMatch m = MatchBaseline(baseline, r.after);
    EXPECT_EQ(m.held, r.held) << r.what;
    int held = 0;
    for (bool h : r.held) held += h;
    EXPECT_EQ(m.held_count, held) << r.what;
    EXPECT_EQ(m.new_count, static_cast<int>(r.after.size()) - held) << r.what;
    EXPECT_EQ(m.fixed_count, r.fixed) << r.what;
    // The kept entries plus the fixed ones make the baseline again, and the
    // kept ones hold exactly the findings that were held.
    Baseline sum = m.kept;
    // A key can be in both maps: with {left, left} before and {left} after, kept and fixed each
    // have it with count 1, and += brings back the 2. A key that is only in fixed starts from 0.
    for (const auto& [key, count] : m.fixed) sum[key] += count;
    EXPECT_EQ(sum, baseline) << r.what;
    const BaselineMatch again = MatchBaseline(m.kept, r.after);
    EXPECT_EQ(again.held, r.held) << r.what;
    EXPECT_EQ(again.fixed_count, 0) << r.what;
  }
}

// The third argument of MatchBaseline says which keys the run could have found. The three findings
// are one inside that scope, one outside by project and one outside by kind.
TEST(BaselineTest, EntriesOutsideTheRunAreNeverFixed) {
  BaselineFinding a = F(u"A.bas", 5, u"Main", u"s = Left(t, 3)");
  BaselineFinding b = a;
  b.project = u"Other.vbp";
  BaselineFinding c = F(u"A.bas", 7, u"Foo", u"", u"Foo is empty");
  const Baseline baseline = BaselineOf({a, b, c});
  // Only sub/App.vbp was checked, and only for kind 5: of the entries that
  // the run found nothing for, only those it could have found are fixed.
  const BaselineMatch m =
      MatchBaseline(baseline, {}, [](const BaselineKey& key) {
        return key.project == "sub/App.vbp" && key.kind == 5;
      });
  EXPECT_EQ(m.fixed_count, 1);
  ASSERT_EQ(m.fixed.size(), 1u);
  EXPECT_EQ(m.fixed.begin()->first, KeyOf(a));
  // Entries outside the scope stay in kept although nothing was found for them, so a run over one
  // project or with a check switched off does not lose them.
  Baseline expected_kept = BaselineOf({b, c});
  EXPECT_EQ(m.kept, expected_kept);
}

TEST(BaselineTest, FileIsSortedAndStable) {
  // Given out of order on purpose: file B before A, and kind 16 beside kind 5, which sorts first
  // only if kinds compare as numbers. The repeated finding must come out as one entry with count
  // 2.
  const std::vector<BaselineFinding> findings = {
      F(u"B.bas", 7, u"Foo", u"", u"関数 Foo は 中身がありません."),
      F(u"A.bas", 5, u"Main", u"s = \"\\\" & Left(t, 3)"),
      F(u"A.bas", 5, u"Main", u"s = \"\\\" & Left(t, 3)"),
      F(u"A.bas", 16, u"", u"", u"m_x"),
  };
  const std::string text = FormatBaseline(BaselineOf(findings));
  EXPECT_EQ(text,
            "{\n"
            "  \"format\": \"zenkaro-baseline\",\n"
            "  \"version\": 1,\n"
            "  \"entries\": [\n"
            "    {\"project\":\"sub/App.vbp\",\"file\":\"A.bas\",\"kind\":5,"
            "\"name\":\"Main\",\"code\":\"s=\\\"\\\\\\\"&Left(t,3)\","
            "\"count\":2},\n"
            "    {\"project\":\"sub/App.vbp\",\"file\":\"A.bas\",\"kind\":16,"
            "\"name\":\"\",\"text\":\"m_x\",\"count\":1},\n"
            "    {\"project\":\"sub/App.vbp\",\"file\":\"B.bas\",\"kind\":7,"
            "\"name\":\"Foo\",\"text\":\"関数 Foo は 中身がありません.\","
            "\"count\":1}\n"
            "  ]\n"
            "}\n");
  // Read back and written again: the same bytes, whatever the order of the
  // findings.
  Baseline read;
  BaselineError error;
  ASSERT_TRUE(ParseBaseline(text, &read, &error))
      << DescribeBaselineError(error);
  EXPECT_EQ(read, BaselineOf(findings));
  EXPECT_EQ(FormatBaseline(read), text);
  // The counts and the sorting must hide the order of the findings, so the file changes only when
  // the set of findings does.
  const std::vector<BaselineFinding> reversed(findings.rbegin(),
                                              findings.rend());
  EXPECT_EQ(FormatBaseline(BaselineOf(reversed)), text);
  EXPECT_EQ(FormatBaseline(Baseline()),
            "{\n  \"format\": \"zenkaro-baseline\",\n  \"version\": 1,\n"
            "  \"entries\": [\n  ]\n}\n");
}

// The file's entries against the plain rule they stand for (each entry a
// JSON value of the library, dumped), for keys with quotes, controls and
// bytes that are not UTF-8; and the key filled in again, after a longer
// one, as a key made new.
TEST(BaselineTest, EntriesAsTheLibraryWritesThemAndKeysFilledAgain) {
  using Json = nlohmann::ordered_json;
  std::mt19937 rng(99);
  static const char* const kTexts[] = {
      "",     "Main",  "a\"b\\c",    "\t\n\x01", "\xe9\x96\xa2\xe6\x95\xb0",
      "\xff", "x\xc3", "s=Left(t,3)"};
  // 8 is the number of entries in kTexts and has to follow the table.
  const auto pick = [&] { return kTexts[rng() % 8]; };
  for (int round = 0; round < 200; ++round) {
    Baseline baseline;
    for (int i = 0; i < 8; ++i) {
      BaselineKey key;
      key.project = pick();
      key.file = pick();
      key.kind = static_cast<int>(rng() % 20);
      key.name = pick();
      key.code = pick();
      // A key has a text only when its code is empty. The file writes just one of the two, so a
      // key with both would not be written in full.
      if (key.code.empty()) key.text = pick();
      baseline[key] = 1 + static_cast<int>(rng() % 3);
    }
    std::string plain =
        "{\n  \"format\": \"zenkaro-baseline\",\n  \"version\": 1,\n"
        "  \"entries\": [";
    // The first entry follows the bracket on a new line, each later one follows a comma, so no
    // comma is left after the last.
    const char* separator = "\n    ";
    for (const auto& [key, count] : baseline) {
      Json entry;
      entry["project"] = key.project;
      entry["file"] = key.file;
      entry["kind"] = key.kind;
      entry["name"] = key.name;
      if (!key.code.empty()) {
        entry["code"] = key.code;
      } else {
        entry["text"] = key.text;
      }
      entry["count"] = count;
      plain += separator;
      // -1 puts the entry on one line, and false leaves characters beyond ASCII as UTF-8. With
      // `replace`, bytes that are not UTF-8 become U+FFFD; the library's default would throw on
      // "\xff".
      plain += entry.dump(-1, ' ', false, Json::error_handler_t::replace);
      separator = ",\n    ";
    }
    plain += "\n  ]\n}\n";
    ASSERT_EQ(FormatBaseline(baseline), plain);
  }
  const BaselineFinding a =
      F(u"lib\\Long\\Path\\Module.bas", 5, u"LongProcedureName",
        u"s = Left(t, 3) ' note", u"detail");
  const BaselineFinding b = F(u"B.bas", 7, u"F", u"", u"empty F");
  // One key object is filled three times, going from the long finding to the short one and back,
  // so anything left from the earlier fill would show in the comparison with KeyOf.
  BaselineKey key;
  FillKeyOf(a.project, a.file, a.kind, a.name, a.source_text, a.text, &key);
  EXPECT_EQ(key, KeyOf(a));
  FillKeyOf(b.project, b.file, b.kind, b.name, b.source_text, b.text, &key);
  EXPECT_EQ(key, KeyOf(b));
  EXPECT_EQ(key.code, "");
  EXPECT_EQ(key.text, "empty F");
  FillKeyOf(a.project, a.file, a.kind, a.name, a.source_text, a.text, &key);
  EXPECT_EQ(key, KeyOf(a));
  // The fill before this one set the text to "empty F"; a finding that has code must clear it.
  EXPECT_EQ(key.text, "");
}

TEST(BaselineTest, ReadsHandWrittenFiles) {
  // Another layout, fields in another order, an entry repeated (as a merge
  // of two branches may leave it): the counts add up.
  const std::string text =
      "{\"entries\": [{\"count\": 2, \"kind\": 5, \"file\": \"A.bas\", "
      "\"code\": \"x=1\"},\n{\"file\": \"A.bas\", \"kind\": 5, \"code\": "
      "\"x=1\", \"count\": 1}], \"version\": 1, \"format\": "
      "\"zenkaro-baseline\"}";
  Baseline read;
  BaselineError error;
  ASSERT_TRUE(ParseBaseline(text, &read, &error))
      << DescribeBaselineError(error);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.begin()->first.file, "A.bas");
  // Neither entry has a "project" field, which is accepted and read as empty.
  EXPECT_EQ(read.begin()->first.project, "");
  // 2 from the first entry and 1 from the second, as both have the same key.
  EXPECT_EQ(read.begin()->second, 3);
}

TEST(BaselineTest, RejectsBrokenAndOtherFiles) {
  using Code = BaselineError::Code;
  // A valid file up to its list of entries; the cases below append entries and the closing "]}",
  // so the entry is the only thing wrong.
  const std::string head =
      "{\"format\": \"zenkaro-baseline\", \"version\": 1, \"entries\": [";
  static const struct {
    std::string text;
    Code code;
    // Only the beginning of the message, since what follows a position may be the JSON library's
    // wording. Lines, columns and entries count from 1: in the case ending in "} x" the x is the
    // 61st character, and a text that breaks off is reported one past its last character, as with
    // column 21.
    const char* description;
  } cases[] = {
      {"", Code::kNotJson, "not a JSON text (line 1, column 1: "},
      {"{\n  \"format\": \"zenkaro-baseline\",\n  \"version\": 1,\n  "
       "\"entries\": [\n    {\"file\":\"A.bas\",",
       Code::kNotJson, "not a JSON text (line 5, column 21: "},
      {"{\"format\": \"zenkaro-baseline\", \"version\": 1, \"entries\": []} x",
       Code::kNotJson, "not a JSON text (line 1, column 61: "},
      {"{\"format\": \"\xff\"}", Code::kNotJson, "not a JSON text"},
      {"[]", Code::kNotBaseline, "not a Zenkaro baseline (no \"format\""},
      {"{\"format\": \"other\", \"version\": 1}", Code::kNotBaseline,
       "not a Zenkaro baseline"},
      {"{\"format\": \"zenkaro-baseline\", \"version\": \"1\"}",
       Code::kNotBaseline, "not a Zenkaro baseline (no \"version\" number)"},
      {"{\"format\": \"zenkaro-baseline\", \"version\": 2, \"entries\": []}",
       Code::kOtherVersion,
       "a baseline of format version 2; this program reads version 1"},
      {"{\"format\": \"zenkaro-baseline\", \"version\": 0}",
       Code::kOtherVersion, "a baseline of format version 0"},
      {"{\"format\": \"zenkaro-baseline\", \"version\": 1}", Code::kNotBaseline,
       "not a Zenkaro baseline (no \"entries\" list)"},
      {"{\"format\": \"zenkaro-baseline\", \"version\": 1, \"entries\": [], "
       "\"x\": 1}",
       Code::kNotBaseline, "not a Zenkaro baseline (unknown field \"x\")"},
      {head + "1]}", Code::kBadEntry, "entry 1: not an object"},
      {head + "{\"file\":\"A\",\"kind\":1,\"code\":\"x\",\"count\":1}," +
           "{\"file\":\"A\",\"kind\":1,\"code\":\"x\",\"count\":0}]}",
       Code::kBadEntry, "entry 2: \"count\" must be a number from 1"},
      {head + "{\"file\":\"A\",\"kind\":1,\"code\":\"x\"}]}", Code::kBadEntry,
       "entry 1: \"count\""},
      {head + "{\"file\":\"A\",\"kind\":1,\"count\":1}]}", Code::kBadEntry,
       "entry 1: needs either \"code\" or \"text\""},
      {head + "{\"file\":\"A\",\"kind\":1,\"code\":\"x\",\"text\":\"y\"," +
           "\"count\":1}]}",
       Code::kBadEntry, "entry 1: needs either"},
      {head + "{\"file\":\"A\",\"kind\":1,\"code\":\"\",\"count\":1}]}",
       Code::kBadEntry, "entry 1: \"code\" must be a statement"},
      {head + "{\"file\":\"\",\"kind\":1,\"text\":\"\",\"count\":1}]}",
       Code::kBadEntry, "entry 1: \"file\" must be a path"},
      {head + "{\"file\":\"A\",\"kind\":-1,\"text\":\"\",\"count\":1}]}",
       Code::kBadEntry, "entry 1: \"kind\""},
      {head + "{\"file\":\"A\",\"kind\":1.5,\"text\":\"\",\"count\":1}]}",
       Code::kBadEntry, "entry 1: \"kind\""},
      {head + "{\"file\":\"A\",\"kind\":1,\"text\":\"\"," +
           "\"count\":99999999999999999999}]}",
       Code::kBadEntry, "entry 1: \"count\""},
      {head + "{\"file\":\"A\",\"kind\":1,\"text\":\"\",\"count\":1," +
           "\"line\":3}]}",
       Code::kBadEntry, "entry 1: unknown field \"line\""},
      {head + "{\"file\":\"A\",\"kind\":1,\"text\":7,\"count\":1}]}",
       Code::kBadEntry, "entry 1: \"text\" must be a text"},
  };
  for (const auto& c : cases) {
    // Starts with an entry in it, so a parser that fails without touching the result is caught by
    // the last check.
    Baseline read = {{BaselineKey(), 1}};  // left empty on failure
    BaselineError error;
    EXPECT_FALSE(ParseBaseline(c.text, &read, &error)) << c.text;
    EXPECT_EQ(error.code, c.code) << c.text;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(DescribeBaselineError(error).rfind(c.description, 0), 0u)
        << c.text << "\n"
        << DescribeBaselineError(error);
    EXPECT_TRUE(read.empty()) << c.text;
  }
}

}  // namespace
}  // namespace zk
