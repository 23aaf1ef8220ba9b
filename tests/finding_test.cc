/*
 * Checks the exact text OutputCheckError writes for a finding, both as list lines and as a single
 * CSV row. A test builds a Finding with Make, and Write sends it through a ResultFile on an
 * in-memory platform and reads the lines back as UTF-8. Form, language and path style come from
 * the shared state member, so a setting made by a test stays in force for its later writes until
 * it is changed again. Two tables pin labels and messages in Japanese and English; the other tests
 * cover wrapping of long source lines, absolute paths and a write that fails half way.
 */
#include "run/finding.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/fake_host.h"
#include "support/memory_platform.h"

namespace zk {
namespace {

using Lines = std::vector<std::string>;

// These 14 bytes count towards the width of an output line, so 66 single-byte source characters
// fill a line of 80.
const std::string kIndent = "            > ";  // 12 spaces + "> "

class FindingTest : public ::testing::Test {
 protected:
  // The lines OutputCheckError writes for f, as UTF-8.
  Lines Write(const Finding& f) {
    const Str path = u"C:\\out\\r.ERR";
    platform.AddFolder(u"C:\\out");
    {
      // The block ends the life of the ResultFile before the lines are read back. With kReplace a
      // test can call Write repeatedly on the same path and see just the latest finding.
      ResultFile out(platform.OpenTextWrite(path, WriteMode::kReplace), path);
      OutputCheckError(ctx, out, f);
      // An ASSERT would return without a value, which this function cannot do, so a failed Close
      // is recorded and the lines are still returned.
      EXPECT_TRUE(out.Close());
    }
    return platform.Utf8Lines(path);
  }

  // A line of -1 means no line number, and an empty source leaves out the source lines. What proc
  // and word hold depends on the kind: for kModuleVariable proc is the name of the variable, and
  // for kClipControlsOn word is the name of the object.
  Finding Make(int kind, const char* file, int line, const char* proc,
               const char* source, const char* word) {
    Finding f;
    f.kind = kind;
    // The finding only views its texts.
    f.source_file = Keep(file);
    f.line = line;
    f.procedure_name = Keep(proc);
    f.source_text = Keep(source);
    f.word = Keep(word);
    return f;
  }

  // The returned reference stays valid while more texts are added, because push_back on a deque
  // does not move its elements. A vector could reallocate and leave earlier findings viewing freed
  // memory.
  const Str& Keep(const char* text) {
    sources.push_back(FromUtf8(text));
    return sources.back();
  }

  std::deque<Str> sources;
  MemoryPlatform platform;
  // Members are built in declaration order. host takes state, and ctx takes platform, host and
  // state, so ctx has to stay last and state has to come before host.
  AppState state;
  FakeHost host{state};
  Context ctx{platform, host, state};
};

TEST_F(FindingTest, EmptyProcedureInBothForms) {
  Finding f = Make(kEmptyProcedure, "Module1.bas", 25, "DoIt", "", "");
  // The label has five characters of two ANSI bytes each, so two spaces bring it to 12 bytes
  // before the colon.
  EXPECT_EQ(Write(f), (Lines{"中身無関数  :関数 DoIt は 中身がありません.",
                             "             Module1.bas(25) 関数[ DoIt ]"}));
  state.csv_output = true;
  // The row has ten fields: label, message, file, line, the word for procedure or object, its
  // name, three that are empty here, and the source text. An empty source still keeps its place
  // after the last comma.
  EXPECT_EQ(Write(f),
            (Lines{"中身無関数,関数 DoIt は 中身がありません.,Module1.bas,25,"
                   "関数,DoIt,,,,"}));
}

TEST_F(FindingTest, ObjectFindingWithoutLine) {
  // Without a line number the list form drops the parentheses after the file name, while the CSV
  // row keeps an empty field so that the later columns do not shift.
  Finding f = Make(kClipControlsOn, "frmMain.frm", -1, "", "", "frmMain");
  EXPECT_EQ(Write(f),
            (Lines{"ClipControl :ﾌﾟﾛﾊﾟﾃｨ ClipControls にFalse設定が可能か検討"
                   "してください.",
                   "             frmMain.frm ｵﾌﾞｼﾞｪｸﾄ[ frmMain ]"}));
  state.csv_output = true;
  EXPECT_EQ(Write(f),
            (Lines{"ClipControl,ﾌﾟﾛﾊﾟﾃｨ ClipControls にFalse設定が可能か検討"
                   "してください.,frmMain.frm,,ｵﾌﾞｼﾞｪｸﾄ,frmMain,,,,"}));
}

TEST_F(FindingTest, ModuleVariableShowsNoProcedure) {
  // The word chooses the message. Lower-case "use" gives the unused one; "scope" below and "Use"
  // in the tables give the one about Public, so the comparison is case-sensitive.
  Finding use = Make(kModuleVariable, "m.bas", 3, "gCount", "", "use");
  EXPECT_EQ(Write(use),
            (Lines{"ﾓｼﾞｭｰﾙ変数  :ﾓｼﾞｭｰﾙﾚﾍﾞﾙ変数 gCount は未使用変数です.",
                   "             m.bas(3)"}));
  state.csv_output = true;
  Finding scope = Make(kModuleVariable, "m.bas", 4, "gName", "x", "scope");
  // The name of the variable appears in the message alone. The columns for the procedure stay
  // empty, which makes five empty fields between the line number and the source.
  EXPECT_EQ(Write(scope),
            (Lines{"ﾓｼﾞｭｰﾙ変数,ﾓｼﾞｭｰﾙﾚﾍﾞﾙ変数 gName はPublicですがPrivate使用"
                   "です.,m.bas,4,,,,,,x"}));
}

TEST_F(FindingTest, LabelsAndDetailsOfEveryKind) {
  // Procedure "P", word "W"; line 1 of the list form (label padded to 12
  // ANSI bytes).
  static const struct {
    int kind;
    // Kinds 3, 5 and 6 put the word into the message, kind 5 with a "$" added. Kind 10 uses it as
    // the whole message, and kinds 12 and 16 choose between two messages by it. In the other rows
    // "W" must not show up.
    const char* word;
    const char* line1;
  } cases[] = {
      {0, "W", "Option宣言  :Option Explicitが宣言されていないﾌｧｲﾙです."},
      {1, "W",
       "暗黙Public  :関数ｽｺｰﾌﾟ(Private/Public等)が明記されていません(Publicで"
       "す)."},
      {2, "W", "暗黙Variant :引数の型が明記されていません(Variantです)."},
      {3, "W", "未使用変数  :関数のﾛｰｶﾙ変数 W は未使用です."},
      {4, "W",
       "暗黙ByRef   :引数がByRef宣言です.ByVal(値渡し)が可能か検討してくださ"
       "い."},
      {5, "Mid", "$付き関数   :String型関数 Mid$ の利用を検討してください."},
      {6, "Text", "既定ﾌﾟﾛﾊﾟﾃｨ :既定ﾌﾟﾛﾊﾟﾃｨ Text の省略を検討してください."},
      {7, "W", "中身無関数  :関数 P は 中身がありません."},
      {9, "W",
       "Publicｽｺｰﾌﾟ :ﾌｫｰﾑ内にPublicがあります.ｽｺｰﾌﾟを検討してください."},
      {10, "禁止語です", "ﾕｰｻﾞｰ定義   :禁止語です"},
      {11, "W", "OnError処理 :関数 P は OnError処理がありません."},
      {12, "", "未使用関数  :関数 P は未使用ﾌﾟﾛｼｰｼﾞｬの可能性があります."},
      {12, "ｲﾍﾞﾝﾄ",
       "未使用ｲﾍﾞﾝﾄ :関数 P は未使用ｲﾍﾞﾝﾄﾌﾟﾛｼｰｼﾞｬの可能性があります."},
      {16, "Use",
       "ﾓｼﾞｭｰﾙ変数  :ﾓｼﾞｭｰﾙﾚﾍﾞﾙ変数 P はPublicですがPrivate使用です."},
      {13, "W", "UnDefined   :(OutputCheckError未定義)"},
      {14, "W", "UnDefined   :(OutputCheckError未定義)"},
      {-1, "W", "UnDefined   :(OutputCheckError未定義)"},
  };
  for (const auto& c : cases) {
    Lines lines = Write(Make(c.kind, "a.bas", 1, "P", "", c.word));
    // This has to stop the test, because both lines are indexed next. Two is the full count here
    // since the source text is empty.
    ASSERT_EQ(lines.size(), 2u) << c.kind;
    EXPECT_EQ(lines[0], c.line1) << c.kind << " " << c.word;
    // Every kind but 16 names the procedure; only kind 8 names an object.
    EXPECT_EQ(lines[1], c.kind == 16 ? "             a.bas(1)"
                                     : "             a.bas(1) 関数[ P ]")
        << c.kind;
  }
}

TEST_F(FindingTest, EnglishLabelsAndDetailsOfEveryKind) {
  state.language = Language::kEnglish;
  static const struct {
    int kind;
    // The word for kind 12 stays Japanese in English mode too: it is compared to choose the
    // message and is not printed. The text of kind 10 is printed untranslated.
    const char* word;
    const char* line1;
  } cases[] = {
      {0, "W", "OptExplicit :Option Explicit is not declared in this file."},
      {1, "W",
       "ImplPublic  :The procedure's scope (Private/Public...) is not written "
       "(it is Public)."},
      {2, "W",
       "ImplVariant :The argument's type is not written (it is Variant)."},
      {3, "W", "UnusedLocal :Local variable W is never used."},
      {4, "W",
       "ImplByRef   :The argument is ByRef. Consider ByVal (passing by "
       "value)."},
      {5, "Mid", "StringFunc$ :Consider using the String function Mid$."},
      {6, "Text",
       "DefaultProp :Consider leaving out the default property Text."},
      {7, "W", "EmptyProc   :Procedure P is empty."},
      {9, "W", "PublicScope :A Public member in a form. Consider its scope."},
      {10, "禁止語です", "UserWord    :禁止語です"},
      {11, "W", "NoOnError   :Procedure P has no On Error handling."},
      {12, "", "UnusedProc  :Procedure P may be unused."},
      {12, "ｲﾍﾞﾝﾄ",
       "UnusedEvent :Procedure P may be an unused event procedure."},
      {16, "use", "ModuleVar   :Module-level variable P is never used."},
      {16, "Use",
       "ModuleVar   :Module-level variable P is Public but used only in its "
       "own file."},
      {13, "W", "UnDefined   :(OutputCheckError: no text for this kind)"},
  };
  for (const auto& c : cases) {
    Lines lines = Write(Make(c.kind, "a.bas", 1, "P", "", c.word));
    ASSERT_EQ(lines.size(), 2u) << c.kind;
    EXPECT_EQ(lines[0], c.line1) << c.kind << " " << c.word;
    EXPECT_EQ(lines[1], c.kind == 16 ? "             a.bas(1)"
                                     : "             a.bas(1) Procedure[ P ]")
        << c.kind;
  }
}

TEST_F(FindingTest, EnglishWordsOfTheObjectTheCsvRowAndTheWrapMark) {
  state.language = Language::kEnglish;
  Finding object = Make(kClipControlsOn, "f.frm", -1, "", "", "frmMain");
  EXPECT_EQ(Write(object)[1], "             f.frm Object[ frmMain ]");
  // 67 characters are one too many: the same cut as "⇔", two bytes too.
  Lines lines =
      Write(Make(1, "a.bas", 2, "P", std::string(67, 'a').c_str(), ""));
  // Index 0 is the message and index 1 the location, so the parts of the source start at index 2.
  EXPECT_EQ(Lines(lines.begin() + 2, lines.end()),
            (Lines{kIndent + std::string(63, 'a') + "<>",
                   kIndent + std::string(4, 'a')}));
  state.csv_output = true;
  EXPECT_EQ(Write(object),
            (Lines{"ClipControl,Consider setting the ClipControls property to "
                   "False.,f.frm,,Object,frmMain,,,,"}));
  EXPECT_EQ(Write(Make(kEmptyProcedure, "m.bas", 25, "DoIt", "", "")),
            (Lines{"EmptyProc,Procedure DoIt is empty.,m.bas,25,Procedure,"
                   "DoIt,,,,"}));
}

TEST_F(FindingTest, SourceLineUpTo80BytesIsNotWrapped) {
  Lines lines =
      Write(Make(1, "a.bas", 2, "P", std::string(66, 'a').c_str(), ""));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], kIndent + std::string(66, 'a'));

  // One more character makes 81 bytes. The first part is then cut to a prefix of 77 bytes, 14 of
  // indent and 63 of source, and the two-byte mark brings it to 79.
  lines = Write(Make(1, "a.bas", 2, "P", std::string(67, 'a').c_str(), ""));
  EXPECT_EQ(Lines(lines.begin() + 2, lines.end()),
            (Lines{kIndent + std::string(63, 'a') + "⇔",
                   kIndent + std::string(4, 'a')}));
}

TEST_F(FindingTest, WrapsAfterTheLastSpaceInTheUpperHalf) {
  std::string word = "abcdefghi ";
  std::string source;
  // This gives 300 characters. A prefix has room for 63 of them and its last space is the 60th, so
  // four cuts use up 240 and the remaining 60 fit on a line without a mark.
  for (int i = 0; i < 30; ++i) source += word;
  std::string six;
  for (int i = 0; i < 6; ++i) six += word;
  Lines lines = Write(Make(1, "a.bas", 2, "P", source.c_str(), ""));
  // Each part ends with its space and "⇔"; 60 source characters a part.
  EXPECT_EQ(Lines(lines.begin() + 2, lines.end()),
            (Lines{kIndent + six + "⇔", kIndent + six + "⇔",
                   kIndent + six + "⇔", kIndent + six + "⇔", kIndent + six}));
}

TEST_F(FindingTest, CutBoundaryIsAboveHalfTheLongestPrefix) {
  // Line positions count from 1 and the source starts at position 15; the
  // longest prefix is 77 characters, so a space counts from position 39.
  std::string at38(80, 'x'), at39(80, 'x');
  // Index 23 is position 15 + 23 = 38, below the limit, so this space is ignored and the cut falls
  // after 63 characters. Index 24 is position 39 and is used.
  at38[23] = ' ';
  at39[24] = ' ';
  Lines lines = Write(Make(1, "a.bas", 2, "P", at38.c_str(), ""));
  EXPECT_EQ(lines[2], kIndent + at38.substr(0, 63) + "⇔");
  lines = Write(Make(1, "a.bas", 2, "P", at39.c_str(), ""));
  // The space stays at the end of the first part. The other 55 characters make 69 bytes with the
  // indent, so no second cut follows.
  EXPECT_EQ(
      Lines(lines.begin() + 2, lines.end()),
      (Lines{kIndent + at39.substr(0, 25) + "⇔", kIndent + at39.substr(25)}));
}

TEST_F(FindingTest, FullWidthSourceIsCutAtTheLongestPrefix) {
  std::string source, head, tail;
  for (int i = 0; i < 50; ++i) source += "あ";
  // Width is counted in bytes, not characters: a 32nd character would end at 14 + 64 = 78, past
  // the prefix, and a character is not split.
  for (int i = 0; i < 31; ++i) head += "あ";  // 14 + 62 bytes <= 77
  for (int i = 0; i < 19; ++i) tail += "あ";
  Lines lines = Write(Make(1, "a.bas", 2, "P", source.c_str(), ""));
  EXPECT_EQ(Lines(lines.begin() + 2, lines.end()),
            (Lines{kIndent + head + "⇔", kIndent + tail}));
}

TEST_F(FindingTest, FixedLogShowsAbsolutePaths) {
  // A relative name is joined to the project folder, and each ".." removes the part before it.
  // Names starting with a drive or a server are shown unchanged. The drive can be removed as well:
  // from the root of C: two ".." leave just m.bas.
  static const struct {
    const char* folder;
    const char* file;
    const char* shown;
  } cases[] = {
      {"C:\\proj\\app\\", "..\\common\\m.bas", "C:\\proj\\common\\m.bas"},
      {"C:\\proj\\app\\", "D:\\lib\\m.bas", "D:\\lib\\m.bas"},
      {"C:\\p\\q\\", "..\\..\\x.bas", "C:\\x.bas"},
      {"C:\\p\\", "sub\\..\\m.bas", "C:\\p\\m.bas"},
      {"C:\\p\\", "\\\\srv\\s\\m.bas", "\\\\srv\\s\\m.bas"},
      {"C:\\p\\", "m.bas", "C:\\p\\m.bas"},
      {"C:\\", "..\\..\\m.bas", "m.bas"},
  };
  for (int box : {1, 2}) {  // greyed counts as checked
    state.window.chk_ext_option[kExtFixedLog] = box;
    for (const auto& c : cases) {
      state.session.project_folder = FromUtf8(c.folder);
      Lines lines = Write(Make(7, c.file, 1, "P", "", ""));
      EXPECT_EQ(lines[1],
                "             " + std::string(c.shown) + "(1) 関数[ P ]")
          << c.folder << " " << c.file;
    }
  }
  // The box still holds 2 from the loop, so the CSV row must show the absolute path too.
  state.csv_output = true;
  state.session.project_folder = u"C:\\proj\\app\\";
  EXPECT_EQ(Write(Make(7, "..\\common\\m.bas", 9, "P", "", ""))[0],
            "中身無関数,関数 P は 中身がありません.,C:\\proj\\common\\m.bas,9,"
            "関数,P,,,,");

  // With the box off, the file name is written as the finding holds it, even though a project
  // folder is still set.
  state.window.chk_ext_option[kExtFixedLog] = 0;
  EXPECT_EQ(Write(Make(7, "..\\common\\m.bas", 9, "P", "", ""))[0],
            "中身無関数,関数 P は 中身がありません.,..\\common\\m.bas,9,"
            "関数,P,,,,");
}

TEST_F(FindingTest, WriteFailurePassesToTheCaller) {
  const Str path = u"C:\\r.ERR";
  ResultFile out(platform.OpenTextWrite(path, WriteMode::kReplace), path);
  platform.write_line_limit = 1;  // the second line meets a full disk
  // The finding has a source text, so it needs three lines. The error on the second must come out
  // of OutputCheckError instead of being swallowed there.
  EXPECT_THROW(OutputCheckError(ctx, out, Make(7, "a.bas", 1, "P", "x", "")),
               WriteError);
  // The file is still open here, so the first line must have reached the platform without waiting
  // for Close.
  EXPECT_EQ(platform.Utf8Lines(path),
            (Lines{"中身無関数  :関数 P は 中身がありません."}));
}

}  // namespace
}  // namespace zk
