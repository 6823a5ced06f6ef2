#include "engine/audio/NullAudioBackend.h"

#include <algorithm>

#include "engine/audio/AudioPlayback.h"

namespace corvel {

NullAudioBackend::NullAudioBackend(AudioPlayback& record) : record_(record) {
  // A replaced output leaves its records behind: never hand out their ids again.
  for (const AudioPlay& p : record_.plays) next_ = std::max(next_, p.voice + 1);
}

AudioVoiceId NullAudioBackend::Play(const AudioClip& clip, const AudioVoiceParams& params, std::string_view object) {
  if (record_.plays.size() >= kMaxRecords) {
    size_t drop = kMaxRecords / 4;
    std::erase_if(record_.plays, [&drop](const AudioPlay& p) {
      if (p.playing || drop == 0) return false;
      --drop;
      return true;
    });
  }
  const AudioVoiceId id = next_++;
  AudioPlay play;
  play.object = std::string(object);
  play.clip = clip;
  play.volume = params.volume;
  play.pitch = params.pitch;
  play.loop = params.loop;
  play.gain = params.gain;
  play.pan = params.pan;
  play.voice = id;
  record_.plays.push_back(std::move(play));
  return id;
}

AudioPlay* NullAudioBackend::Find(AudioVoiceId voice) const {
  if (voice == 0) return nullptr;
  // Recent voices are the ones adjusted most; search from the back.
  for (auto it = record_.plays.rbegin(); it != record_.plays.rend(); ++it)
    if (it->voice == voice) return &*it;
  return nullptr;
}

void NullAudioBackend::Adjust(AudioVoiceId voice, const AudioVoiceParams& params) {
  if (AudioPlay* p = Find(voice); p && p->playing) {
    p->volume = params.volume;
    p->gain = params.gain;
    p->pan = params.pan;
  }
}

void NullAudioBackend::Stop(AudioVoiceId voice) {
  if (AudioPlay* p = Find(voice)) p->playing = false;
}

bool NullAudioBackend::IsPlaying(AudioVoiceId voice) const {
  const AudioPlay* p = Find(voice);
  return p && p->playing;
}

void NullAudioBackend::SetPaused(bool paused) { record_.paused = paused; }

float NullAudioBackend::ClipLength(const AudioClip& clip) {
  auto it = record_.clipLengths.find(clip);
  return it == record_.clipLengths.end() ? 0.0f : it->second;
}

}  // namespace corvel
