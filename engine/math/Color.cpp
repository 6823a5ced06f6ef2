/*
 * Converts colours between float channels, 8-bit channels and hex text. Parsing goes straight from
 * digits to floats, while ToHex passes through ToColor32, so its text carries the same clamping
 * and rounding as the 8-bit form.
 */
#include "engine/math/Color.h"

#include <cmath>
#include <ostream>

namespace corvel {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

uint8_t ToByte(float channel) {
  if (!(channel > 0.0f)) return 0;  // also NaN
  // Rounds halves up: 0.5 becomes 127.5 and then 128. NaN has to leave before this, as its
  // conversion to an integer has no defined result.
  return static_cast<uint8_t>(std::lround(Mathf::Clamp01(channel) * 255.0f));
}

}  // namespace

Color Color::FromHex(std::string_view hex, bool& ok) {
  ok = false;
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  const size_t n = hex.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return Black();
  // Sized for the longest accepted form; the length check above keeps the loop within it.
  int digits[8] = {};
  for (size_t i = 0; i < n; ++i) {
    digits[i] = HexDigit(hex[i]);
    if (digits[i] < 0) return Black();
  }
  const bool shortForm = n <= 4;
  const int channels = shortForm ? static_cast<int>(n) : static_cast<int>(n / 2);
  // Alpha stays 1 when the text carries only three channels.
  float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // For a short digit, times 17 equals d * 16 + d, so 8 becomes 136, which is 0x88.
  for (int c = 0; c < channels; ++c) {
    // Short form repeats each digit: "#F80" is "#FF8800".
    const int byte = shortForm ? digits[c] * 17 : digits[2 * c] * 16 + digits[2 * c + 1];
    values[c] = static_cast<float>(byte) / 255.0f;
  }
  // Set only once every digit has parsed, so each earlier return reports failure.
  ok = true;
  return {values[0], values[1], values[2], values[3]};
}

std::string Color::ToHex(bool withAlpha) const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const Color32 c = ToColor32();
  const uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
  std::string out = "#";
  for (int i = 0; i < (withAlpha ? 4 : 3); ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0xF];
  }
  return out;
}

Color Color::FromColor32(const Color32& c) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

Color32 Color::ToColor32() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }

bool ApproxEqual(const Color& x, const Color& y, float eps) {
  // A NaN channel fails its comparison, so such colours are never approximately equal.
  return std::fabs(x.r - y.r) <= eps && std::fabs(x.g - y.g) <= eps && std::fabs(x.b - y.b) <= eps &&
         std::fabs(x.a - y.a) <= eps;
}

std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

std::ostream& operator<<(std::ostream& os, const Color32& c) {
  // Without the casts a uint8_t would print as a character.
  return os << "RGBA32(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ')';
}

}  // namespace corvel
