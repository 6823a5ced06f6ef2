#pragma once
// A point in the world that plays sounds through its world's output (AudioSystem): one clip of
// its own (Play, Stop, optionally looping) and any number of one-shots over it. Each frame it
// follows its volume, mute, position and the listener; pitch is fixed when a sound starts.
// Disabling the source or destroying its object stops everything it plays.

#include <cstdint>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayback.h"
#include "engine/audio/AudioSpatial.h"
#include "engine/core/Component.h"

namespace corvel {

class AudioSource : public Component {
public:
  AudioClip clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = true;  // plays `clip` each time the source is enabled
  bool mute = false;        // silent while set, but keeps playing
  float spatialBlend = 0;   // 0: 2-D, 1: heard from where it is
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // Starts `clip` from the beginning, replacing what Play started before. A source that is
  // disabled or on an inactive object plays nothing.
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  // Whether the clip started by Play is still playing (one-shots do not count).
  bool IsPlaying() const;
  // Starts `clip` once over whatever else this source plays.
  void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
  // Sets `volume` and applies it to the sounds playing now rather than at the end of the frame.
  void SetVolume(float value);

  // Plays a clip once from a new object at `position`, heard in 3-D, and destroys that object
  // when the clip has played (clips of unknown length: at the end of the frame). Null outside a
  // world.
  static AudioSource* PlayClipAtPoint(const AudioClip& clip, const Vector3& position, float volume = 1);
  // Destroys this source's object after `seconds` of real time, so game pauses and slow motion
  // do not stretch it.
  void DestroyAfterRealSeconds(float seconds);

private:
  struct Voice {
    AudioVoiceId id = 0;
    float scale = 1;
    bool main = false;
    AudioVoiceParams sent;
  };

  AudioVoiceParams ParamsFor(float scale, bool looping) const;
  // Drops voices that ended (or belong to a replaced output) and re-sends changed levels.
  void Refresh();
  bool Audible(const char* what, const AudioClip& clip) const;
  Routine DestroyLater(float seconds);

  std::vector<Voice> voices_;
  uint32_t generation_ = 0;  // the output generation the voices belong to
};

}  // namespace corvel
