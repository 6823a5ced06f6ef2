#pragma once
// The game's sounds, made from sine, triangle and noise with envelopes. Deterministic: the same
// code gives the same samples (the noise is our own generator).

#include <cstdint>
#include <string>
#include <vector>

namespace corvel::soundgen {

struct Sound {
  std::string name;    // file name without extension, under the sounds folder ("Button", "Items/Pickup")
  bool ogg = false;    // written as Ogg Vorbis rather than WAV
  int sampleRate = 22050;
  std::vector<float> samples;  // mono, -1…1
  double Seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
};

Sound ButtonClick(int sampleRate = 22050);
Sound Footstep(int sampleRate = 22050);
// Another step on the same ground: its own noise, heel-to-toe timing and pitch scaled by `pitch`.
Sound Footstep(std::string name, uint32_t seed, double pitch, int sampleRate = 22050);
Sound PainGrunt(int sampleRate = 22050);
Sound WinJingle(int sampleRate = 22050);
Sound LostJingle(int sampleRate = 22050);
// Eight seconds of four chords that loop without a seam: every note ends inside its own beat.
Sound MusicLoop(int sampleRate = 22050);

// The items' sounds, in the folder "Items" ("Items/RifleShot"): shots, reloads, pickups, swings,
// throws and the use of food, medicine, placeables and fuel.
std::vector<Sound> ItemSounds(int sampleRate = 22050);

// Everything the game ships, in the order the generator writes it.
std::vector<Sound> GameSounds();

}  // namespace corvel::soundgen
