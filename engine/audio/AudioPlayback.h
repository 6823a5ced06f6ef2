#pragma once
// What the null audio output heard: every play in start order, with the state a listener would
// notice (still playing, how loud, where). Tests read it; headless runs fill it and forget it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace corvel {

// One sound started by an audio source.
struct AudioPlay {
  std::string object;  // name of the source's object
  AudioClip clip;
  float volume = 1;  // source volume × the play's scale; follows later changes of the source volume
  float pitch = 1;
  bool loop = false;
  bool playing = true;  // false once stopped (by the source, or with its object)
  float gain = 1;       // what reaches the speakers: volume after distance, mute and listener volume
  float pan = 0;        // -1 left … +1 right, from the listener's point of view
  uint64_t voice = 0;   // the id the output handed out for it
};

// The world's null audio output.
struct AudioPlayback {
  std::vector<AudioPlay> plays;
  bool paused = false;  // the listener's global pause
  // Lengths in seconds the null output reports for clips; it cannot read them, so tests that
  // need one set it. Unknown clips have length 0.
  std::map<AudioClip, float> clipLengths;
};

}  // namespace corvel
