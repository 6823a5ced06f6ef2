#pragma once
// Pitch by resampling: SDL_mixer plays a chunk at one rate, so a pitch other than 1 is a copy of
// the clip squeezed or stretched in time (linear interpolation), made once per pitch and kept.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvel {

// Interleaved 16-bit frames played `pitch` times faster: about frames / pitch frames long.
std::vector<int16_t> ResamplePitch(const int16_t* samples, size_t frames, int channels, float pitch);

}  // namespace corvel
