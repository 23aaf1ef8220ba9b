#include "analysis/unused_procedures.h"

namespace zk {

// Placeholder routing target until the reference scan lands.
void ScanPrivateProcedureReferences(FileScan&) {}

}  // namespace zk
