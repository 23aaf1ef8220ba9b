/*
 * Copies the pieces between delimiters into new strings, walking the text once from left to right.
 */
#include "text/fields.h"

namespace zk {

std::vector<Str> SplitFields(StrView text, StrView delimiter) {
  std::vector<Str> fields;
  if (delimiter.empty()) {  // callers never pass one; no field boundary then
    if (!text.empty()) fields.emplace_back(text);
    return fields;
  }
  size_t start = 0;
  // After "a,b," start equals the size, so the loop ends without adding an empty field.
  while (start < text.size()) {
    size_t at = text.find(delimiter, start);
    if (at == StrView::npos) {
      fields.emplace_back(text.substr(start));
      break;
    }
    fields.emplace_back(text.substr(start, at - start));
    start = at + delimiter.size();
  }
  return fields;
}

}  // namespace zk
