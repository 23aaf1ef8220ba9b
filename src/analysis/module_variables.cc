#include "analysis/module_variables.h"

namespace zk {

// Placeholder routing targets until the module-variable tracking lands.
bool ParseModuleVariable(const Str&, Str*) { return false; }
void TrackModuleVariable(FileScan&, const Str&, int) {}
void MarkModuleVariableUses(FileScan&, const Str&) {}

}  // namespace zk
