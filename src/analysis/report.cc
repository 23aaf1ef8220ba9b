#include "analysis/report.h"

#include "model/finding.h"

namespace zk {

void Report(FileScan& s, int kind, int line, StrView procedure_name,
            StrView source_text, StrView word) {
  // The file's one finding, filled afresh: its strings keep their storage
  // from finding to finding (the sink copies what it keeps).
  Finding& f = s.finding;
  f.kind = kind;
  f.source_file = s.ctx.state.session.current_source_file;
  f.line = line;
  f.physical_line = kind == kOptionExplicit ? 0 : s.PhysicalOfReported(line);
  f.procedure_name.assign(procedure_name);
  f.source_text = source_text;
  f.word.assign(word);
  s.out.WriteFinding(f);
  f.source_text = StrView();  // the line is not kept
  s.ctx.host.ShowErrorMark(kind, false);
  ++s.finding_count;
}

}  // namespace zk
