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
  kTextBadCodePage,  // %1 the value
};

// The text of id in language; empty for an id without a text.
Str LocalText(int id, Language language);

// The text with the first "%1" and "%2" replaced (each replacement is not
// searched again).
Str LocalTextWith(int id, Language language, const Str& first,
                  const Str& second = Str());

}  // namespace zk

#endif  // ZENKARO_MODEL_MESSAGE_TABLE_H_
