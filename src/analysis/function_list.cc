#include "analysis/function_list.h"

namespace zk {

// Placeholder routing targets until the function list lands.
void NoteDescription(FileScan&, const Str&) {}
void WriteFunctionRow(FileScan&) {}

}  // namespace zk
