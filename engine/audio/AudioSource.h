#pragma once
// A point in the world that plays sounds. Until the mixer backend comes every play goes to the
// world's AudioPlayback log, which is also what tests read.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace corvel {

// One sound started by an audio source.
struct AudioPlay {
  std::string object;  // name of the source's object
  AudioClip clip;
  float volume = 1;  // source volume × the play's scale
  float pitch = 1;
};

// The world's null audio output: the plays in start order.
struct AudioPlayback {
  std::vector<AudioPlay> plays;
};

class AudioSource : public Component {
public:
  float volume = 1;
  float pitch = 1;

  void Fields(FieldVisitor& v) override;

  // Starts `clip` once over whatever else this source plays. A source that is disabled or on
  // an inactive object plays nothing.
  void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
};

}  // namespace corvel
