// The command line: option words split at "/", a quoted or unquoted project
// path, and the flags of the start-up.
#ifndef ZENKARO_SETTINGS_COMMAND_LINE_H_
#define ZENKARO_SETTINGS_COMMAND_LINE_H_

#include "model/context.h"

namespace zk {

// Applies the command line (the text after the program's name) to the
// window and the start-up flags. Returns false on an error that ends the
// program with message 110 (an option value other than 0, 1 or 2, an option
// letter without a value, an opening double quote without its partner); the
// caller shows the message.
bool ParseCommandLine(Context& ctx, const Str& command_line);

}  // namespace zk

#endif  // ZENKARO_SETTINGS_COMMAND_LINE_H_
