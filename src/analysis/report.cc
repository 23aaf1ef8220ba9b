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
  // The physical line is shown only to the run's FindingListener (the
  // result file shows the reported line): without one it is not counted.
  f.physical_line =
      kind == kOptionExplicit || s.ctx.state.finding_listener == nullptr
          ? 0
          : s.PhysicalOfReported(line);
  f.procedure_name = procedure_name;
  f.source_text = source_text;
  f.word = word;
  s.out.WriteFinding(f);
  f.source_file = f.procedure_name = f.source_text = f.word = StrView();
  // A kind's mark, once shown, stays lit for the rest of the run (only the
  // start of a run puts the marks out): the window is told of each kind
  // once per file, and a worker records one mark per kind and file.
  if (kind < 0 || kind >= 64) {
    s.ctx.host.ShowErrorMark(kind, false);
  } else if ((s.marks_shown >> kind & 1) == 0) {
    s.marks_shown |= uint64_t{1} << kind;
    s.ctx.host.ShowErrorMark(kind, false);
  }
  ++s.finding_count;
}

}  // namespace zk
