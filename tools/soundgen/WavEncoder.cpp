/*
 * Builds a WAV file as a byte string: a fixed 44-byte header, then each sample as a 16-bit
 * little-endian integer.
 */
#include "tools/soundgen/WavEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvel::soundgen {
namespace {

void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));  // little endian
}

}  // namespace

std::string EncodeWav(const Sound& sound) {
  const auto dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
  const auto rate = static_cast<uint32_t>(sound.sampleRate);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out the first 8 bytes, so it is 44 - 8 = 36 plus the data.
  Put(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  Put(out, 16, 4);        // fmt chunk size
  Put(out, 1, 2);         // PCM
  Put(out, 1, 2);         // mono
  Put(out, rate, 4);
  Put(out, rate * 2, 4);  // bytes per second
  Put(out, 2, 2);         // bytes per frame
  Put(out, 16, 2);        // bits per sample
  out += "data";
  Put(out, dataBytes, 4);
  for (float v : sound.samples) {
    // Clamping first keeps the product within ±32767, which fits int16_t; 0.5 becomes 16384 and -1
    // becomes -32767.
    const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
    Put(out, static_cast<uint16_t>(s), 2);
  }
  return out;
}

}  // namespace corvel::soundgen
