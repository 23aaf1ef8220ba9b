// The numbered message texts and the two routines that show them.
#ifndef ZENKARO_MODEL_MESSAGES_H_
#define ZENKARO_MODEL_MESSAGES_H_

#include "model/context.h"

namespace zk {

// Text of message id (100..110) in Japanese, or in language; empty for a
// number without a text.
Str MessageText(int id);
Str MessageText(int id, Language language);

// Beeps unless the silent box chkExtOption(1) is checked, then shows the
// message in the run's language (ProgramState::language) and waits until it is
// closed. The id is added to the outcome of the run (ProgramState::outcome).
void ShowMessage(Context& ctx, int id);
// As ShowMessage, with the first "%1" of the text replaced by `text` (the
// replacement is not searched again; without "%1" the text is unchanged).
void ShowMessageWith(Context& ctx, int id, const Str& text);

// 1-based position of the last "\" in path, or 0 when there is none.
int LastBackslash(StrView path);

}  // namespace zk

#endif  // ZENKARO_MODEL_MESSAGES_H_
