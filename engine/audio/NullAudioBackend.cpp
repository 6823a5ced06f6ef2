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
    // The oldest finished ones first; without a clock one-shots never finish here, so the oldest
    // of those go next (long over anywhere else). Loops stay.
    for (const bool evenPlaying : {false, true}) {
      size_t drop = kMaxRecords / 4;
      std::erase_if(record_.plays, [&](const AudioPlay& p) {
        if (drop == 0 || p.loop || (p.playing && !evenPlaying)) return false;
        --drop;
        return true;
      });
      if (record_.plays.size() < kMaxRecords) break;
    }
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
  if (!params.loop) {
    oneShots_.push_back(id);
    while (oneShots_.size() > kMaxOneShots) {
      if (AudioPlay* oldest = Find(oneShots_.front())) oldest->playing = false;
      oneShots_.pop_front();
    }
  }
  return id;
}

AudioPlay* NullAudioBackend::Find(AudioVoiceId voice) const {
  if (voice == 0) return nullptr;
  // Ids only grow and records leave in order, so the list stays sorted by id: every source asks
  // after its voice every frame, and a crowd's footsteps fill thousands of records.
  auto it = std::lower_bound(record_.plays.begin(), record_.plays.end(), voice,
                             [](const AudioPlay& p, AudioVoiceId id) { return p.voice < id; });
  return it != record_.plays.end() && it->voice == voice ? &*it : nullptr;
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
