// SplitFields: a text split at every occurrence of a delimiter, as the
// settings reader (","), the command line ("/") and the designer scan (" ")
// use it. Fields are neither trimmed nor unquoted; an empty text gives no
// field; a trailing delimiter gives no empty last field ("a,b," -> a, b); a
// leading or doubled one gives empty fields (",a" -> "", a).
#ifndef ZENKARO_TEXT_FIELDS_H_
#define ZENKARO_TEXT_FIELDS_H_

#include <vector>

#include "text/text.h"

namespace zk {

std::vector<Str> SplitFields(StrView text, StrView delimiter);

}  // namespace zk

#endif  // ZENKARO_TEXT_FIELDS_H_
