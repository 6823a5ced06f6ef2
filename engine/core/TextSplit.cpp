/*
 * Collects the views between separators in one pass; n separators give n + 1 parts, and the text
 * must outlive them.
 */
#include "engine/core/TextSplit.h"

namespace corvel {

std::vector<std::string_view> SplitText(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace corvel
