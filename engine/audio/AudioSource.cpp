#include "engine/audio/AudioSource.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace corvel {

void AudioSource::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("volume", volume);
  v("pitch", pitch);
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
  if (clip.empty()) return;
  if (!IsActiveAndEnabled()) {
    LogWarning(Str("AudioSource on '", gameObject().Name(), "' is disabled or inactive: ", clip, " not played"));
    return;
  }
  world().Service<AudioPlayback>().plays.push_back({gameObject().Name(), clip, volume * volumeScale, pitch});
}

}  // namespace corvel
