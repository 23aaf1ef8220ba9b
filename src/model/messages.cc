#include "model/messages.h"

namespace zk {

namespace {

struct MessageEntry {
  int id;
  const char16_t* text;
};

// The program's string table. 104 and 106 are not used; 103 is kept for the
// numbering but shown nowhere.
constexpr MessageEntry kMessages[] = {
    {100, u"VBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(VBP/VBG)を絶対ﾊﾟｽ名で指定してください."},
    {101, u"指定されたVBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(VBP)の内容が不正です"},
    {102, u"ﾌﾟﾛｼﾞｪｸﾄのﾌｫﾙﾀﾞへｶﾚﾝﾄﾌｫﾙﾀﾞを移せません."},
    {103, u"VBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(VBP/VBG)ｵｰﾌﾟﾝｴﾗｰ"},
    {105, u"ERRﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ(ﾁｪｯｸ結果ﾌｧｲﾙをﾌﾟﾛｼﾞｪｸﾄﾌｫﾙﾀﾞへ生成できません)"},
    {107, u"ｿｰｽﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ. ﾌｧｲﾙ名 = %1"},
    {108,
     u"ｿｰｽﾌｧｲﾙ解析中,致命的なｴﾗｰが発生しました."
     u"\n出力ﾌｧｲﾙ最終行に異常発生箇所を\n"
     u"出力します.直接の原因は次の理由です.\n%1"},
    {109, u"ZENKARO.INIが見つかりません。または内容が不正です."},
    {110, u"予期せぬエラーが発生しました."},
};

// The beep comes first and sounds only while the silent box is unchecked.
void BeepUnlessSilent(Context& ctx) {
  if (!IsOn(ctx.host.ExtOption(kExtSilent))) ctx.host.Beep();
}

}  // namespace

Str MessageText(int id) {
  for (const MessageEntry& m : kMessages) {
    if (m.id == id) return m.text;
  }
  return Str();
}

void ShowMessage(Context& ctx, int id) {
  ctx.state.outcome.messages.push_back(id);
  BeepUnlessSilent(ctx);
  ctx.host.ShowMessageBox(MessageText(id));
}

void ShowMessageWith(Context& ctx, int id, const Str& text) {
  Str message = MessageText(id);
  size_t at = message.find(u"%1");
  ctx.state.outcome.messages.push_back(id);
  BeepUnlessSilent(ctx);
  if (at != Str::npos) message.replace(at, 2, text);
  ctx.host.ShowMessageBox(message);
}

int LastBackslash(StrView path) {
  size_t at = path.rfind(u'\\');
  return at == StrView::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace zk
