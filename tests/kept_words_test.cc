// The words that the first pass keeps of each member for the cross-reference
// pass of the module-level variables (KeptWords), and that pass worked from
// them (MarkKeptWords) against the rule as written on random members.
#include <algorithm>
#include <random>
#include <set>

#include "analysis/candidate_index.h"
#include "analysis/module_variable_uses.h"
#include "analysis/module_variables.h"
#include "analysis/text_scan.h"
#include "check_test_support.h"

namespace zk {
namespace {

std::vector<uint64_t> Sorted(std::vector<uint64_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Members of many words, few words, repeated words and the hash 0, one
// after the other in one KeptWords: each member's words come back once
// each, whatever the members before it held.
TEST(KeptWordsTest, EachMemberKeepsItsOwnWordsOnce) {
  std::mt19937_64 random(11);
  KeptWords kept;
  std::vector<std::vector<uint64_t>> expected;
  const size_t sizes[] = {0, 3, 5000, 2, 700, 1, 100000, 4, 0, 300};
  for (size_t size : sizes) {
    std::set<uint64_t> words;
    for (size_t k = 0; k < size; ++k) {
      // Few distinct values in small members, so that words repeat.
      const uint64_t w = size < 10 ? random() % 3 : random();
      kept.Add(w);
      kept.Add(w);
      words.insert(w);
    }
    expected.emplace_back(words.begin(), words.end());
    kept.EndMember();
  }
  ASSERT_TRUE(kept.keeping());
  ASSERT_EQ(kept.members(), expected.size());
  for (size_t m = 0; m < expected.size(); ++m) {
    std::vector<uint64_t> got;
    kept.ForEachWord(m, [&](uint64_t w) { got.push_back(w); });
    EXPECT_EQ(Sorted(got), expected[m]) << "member " << m;
  }
}

// Beyond the bound the words are given up for good: no member's words are
// kept any more, and no more are taken.
TEST(KeptWordsTest, GivesUpBeyondTheBound) {
  KeptWords kept;
  kept.AppendMember({1, 2, 3});
  std::vector<uint64_t> many(KeptWords::kMaxWords);
  for (size_t k = 0; k < many.size(); ++k) many[k] = k + 10;
  kept.AppendMember(many);  // three too many
  EXPECT_FALSE(kept.keeping());
  EXPECT_EQ(kept.members(), 0u);
  kept.AppendMember({4});
  EXPECT_EQ(kept.members(), 0u);

  KeptWords one;  // one member alone beyond its bound
  for (size_t k = 0; k < KeptWords::kMaxMemberWords; ++k) one.Add(k + 1);
  EXPECT_TRUE(one.keeping());
  one.Add(0);  // not in the set
  EXPECT_TRUE(one.keeping());
  one.Add(KeptWords::kMaxMemberWords + 1);
  EXPECT_FALSE(one.keeping());
}

// The rule as written: a line of member `source` uses an entry when it
// holds its name and the line with its literals masked, with a space at
// each end, holds it as a whole word; an entry of the own-file list only
// from another member.
void LiteralMarkAll(std::vector<ModuleVarCandidate>* unused,
                    std::vector<ModuleVarCandidate>* own_file, const Str& line,
                    const Str& source) {
  const Str spaced = u" " + MaskStringLiterals(line) + u" ";
  auto used = [&](const ModuleVarCandidate& entry) {
    return line.find(entry.name) != Str::npos &&
           ContainsWord(spaced, entry.name);
  };
  unused->erase(std::remove_if(unused->begin(), unused->end(), used),
                unused->end());
  own_file->erase(std::remove_if(own_file->begin(), own_file->end(),
                                 [&](const ModuleVarCandidate& entry) {
                                   return entry.file != source && used(entry);
                                 }),
                  own_file->end());
}

class KeptWordsPassTest : public CheckTest,
                          public ::testing::WithParamInterface<int> {
 protected:
  KeptWordsPassTest() {
    OnlySwitches({});
    state_.settings.module_variable_check = true;
  }
};

// Random members declare plain names and use them in random lines (marked
// lines and local declarations among them, which the first pass reads for
// no use); the first pass keeps their words, the cross-reference pass marks
// from them, in one step (MarkKeptWords) and in two (FindKeptWordUses,
// MarkKeptWordUses). The lists left equal those of the rule as written over
// every line of every member. Parameter 1 adds names the kept words cannot tell
// (no plain word, or ending in the placeholder's word), and parameter 2
// starts some names below "A" (a digit, "=", a quote, a tab), whose words the
// first pass does not keep, though it looks them up: while such a name is
// live the pass must read the members again, and does so here, to the
// same lists.
TEST_P(KeptWordsPassTest, EqualsTheRuleAsWritten) {
  const bool odd_names = GetParam() == 1;
  const bool low_names = GetParam() == 2;
  const std::vector<Str> low_starts = {u"1", u"=", u"\"", u"\t"};
  // Boundary characters, the quote, tabs, Japanese, "@" next to letters.
  const std::vector<Str>& pieces = WordTestPieces();
  // Plain names: no boundary character.
  const std::vector<Str> name_pieces = {u"a", u"b", u"ab", u"表", u"ｿ",
                                        u"_", u"1", u"\t", u"=",  u"\""};
  std::mt19937 random(20 + GetParam());
  auto text = [&](int max_pieces) {
    Str t;
    int n = 1 + static_cast<int>(random() % max_pieces);
    for (int i = 0; i < n; ++i) t += pieces[random() % pieces.size()];
    return t;
  };
  const Str files[] = {u"A.bas", u"B.bas", u"C.bas", u"D.bas"};
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<Str> names;
    for (int i = 0; i < 30; ++i) {
      Str name = low_names && i % 4 == 0
                     ? low_starts[random() % low_starts.size()]
                     : name_pieces[random() % 4];
      for (int k = i % 3; k >= 0; --k) {
        name += name_pieces[random() % name_pieces.size()];
      }
      names.push_back(name);
    }
    if (odd_names) {
      names.push_back(u"a.b");
      names.push_back(u"aZENKARO_DUMMY");
    }
    state_.session = CheckSession();
    state_.session.kept_words = std::make_shared<KeptWords>();
    std::vector<ModuleVarCandidate> unused, own_file;
    std::vector<std::pair<Str, Str>> lines;  // line, its member
    for (const Str& file : files) {
      {
        MemberScan member(*this, file);
        FileScan& s = member.s;
        for (int step = 0; step < 30; ++step) {
          if (random() % 4 != 0) {
            Str line = text(10);
            if (random() % 2 == 0)
              line += u" " + names[random() % names.size()];
            if (random() % 8 == 0) line = u"Dim " + line;
            s.line_marked = random() % 8 == 0;
            lines.emplace_back(line, file);
            MarkModuleVariableUses(s, line);
            continue;
          }
          s.line_marked = false;
          const Str& name = names[random() % names.size()];
          const int scope = random() % 2 ? kScopePrivate : kScopePublic;
          s.line_counter = step;
          s.current_line = u"Public " + name + u" As Long";
          TrackModuleVariable(s, name + u" As Long", scope);
          ModuleVarCandidate entry{name, file, step, s.current_line};
          unused.push_back(entry);
          if (scope != kScopePrivate) own_file.push_back(entry);
        }
      }
      state_.session.kept_words->EndMember();
    }
    CandidateIndex::Settle(state_.session);
    for (const auto& [line, file] : lines) {
      LiteralMarkAll(&unused, &own_file, line, file);
    }

    state_.session.second_pass = true;
    const bool can = CanMarkKeptWords(state_.session, 4);
    if (!can) {
      // Only for a live name that the words cannot tell.
      bool odd = false, low = false;
      for (const auto* list : {&state_.session.module_var_candidates,
                               &state_.session.public_var_candidates}) {
        for (const ModuleVarCandidate& c : *list) {
          odd = odd || !CandidateIndex::IsPlainWord(c.name) ||
                EndsWith(c.name, u"ZENKARO_DUMMY");
          low = low || (!c.name.view().empty() &&
                        CandidateIndex::StartsBelowKeptWords(c.name.view()[0]));
        }
      }
      EXPECT_TRUE(odd || (low_names && low)) << "trial " << trial;
      if (!low_names) continue;
      // The pass reads the members again.
      for (const Str& file : files) {
        MemberScan member(*this, file);
        for (const auto& [line, of] : lines) {
          if (of == file) MarkModuleVariableUses(member.s, line);
        }
      }
      CandidateIndex::Settle(state_.session);
      ASSERT_EQ(unused, state_.session.module_var_candidates)
          << "trial " << trial;
      ASSERT_EQ(own_file, state_.session.public_var_candidates)
          << "trial " << trial;
      continue;
    }
    // The same in two steps (FindKeptWordUses, MarkKeptWordUses), as
    // several threads do it: the members in a random order, their uses
    // split among one to three KeptWordUses, on a copy with its own index.
    CheckSession split = state_.session;
    split.candidate_index.reset();
    CandidateIndex& index = CandidateIndex::Of(split);
    std::vector<KeptWordUses> uses(1 + random() % 3);
    size_t order[] = {0, 1, 2, 3};
    std::shuffle(std::begin(order), std::end(order), random);
    for (size_t m : order) {
      FindKeptWordUses(index, *split.kept_words, m, index.FileId(files[m]),
                       &uses[random() % uses.size()]);
    }
    for (const KeptWordUses& u : uses) MarkKeptWordUses(index, u);
    CandidateIndex::Settle(split);

    for (size_t m = 0; m < 4; ++m) {
      state_.session.current_source_file = files[m];
      MarkKeptWords(state_.session, m);
    }
    CandidateIndex::Settle(state_.session);
    ASSERT_EQ(unused, state_.session.module_var_candidates)
        << "trial " << trial;
    ASSERT_EQ(own_file, state_.session.public_var_candidates)
        << "trial " << trial;
    ASSERT_EQ(unused, split.module_var_candidates) << "trial " << trial;
    ASSERT_EQ(own_file, split.public_var_candidates) << "trial " << trial;
  }
}

INSTANTIATE_TEST_SUITE_P(KeptWords, KeptWordsPassTest,
                         ::testing::Values(0, 1, 2));

// The words of a line as the rule reads them: the runs between boundary
// characters of the line with its literals masked that stand between a word
// prefix (" (#.-" or the start) and a word suffix (" ,;().$&#@!%" or the
// end), without those ending in the placeholder's word (the line holds no
// such word of its own here: those are the words that run into a literal)
// and, without low_starts, those starting below "A" (no name the kept words
// serve starts so), as their HashWord.
std::set<uint64_t> WordsAsWritten(const Str& line, bool low_starts) {
  const StrView boundary = u" (#.-,;)$&@!%";
  const StrView prefixes = u" (#.-";
  const StrView suffixes = u" ,;().$&#@!%";
  const Str masked = MaskStringLiterals(line);
  std::set<uint64_t> words;
  size_t begin = 0;
  while (begin < masked.size()) {
    if (boundary.find(masked[begin]) != StrView::npos) {
      ++begin;
      continue;
    }
    size_t end = begin;
    while (end < masked.size() && boundary.find(masked[end]) == StrView::npos) {
      ++end;
    }
    const Str word = masked.substr(begin, end - begin);
    const bool starts =
        begin == 0 || prefixes.find(masked[begin - 1]) != StrView::npos;
    const bool ends =
        end == masked.size() || suffixes.find(masked[end]) != StrView::npos;
    if (starts && ends && !EndsWith(word, u"ZENKARO_DUMMY") &&
        (low_starts || word[0] >= u'A')) {
      words.insert(CandidateIndex::HashWord(word));
    }
    begin = end;
  }
  return words;
}

// The words the first pass keeps of random lines of up to 80 characters
// (one member each) are those of the rule as written: the line's words
// found from its boundary bits, each hashed in place in the line. Parameter
// 1 reads the lines with a live name in the index (the walk that also looks
// the words up), 2 with a live name starting below "A" (the walk that also
// looks up the words it does not keep), 0 without; the lines that use the
// live name flag it as the rule as written does.
TEST_P(KeptWordsPassTest, LineWordsAreTheWordsAsWritten) {
  const std::vector<Str> pieces = {
      u"a", u"b",  u"abc",  u"abcde", u"表", u"\uFF20", u"\u2040",
      u"_", u"1",  u" ",    u"(",     u")",  u".",      u"-",
      u"#", u",",  u";",    u"$",     u"&",  u"@",      u"!",
      u"%", u"\"", u"\"\"", u"\t",    u"=",  u"+",      u"'"};
  std::mt19937 random(40 + GetParam());
  state_.session = CheckSession();
  state_.session.kept_words = std::make_shared<KeptWords>();
  MemberScan member(*this, u"A.bas");
  FileScan& s = member.s;
  if (GetParam() == 1) {
    s.current_line = u"Public zzz As Long";
    TrackModuleVariable(s, u"zzz As Long", kScopePublic);
  } else if (GetParam() == 2) {
    s.current_line = u"Public 1zz As Long";
    TrackModuleVariable(s, u"1zz As Long", kScopePublic);
    ASSERT_TRUE(CandidateIndex::Of(state_.session).HasLowStartNames());
  }
  CandidateIndex::Settle(state_.session);
  std::vector<ModuleVarCandidate> unused = state_.session.module_var_candidates;
  std::vector<ModuleVarCandidate> own_file =
      state_.session.public_var_candidates;
  std::vector<Str> lines;
  for (int round = 0; round < 3000; ++round) {
    Str line;
    const size_t target = random() % 80;
    while (line.size() < target) line += pieces[random() % pieces.size()];
    // The live name late, after lines looked up with it live.
    if (round > 2900 && random() % 10 == 0) {
      line += GetParam() == 2 ? u" 1zz" : u" zzz";
    }
    lines.push_back(line);
    MarkModuleVariableUses(s, line);
    LiteralMarkAll(&unused, &own_file, line, u"A.bas");
    state_.session.kept_words->EndMember();
  }
  // Whether the live name counts as used (the first pass's own lookup).
  CandidateIndex::Settle(state_.session);
  EXPECT_EQ(unused, state_.session.module_var_candidates);
  EXPECT_EQ(own_file, state_.session.public_var_candidates);
  const KeptWords& kept = *state_.session.kept_words;
  ASSERT_TRUE(kept.keeping());
  ASSERT_EQ(kept.members(), lines.size());
  for (size_t m = 0; m < lines.size(); ++m) {
    std::set<uint64_t> got;
    kept.ForEachWord(m, [&](uint64_t w) { got.insert(w); });
    // The walk without a live name keeps the words starting below "A"
    // (it mostly reads local declarations, which hold few of them).
    ASSERT_EQ(got, WordsAsWritten(lines[m], GetParam() == 0))
        << ToUtf8(lines[m]);
  }
}

}  // namespace
}  // namespace zk
