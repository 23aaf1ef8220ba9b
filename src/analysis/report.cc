#include "analysis/report.h"

#include "model/finding.h"

namespace zk {

void Report(FileScan& s, int kind, int line, StrView procedure_name,
            StrView source_text, StrView word) {
  // The file's one finding, filled afresh: it only points at the texts,
  // which live while the sink writes it (the sink copies what it keeps).
  Finding& f = s.finding;
  f.kind = kind;
  f.source_file = s.ctx.state.session.current_source_file;
  f.line = line;
  f.physical_line = kind == kOptionExplicit ? 0 : s.PhysicalOfReported(line);
  f.procedure_name = procedure_name;
  f.source_text = source_text;
  f.word = word;
  s.out.WriteFinding(f);
  f.source_file = f.procedure_name = f.source_text = f.word = StrView();
  s.ctx.host.ShowErrorMark(kind, false);
  ++s.finding_count;
}

}  // namespace zk
