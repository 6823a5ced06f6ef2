#pragma once
// Walking UTF-8 text by code point, for editing typed text without splitting a character.

#include <cstddef>
#include <string_view>

namespace corvel {

inline bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offset of the code point after the one at `at` (the size at the end).
inline size_t NextCodePoint(std::string_view s, size_t at) {
  if (at >= s.size()) return s.size();
  ++at;
  while (at < s.size() && IsUtf8Continuation(s[at])) ++at;
  return at;
}

// The byte offset of the code point before `at` (0 at the start).
inline size_t PrevCodePoint(std::string_view s, size_t at) {
  if (at == 0) return 0;
  if (at > s.size()) at = s.size();
  --at;
  while (at > 0 && IsUtf8Continuation(s[at])) --at;
  return at;
}

inline size_t CountCodePoints(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += IsUtf8Continuation(c) ? 0 : 1;
  return n;
}

// The byte offset of the `index`th code point (the size past the end).
inline size_t CodePointOffset(std::string_view s, size_t index) {
  size_t at = 0;
  while (index-- > 0 && at < s.size()) at = NextCodePoint(s, at);
  return at;
}

}  // namespace corvel
