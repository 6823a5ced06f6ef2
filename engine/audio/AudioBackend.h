#pragma once
// The sound output of one world. Sources hand it voices (one clip playing once or in a loop) and
// adjust their loudness and pan as things move; two implementations: the null output, which
// records what it is told (headless runs and tests), and the SDL_mixer output.

#include <cstdint>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace corvel {

using AudioVoiceId = uint64_t;  // 0: no voice

struct AudioVoiceParams {
  float volume = 1;  // the source's volume × the play's scale, before distance and listener
  float gain = 1;    // what is actually played, 0…1
  float pan = 0;     // -1 left … +1 right
  float pitch = 1;   // fixed for the voice's lifetime
  bool loop = false;
};

class AudioBackend {
public:
  virtual ~AudioBackend() = default;

  virtual std::string_view Name() const = 0;
  // Starts a voice; 0 when the clip cannot be played (missing, undecodable, no channel).
  virtual AudioVoiceId Play(const AudioClip& clip, const AudioVoiceParams& params, std::string_view object) = 0;
  // New volume, gain and pan for a voice that is still known; pitch and loop are ignored.
  virtual void Adjust(AudioVoiceId voice, const AudioVoiceParams& params) = 0;
  virtual void Stop(AudioVoiceId voice) = 0;
  // A paused voice still counts as playing.
  virtual bool IsPlaying(AudioVoiceId voice) const = 0;
  // Pauses or resumes every voice of this output; voices started while paused start paused.
  virtual void SetPaused(bool paused) = 0;
  // Seconds the clip lasts at pitch 1; 0 when unknown.
  virtual float ClipLength(const AudioClip& clip) = 0;
};

}  // namespace corvel
