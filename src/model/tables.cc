#include "model/tables.h"

namespace zk {

void FillBuiltInTables(AnalysisTables* tables) {
  // The order matters: 0..20 need "(" after the name, 21..25 may stand
  // alone, and an overlapping name (MidB before Mid) is examined first.
  tables->string_function_names = {
      u"MidB",   u"Mid",    u"LeftB", u"Left",  u"RightB", u"Right", u"LTrim",
      u"RTrim",  u"Trim",   u"UCase", u"LCase", u"Format", u"ChrB",  u"Chr",
      u"InputB", u"Input",  u"Oct",   u"Space", u"String", u"Str",   u"Hex",
      u"CurDir", u"Dir",    u"Command", u"Environ", u"Error"};
  tables->type_suffix_chars = {u"$", u"%", u"&", u"#", u"!", u"@"};
}

}  // namespace zk
