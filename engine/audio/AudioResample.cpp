/*
 * Changes pitch by stepping through interleaved samples `pitch` frames at a time and blending
 * neighbours linearly, so pitch 2 halves the length.
 */
#include "engine/audio/AudioResample.h"

#include <cmath>

namespace corvel {

std::vector<int16_t> ResamplePitch(const int16_t* samples, size_t frames, int channels, float pitch) {
  std::vector<int16_t> out;
  // Written as a negation so that a NaN pitch also gives an empty result.
  if (frames == 0 || channels <= 0 || !(pitch > 0)) return out;
  const auto ch = static_cast<size_t>(channels);
  const auto outFrames = static_cast<size_t>(std::floor(static_cast<double>(frames) / pitch));
  out.resize(outFrames * ch);
  for (size_t i = 0; i < outFrames; ++i) {
    const double pos = static_cast<double>(i) * pitch;
    const auto i0 = static_cast<size_t>(pos);
    // The last frame has no successor and blends with itself: 4 frames at pitch 0.5 give 8, and
    // output 7 reads position 3.5, where both indices are 3.
    const size_t i1 = i0 + 1 < frames ? i0 + 1 : frames - 1;
    const double frac = pos - static_cast<double>(i0);
    for (size_t c = 0; c < ch; ++c) {
      const double a = samples[i0 * ch + c];
      const double b = samples[i1 * ch + c];
      out[i * ch + c] = static_cast<int16_t>(std::lround(a + (b - a) * frac));
    }
  }
  return out;
}

}  // namespace corvel
