#include "engine/ui/NullGuiBackend.h"

#include <algorithm>

namespace corvel {

Vector2 NullGuiBackend::MeasureFixed(std::string_view text) {
  int lines = 1, column = 0, widest = 0;
  for (const char ch : text) {
    if (ch == '\n') {
      ++lines;
      column = 0;
      continue;
    }
    // Counts lead bytes only: one cell per code point.
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) widest = std::max(widest, ++column);
  }
  return {static_cast<float>(widest) * kCellWidth, static_cast<float>(lines) * kLineHeight};
}

}  // namespace corvel
