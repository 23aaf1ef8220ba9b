#include "analysis/procedure_head.h"

namespace zk {

// Placeholder routing target until the head checks land: enters the
// procedure with fresh per-procedure state and checks nothing.
void CheckPublicInForm(FileScan&, const Str&) {}
void CheckImplicitPublic(FileScan&, const Str&) {}

void HandleProcedureHead(FileScan& s, const Str& line, size_t name_start) {
  if (s.session().second_pass) return;
  size_t paren = line.find(u'(', name_start);
  s.proc_name = Trim(StrView(line).substr(
      name_start, paren == Str::npos ? Str::npos : paren - name_start));
  s.head_line = s.line_counter;
  s.description.clear();
  s.locals.clear();
  s.proc_empty = true;
  s.error_handler_seen = true;
}

}  // namespace zk
