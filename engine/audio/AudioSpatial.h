#pragma once
// How loud and from which side a source sounds to the listener: a plain distance rolloff and a
// left/right balance from the direction in the listener's frame. No Doppler, no occlusion.

#include "engine/math/Math.h"

namespace corvel {

enum class AudioRolloffMode : int {
  Logarithmic = 0,  // min/d: halves with each doubling of the distance past minDistance, stops falling at maxDistance
  Linear = 1,       // falls in a straight line from 1 at minDistance to 0 at maxDistance
};

struct AudioSpatialSettings {
  float spatialBlend = 0;  // 0: plain 2-D (same everywhere, centred), 1: fully 3-D
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
};

struct AudioSpatialMix {
  float attenuation = 1;  // 0…1, multiplies the source's volume
  float pan = 0;          // -1 left … +1 right
};

// Distance factor of the rolloff alone, 0…1.
float AudioRolloff(float distance, const AudioSpatialSettings& settings);

AudioSpatialMix AudioSpatialize(const Vector3& source, const Vector3& listenerPosition,
                                const Quaternion& listenerRotation, const AudioSpatialSettings& settings);

}  // namespace corvel
