#pragma once
// The silent output: records every voice in the world's AudioPlayback. Voices never end on their
// own (there is no clock behind them); they end when their source stops them, or, as on a mixer
// out of channels, when too many one-shots play at once and the oldest gives way.

#include <deque>

#include "engine/audio/AudioBackend.h"

namespace corvel {

struct AudioPlay;
struct AudioPlayback;

class NullAudioBackend final : public AudioBackend {
public:
  explicit NullAudioBackend(AudioPlayback& record);

  std::string_view Name() const override { return "null"; }
  AudioVoiceId Play(const AudioClip& clip, const AudioVoiceParams& params, std::string_view object) override;
  void Adjust(AudioVoiceId voice, const AudioVoiceParams& params) override;
  void Stop(AudioVoiceId voice) override;
  bool IsPlaying(AudioVoiceId voice) const override;
  void SetPaused(bool paused) override;
  float ClipLength(const AudioClip& clip) override;

  // A long headless run would otherwise keep every gunshot it ever heard: beyond this many
  // records the oldest finished ones go.
  static constexpr size_t kMaxRecords = 4096;
  // One-shots playing at once, as many as the mixer's channels: every playing voice is looked
  // after by its source each frame, and a crowd's footsteps would otherwise all stay playing.
  static constexpr size_t kMaxOneShots = 256;

private:
  AudioPlay* Find(AudioVoiceId voice) const;

  AudioPlayback& record_;
  AudioVoiceId next_ = 1;
  std::deque<AudioVoiceId> oneShots_;  // in the order they started; some may have ended
};

}  // namespace corvel
