#pragma once
// 16-bit PCM mono WAV files in memory.

#include <string>

#include "tools/soundgen/SoundSynth.h"

namespace corvel::soundgen {

std::string EncodeWav(const Sound& sound);

}  // namespace corvel::soundgen
