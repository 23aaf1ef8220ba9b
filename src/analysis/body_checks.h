// Checks of body lines (user words, string functions without "$", default
// properties written out, error-handler detection) and two end-of-procedure
// checks (empty procedure, event procedure without error handling).
#ifndef ZENKARO_ANALYSIS_BODY_CHECKS_H_
#define ZENKARO_ANALYSIS_BODY_CHECKS_H_

#include "analysis/file_scan.h"

namespace zk {

void CheckUserWords(FileScan& s, const Str& line);          // kind 10
void CheckStringFunctions(FileScan& s, const Str& line);    // kind 5
void CheckDefaultProperties(FileScan& s, const Str& line);  // kind 6
void DetectErrorHandler(FileScan& s, const Str& line);

void CheckEmptyProcedure(FileScan& s);  // kind 7
void CheckMissingOnError(FileScan& s);  // kind 11

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_BODY_CHECKS_H_
