// What every routine of the core works with: the machine, the window and the
// program's state. Owned by the entry point; lives for the program's run.
#ifndef ZENKARO_RUN_CONTEXT_H_
#define ZENKARO_RUN_CONTEXT_H_

#include "platform/platform.h"
#include "run/run_host.h"
#include "run/state.h"

namespace zk {

struct Context {
  Platform& platform;
  RunHost& host;
  ProgramState& state;
};

}  // namespace zk

#endif  // ZENKARO_RUN_CONTEXT_H_
