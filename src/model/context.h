// What every routine of the core works with: the machine, the window and the
// program's state. Owned by the entry point; lives for the program's run.
#ifndef ZENKARO_MODEL_CONTEXT_H_
#define ZENKARO_MODEL_CONTEXT_H_

#include "model/run_host.h"
#include "model/state.h"
#include "platform/platform.h"

namespace zk {

struct Context {
  Platform& platform;
  RunHost& host;
  ProgramState& state;
};

}  // namespace zk

#endif  // ZENKARO_MODEL_CONTEXT_H_
