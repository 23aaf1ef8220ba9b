// Unused private procedures: after a file was scanned, the names of its
// private procedures are looked for in its procedures, in the code kept of
// the scan (or, for a file too large to keep, read once more).
#ifndef ZENKARO_ANALYSIS_UNUSED_PROCEDURES_H_
#define ZENKARO_ANALYSIS_UNUSED_PROCEDURES_H_

#include "analysis/file_scan.h"

namespace zk {

// Called at the end of a file when check 12 is on and s.private_procs is not
// empty. May throw AnalysisError (a procedure opened without "(").
void ScanPrivateProcedureReferences(FileScan& s);

// Before a file's first line: whether its lines are to be kept for the
// reference scan (check 12 on, not the cross-reference pass); file_size is
// the file's size in bytes (-1 when not known).
void StartKeepingReferences(FileScan& s, long long file_size);

// While s.kept_references.keeping, the logical lines of the file are kept
// as they are read: a line whose reference form differs from the scanner's
// (s.kept_references.closing_joins not empty) whole, before it is analysed
// (KeepJoinedLine); any other line as the scanner analyses it: an
// attribute line (KeepAttributeLine), or any other line that is neither
// empty nor a comment, once its comment is cut (KeepCodeLine, told whether
// the cut line holds a quote).
void KeepJoinedLine(FileScan& s, const Str& line);
void KeepAttributeLine(FileScan& s);
void KeepCodeLine(FileScan& s, const Str& cut, bool holds_quote);

// Appends to *out what the reference scan reads of a line: the line
// without its comment and with its literals masked, as
// MaskStringLiterals(StripComment(line)) gives it.
void AppendCleanedLine(StrView line, Str* out);

// Where the name starts in a line of the reference scan that opens a
// procedure, or npos for a line that opens none: after the first "Sub " at
// the start of the line or after a space; without one, after the first
// "Function " so placed; without one, four characters (the accessor word
// and its space) after the first "Property " so placed. text is the line
// without its comment and with its literals masked.
size_t OpenedProcedureNameStart(StrView text);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_UNUSED_PROCEDURES_H_
