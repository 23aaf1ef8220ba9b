#include "model/messages.h"

#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "support/memory_platform.h"

namespace zk {
namespace {

class MessagesTest : public ::testing::Test {
 protected:
  MemoryPlatform platform;
  AppState state;
  FakeHost host{state};
  Context ctx{platform, host, state};
};

TEST_F(MessagesTest, BeepsBeforeTheBoxUnlessSilent) {
  ShowMessage(ctx, 101);
  EXPECT_EQ(host.events,
            (std::vector<std::string>{
                "beep", "box:指定されたVBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(VBP)の内容が不正です"}));

  // Silent, checked or greyed: the box still shows, without a beep.
  for (int silent : {1, 2}) {
    state.window.chk_ext_option[kExtSilent] = silent;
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
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(ToUtf8(host.messages[0]),
            "ｿｰｽﾌｧｲﾙ解析中,致命的なｴﾗｰが発生しました.\n"
            "出力ﾌｧｲﾙ最終行に異常発生箇所を\n"
            "出力します.直接の原因は次の理由です.\n"
            "ファイルの終わりを超えて入力しようとしました。");
}

TEST(MessageText, TableTexts) {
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
