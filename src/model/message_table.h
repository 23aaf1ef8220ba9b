// The program's texts for people, keyed by id, each in Japanese and in
// English. Ids 100 to 110 are the numbered messages the window shows (in
// Japanese, whatever the language); ids from 200 on are the Linux program's
// own texts on stderr. "%1" and "%2" stand for the values filled in.
#ifndef ZENKARO_MODEL_MESSAGE_TABLE_H_
#define ZENKARO_MODEL_MESSAGE_TABLE_H_

#include "text/text.h"

namespace zk {

enum class Language { kJapanese, kEnglish };

// The Linux program's texts (stderr and --help).
enum TextId : int {
  kTextUnknownOption = 200,  // %1 the option
  kTextTryHelp,
  kTextInvalidWord,          // %1 the word
  kTextAllowedWords,         // what the option words may be
  kTextFixedLogNeedsFolder,  // %1 the word
  kTextProjectNotFound,      // %1 the path
  kTextNotAProject,          // %1 the path
  kTextNoProjectInFolder,    // %1 the folder
  kTextNoProject,
  kTextMissingValue,  // %1 the option
  kTextBadJobs,       // %1 the value
  kTextBadFormat,     // %1 the value
  kTextFormatWithList,
  kTextConfigNotFound,  // %1 the path
  kTextIncompleteFile,  // %1 the result file
  kTextStopped,
  kTextOutputNotWritten,  // %1 the file
  kTextSettingsNotSaved,  // %1 the settings file
  kTextAnalysisFailed,    // %1 the cause
  kTextSourceNotOpened,
  kTextProjectNotOpened,
  // The baseline (--baseline, --write-baseline, --update-baseline); "%3"
  // and "%4" too stand for values here.
  kTextBaselineOptions,     // the options exclude one another
  kTextBaselineWithList,    // no baseline for the function list
  kTextBaselineNotRead,     // %1 the file, %2 the system's reason
  kTextBaselineNotJson,     // %1 file, %2 line, %3 column, %4 the parser's
  kTextBaselineForeign,     // %1 the file, %2 what is missing
  kTextBaselineVersion,     // %1 the file, %2 its version, %3 ours
  kTextBaselineBadEntry,    // %1 the file, %2 the entry's number, %3 why
  kTextBaselineNotWritten,  // %1 the file, %2 the system's reason
  kTextBaselineKeptAsIs,    // %1 the file: the run had errors
  kTextBaselineSummary,     // %1 all, %2 held, %3 new, %4 fixed
  kTextBaselineWritten,     // %1 the file, %2 findings, %3 entries
  kTextBaselineUpdated,     // %1 the file, %2 entries dropped
  kTextBadCodePage,         // %1 the value
};

// The text of id in language; empty for an id without a text.
Str LocalText(int id, Language language);

// The text with the first "%1" and "%2" replaced (each replacement is not
// searched again).
Str LocalTextWith(int id, Language language, const Str& first,
                  const Str& second = Str());

}  // namespace zk

#endif  // ZENKARO_MODEL_MESSAGE_TABLE_H_
