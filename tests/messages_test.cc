/*
 * Checks the message boxes shown to the user, the Japanese and English text table behind them, and
 * a path helper. The fixture's tests set options in the application state, call ShowMessage or
 * ShowMessageWith through the context, and compare what the fake host recorded. The remaining
 * tests need no host: they look texts up directly and check rules that hold across the table, such
 * as a text in both languages, equal placeholder counts and a limit on label width.
 */
#include "model/messages.h"

#include <gtest/gtest.h>

#include <set>

#include "model/message_table.h"
#include "support/fake_host.h"
#include "support/memory_platform.h"

namespace zk {
namespace {

class MessagesTest : public ::testing::Test {
 protected:
  MemoryPlatform platform;
  AppState state;
  FakeHost host{state};
  // Declared last because members are initialized in declaration order and this one takes the
  // three above. Tests change state afterwards, and the calls made through ctx see the change.
  Context ctx{platform, host, state};
};

TEST_F(MessagesTest, BeepsBeforeTheBoxUnlessSilent) {
  ShowMessage(ctx, 101);
  // Beeps and boxes go into one list, so the comparison also fixes their order.
  EXPECT_EQ(host.events,
            (std::vector<std::string>{
                "beep", "box:指定されたVBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(VBP)の内容が不正です"}));

  // Silent, checked or greyed: the box still shows, without a beep.
  for (int silent : {1, 2}) {
    state.window.chk_ext_option[kExtSilent] = silent;
    // Drops the events of the previous call, whose beep would otherwise fail the comparison below.
    host.events.clear();
    ShowMessageWith(ctx, 107, u"Form1.frm");
    EXPECT_EQ(
        host.events,
        (std::vector<std::string>{"box:ｿｰｽﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ. ﾌｧｲﾙ名 = Form1.frm"}))
        << silent;
  }
}

TEST_F(MessagesTest, ReplacesOnlyTheFirstPlaceholder) {
  // The replacement is not searched again, and a text without "%1" is
  // shown unchanged: 105 never shows the path it is given.
  ShowMessageWith(ctx, 107, u"%1%1.frm");
  ShowMessageWith(ctx, 105, u"C:\\p\\App.ERR");
  ShowMessage(ctx, 100);
  EXPECT_EQ(host.Utf8Messages(),
            (std::vector<std::string>{
                "ｿｰｽﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ. ﾌｧｲﾙ名 = %1%1.frm",
                "ERRﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ(ﾁｪｯｸ結果ﾌｧｲﾙをﾌﾟﾛｼﾞｪｸﾄﾌｫﾙﾀﾞへ生成できません)",
                "VBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(VBP/VBG)を絶対ﾊﾟｽ名で指定してください."}));
}

TEST_F(MessagesTest, FatalErrorMessageHasFourLines) {
  ShowMessageWith(ctx, 108, u"ファイルの終わりを超えて入力しようとしました。");
  // An assertion rather than an expectation: messages[0] must not be read when nothing was
  // recorded.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(ToUtf8(host.messages[0]),
            "ｿｰｽﾌｧｲﾙ解析中,致命的なｴﾗｰが発生しました.\n"
            "出力ﾌｧｲﾙ最終行に異常発生箇所を\n"
            "出力します.直接の原因は次の理由です.\n"
            "ファイルの終わりを超えて入力しようとしました。");
}

TEST(MessageText, TableTexts) {
  // Ids 104, 106 and 0 have no text, and the lookup answers with an empty string.
  static const struct {
    int id;
    const char* text;
  } cases[] = {
      {102, "ﾌﾟﾛｼﾞｪｸﾄのﾌｫﾙﾀﾞへｶﾚﾝﾄﾌｫﾙﾀﾞを移せません."},
      {103, "VBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(VBP/VBG)ｵｰﾌﾟﾝｴﾗｰ"},
      {109, "ZENKARO.INIが見つかりません。または内容が不正です."},
      {110, "予期せぬエラーが発生しました."},
      {104, ""},
      {106, ""},
      {0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(MessageText(c.id)), c.text) << c.id;
  }
}

TEST_F(MessagesTest, EnglishRunShowsEnglishMessages) {
  state.language = Language::kEnglish;
  ShowMessageWith(ctx, 107, u"a.bas");
  ShowMessage(ctx, 110);
  EXPECT_EQ(host.messages,
            (std::vector<Str>{u"Cannot open a source file. File name = a.bas",
                              u"An unexpected error occurred."}));
}

// Bytes of text in CP932: ASCII and half-width katakana one, others two.
int Cp932Bytes(const Str& text) {
  // Counts by UTF-16 unit: "ｴﾗｰ表" gives 3 + 2 = 5.
  int bytes = 0;
  for (char16_t c : text)
    bytes += c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2;
  return bytes;
}

// Counts "%1" to "%4". The search resumes one unit after each percent sign, so "%%1" counts once,
// and a percent sign at the very end counts as nothing.
int Placeholders(const Str& text) {
  int n = 0;
  for (size_t at = text.find(u'%'); at != Str::npos;
       at = text.find(u'%', at + 1)) {
    if (at + 1 < text.size() && text[at + 1] >= u'1' && text[at + 1] <= u'4') {
      ++n;
    }
  }
  return n;
}

TEST(TextTable, EveryJapaneseTextHasAnEnglishOne) {
  std::set<int> seen;
  for (int id : TextIds()) {
    EXPECT_TRUE(seen.insert(id).second) << "id " << id << " twice";
    const Str ja = LocalText(id, Language::kJapanese);
    const Str en = LocalText(id, Language::kEnglish);
    EXPECT_FALSE(ja.empty()) << id;
    EXPECT_FALSE(en.empty()) << id;
    EXPECT_EQ(Placeholders(ja), Placeholders(en)) << id;
    // ASCII reads the same in every code page a result file may be in.
    for (char16_t c : en) EXPECT_LT(c, 0x80) << id << ": " << ToUtf8(en);
  }
  // Every result text of the enum is in the table.
  for (int id = kTextLabelFirst; id <= kTextErrorOutOfMemory; ++id) {
    // The enum's ids have gaps between these ranges. The comparison below works both ways: an id
    // inside a range must be in the table and one in a gap must not, so a text added in a gap
    // needs its range widened here.
    const bool named =
        (id <= kTextLabelLast) ||
        (id >= kTextDetailOptionExplicit && id <= kTextDetailUndefined) ||
        (id >= kTextListProcedure && id <= kTextWrapMark) ||
        (id >= kTextNoUserWords && id <= kTextFailureRecord) ||
        id >= kTextErrorDeviceIO;
    EXPECT_EQ(seen.count(id) == 1, named) << id;
  }
}

TEST(TextTable, LabelsFitTheLabelFieldInBothLanguages) {
  for (int id = kTextLabelFirst; id <= kTextLabelLast; ++id) {
    for (Language lang : {Language::kJapanese, Language::kEnglish}) {
      const Str label = LocalText(id, lang);
      EXPECT_GE(Cp932Bytes(label), 1) << id;
      EXPECT_LE(Cp932Bytes(label), kLabelBytes) << id << ": " << ToUtf8(label);
    }
  }
  // The wrap mark takes the same two bytes in both languages.
  EXPECT_EQ(Cp932Bytes(LocalText(kTextWrapMark, Language::kJapanese)), 2);
  EXPECT_EQ(ToUtf8(LocalText(kTextWrapMark, Language::kEnglish)), "<>");
}

// Positions count from 1, with 0 for no backslash, so the result is also the length of the folder
// part including its backslash: in "C:\a\b.vbp" the last one is the fifth character.
TEST(LastBackslash, Positions) {
  static const struct {
    const char16_t* path;
    int expected;
  } cases[] = {
      {u"C:\\a\\b.vbp", 5}, {u"C:\\", 3}, {u"\\\\srv\\x", 6},
      {u"abc.vbp", 0},      {u"", 0},     {u"\\", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LastBackslash(c.path), c.expected) << ToUtf8(c.path);
  }
}

}  // namespace
}  // namespace zk
