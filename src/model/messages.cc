#include "model/messages.h"

#include "model/message_table.h"

namespace zk {

namespace {

// The beep comes first and sounds only while the silent box is unchecked.
void BeepUnlessSilent(Context& ctx) {
  if (!IsOn(ctx.host.ExtOption(kExtSilent))) ctx.host.Beep();
}

}  // namespace

Str MessageText(int id) {
  // The window's numbered messages: ids 100 to 110 only.
  if (id < 100 || id > 110) return Str();
  return LocalText(id, Language::kJapanese);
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
