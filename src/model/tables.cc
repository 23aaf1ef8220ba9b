/*
 * Loads the fixed word lists for the source analysis into the caller's tables, leaving the three
 * that come from the settings file untouched.
 */
#include "model/tables.h"

namespace zk {

void FillBuiltInTables(AnalysisTables* tables) {
  constexpr bool kParen = true, kBare = false;
  // Values fill StringFunction by position, so its member order matters here; an entry without a
  // third value keeps not_after_on false.
  tables->string_functions = {
      {u"MidB", kParen},   {u"Mid", kParen},        {u"LeftB", kParen},
      {u"Left", kParen},   {u"RightB", kParen},     {u"Right", kParen},
      {u"LTrim", kParen},  {u"RTrim", kParen},      {u"Trim", kParen},
      {u"UCase", kParen},  {u"LCase", kParen},      {u"Format", kParen},
      {u"ChrB", kParen},   {u"Chr", kParen},        {u"InputB", kParen},
      {u"Input", kParen},  {u"Oct", kParen},        {u"Space", kParen},
      {u"String", kParen}, {u"Str", kParen},        {u"Hex", kParen},
      {u"CurDir", kBare},  {u"Dir", kBare},         {u"Command", kBare},
      {u"Environ", kBare}, {u"Error", kBare, true},
  };
  // Assignment replaces earlier contents, so a second call still leaves six entries, not twelve.
  tables->type_suffix_chars = {u"$", u"%", u"&", u"#", u"!", u"@"};
}

}  // namespace zk
