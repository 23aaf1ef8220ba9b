#include "analysis/locals.h"

namespace zk {

// Placeholder routing targets until the local-variable checks land.
void HandleLocalDeclaration(FileScan&, const Str&) {}
void CountLocalUses(FileScan&, const Str&) {}
void CheckUnusedLocals(FileScan&) {}

}  // namespace zk
