#pragma once
// Ogg Vorbis files in memory, through libvorbisenc. The stream serial is fixed so the same
// samples give the same file.

#include <string>

#include "tools/soundgen/SoundSynth.h"

namespace corvel::soundgen {

// Quality -0.1…1 as libvorbis counts it; 0.3 is plenty for simple tones.
std::string EncodeOgg(const Sound& sound, float quality = 0.3f);

}  // namespace corvel::soundgen
