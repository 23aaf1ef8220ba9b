#include "analysis/body_checks.h"

namespace zk {

// Placeholder routing targets until the body checks land.
void CheckUserWords(FileScan&, const Str&) {}
void CheckStringFunctions(FileScan&, const Str&) {}
void CheckDefaultProperties(FileScan&, const Str&) {}
void DetectErrorHandler(FileScan&, const Str&) {}
void CheckEmptyProcedure(FileScan&) {}
void CheckMissingOnError(FileScan&) {}

}  // namespace zk
