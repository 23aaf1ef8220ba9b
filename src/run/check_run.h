// The run driver: what a press of the Start button does.
#ifndef ZENKARO_RUN_CHECK_RUN_H_
#define ZENKARO_RUN_CHECK_RUN_H_

#include "model/context.h"

namespace zk {

// Checks the project or group named in cboVbpFileName and shows the total.
void cmdStart_Click(Context& ctx);

}  // namespace zk

#endif  // ZENKARO_RUN_CHECK_RUN_H_
