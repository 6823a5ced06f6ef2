/*
 * Synthesises the game's sounds from formulas and seeded noise, with no recorded input. Small
 * generators, filters and envelopes feed shared recipes such as `Shot`, `Whoosh` and `Blips`, and
 * the public functions call these with fixed numbers or mix their own. A sound is built in one
 * pattern: allocate silence, write or add samples by time, then normalise to a chosen peak. Noise
 * and filters carry state from sample to sample, so the order and number of their calls shape the
 * result.
 */
#include "tools/soundgen/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace corvel::soundgen {
namespace {

constexpr double kTau = 2 * std::numbers::pi;

// xorshift32: fixed noise on every machine.
class Noise {
public:
  // A zero state would stay zero for good under xorshift, so seed 0 is replaced by 1.
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The state runs from 1 to 2^32 - 1, so the result lies strictly between -1 and 1; a state of
    // 2^31 gives 0.
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

private:
  uint32_t state_;
};

// One-pole low-pass: a darker noise for thuds and breath.
class LowPass {
public:
  // The share of the gap to the input closed per sample: 900 Hz at a rate of 44100 gives about
  // 0.12. A higher cutoff brings it nearer 1, which lets more treble through.
  LowPass(double cutoffHz, int rate) : a_(1 - std::exp(-kTau * cutoffHz / rate)) {}
  // Remembers its last output, so call it once per sample, in order, with one instance per voice.
  double operator()(double x) { return y_ += a_ * (x - y_); }

private:
  double a_;
  double y_ = 0;
};

double Triangle(double phase) {  // phase in cycles
  const double f = phase - std::floor(phase);
  // Starts each cycle at -1, crosses 0 at a quarter, peaks at 1 halfway and falls back.
  return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
}

double Saw(double phase) { return 2 * (phase - std::floor(phase)) - 1; }

// Attack-then-exponential-decay envelope that reaches exactly 0 at `length` seconds.
double Pluck(double t, double attack, double decay, double length) {
  // Negative times are allowed and silent, which lets `Footstep` delay its toe by simply shifting
  // `t`.
  if (t < 0 || t >= length) return 0;
  const double rise = t < attack ? t / attack : 1.0;
  // Stays at 1 during the attack, so only `rise` acts there; the decay is counted from the
  // attack's end.
  const double fall = std::exp(-(t - std::min(t, attack)) / decay);
  const double end = std::exp(-(length - attack) / decay);
  // Subtracting the value the decay would have at `length` and rescaling gives 1 after the attack
  // and 0 at the end, so no step is heard. With attack 0.008, decay 0.1 and length 0.3, `end` is
  // about 0.054, and at 0.108 s the level is (0.368 - 0.054) / 0.946, about 0.33.
  return rise * std::max(0.0, (fall - end) / (1 - end));
}

// Twelve semitones double the pitch: 12 gives 880 Hz, 3 about 523 Hz and -9 about 262 Hz.
double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

Sound Make(std::string name, int rate, double seconds) {
  Sound s;
  s.name = std::move(name);
  s.sampleRate = rate;
  s.samples.assign(static_cast<size_t>(std::lround(seconds * rate)), 0.0f);
  return s;
}

// Scales to a peak of `peak`, so every sound sits at the same loudness ceiling.
void Normalise(Sound& s, float peak = 0.7f) {
  float max = 0;
  for (float v : s.samples) max = std::max(max, std::abs(v));
  // Silence has no peak to scale by, and dividing by it would fill the sound with NaN.
  if (max <= 0) return;
  for (float& v : s.samples) v *= peak / max;
}

// Adds a plucked tone (triangle with a soft sine octave) at `start` seconds.
void AddNote(Sound& s, double start, double length, double hz, double level) {
  const int rate = s.sampleRate;
  const auto first = static_cast<size_t>(std::lround(start * rate));
  const auto count = static_cast<size_t>(std::lround(length * rate));
  // Notes are added to what is already there, so they may overlap; whatever runs past the sound's
  // end is cut.
  for (size_t i = 0; i < count && first + i < s.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double tone = 0.8 * Triangle(hz * t) + 0.2 * std::sin(kTau * 2 * hz * t);
    s.samples[first + i] += static_cast<float>(level * Pluck(t, 0.008, length / 3, length) * tone);
  }
}


// A shot: a noise crack through a low-pass that closes as it decays, over a falling low thump.
Sound Shot(std::string name, uint32_t seed, int rate, double seconds, double cutoffHz, double thumpHz, double decay) {
  Sound s = Make(std::move(name), rate, seconds);
  Noise noise(seed);
  // Both filters hear the same noise. The brighter one dies four times as fast as the one at a
  // quarter of its cutoff, and that makes the shot darken as it fades.
  LowPass crack(cutoffHz, rate);
  LowPass tail(cutoffHz / 4, rate);
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double n = noise.Next();
    const double body = 0.8 * crack(n) * std::exp(-t / (decay * 0.25)) + 0.9 * tail(n) * std::exp(-t / decay);
    // Since the slowdown sits inside the phase, the pitch heard is `thumpHz` * (1 - 0.6 * t /
    // seconds): the pistol's 140 Hz ends at 56 Hz.
    const double thump = std::sin(kTau * thumpHz * t * (1 - 0.3 * t / seconds)) * std::exp(-t / (decay * 0.6));
    s.samples[i] = static_cast<float>((body + 0.7 * thump) * Pluck(t, 0.0008, decay, seconds));
  }
  Normalise(s, 0.8f);
  return s;
}

// Metal clicks at the given times: a bright tick ringing briefly at `hz`.
Sound Clicks(std::string name, uint32_t seed, int rate, double seconds, std::initializer_list<double> times, double hz) {
  Sound s = Make(std::move(name), rate, seconds);
  Noise noise(seed);
  for (double start : times) {
    const auto first = static_cast<size_t>(std::lround(start * rate));
    // Each click is cut after 50 ms, when its ring has decayed to e^-5, below one percent.
    for (size_t i = 0; first + i < s.samples.size() && i < static_cast<size_t>(0.05 * rate); ++i) {
      const double t = static_cast<double>(i) / rate;
      const double ring = std::sin(kTau * hz * t) * std::exp(-t / 0.01);
      const double tick = noise.Next() * std::exp(-t / 0.002);
      s.samples[first + i] += static_cast<float>(0.6 * ring + 0.8 * tick);
    }
  }
  Normalise(s, 0.6f);
  return s;
}

// Air: noise whose low-pass opens and closes over the sound (swings, throws, rustles, pouring).
Sound Whoosh(std::string name, uint32_t seed, int rate, double seconds, double lowHz, double highHz, double flutterHz) {
  Sound s = Make(std::move(name), rate, seconds);
  Noise noise(seed);
  double y = 0;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double shape = std::sin(std::numbers::pi * t / seconds);
    // Squaring keeps the filter low near both ends. For the swing's 300 to 3500 Hz, a quarter of
    // the way in `shape` squared is 0.5 and the cutoff 1900 Hz.
    const double cutoff = lowHz + (highHz - lowHz) * shape * shape;
    // A low-pass written out by hand, because `LowPass` fixes its cutoff at construction and this
    // one moves with each sample.
    y += (1 - std::exp(-kTau * cutoff / rate)) * (noise.Next() - y);
    // Swings the level between 0.2 and 1; a rate of 0 switches it off.
    const double flutter = flutterHz > 0 ? 0.6 + 0.4 * std::sin(kTau * flutterHz * t) : 1.0;
    s.samples[i] = static_cast<float>(y * shape * flutter);
  }
  Normalise(s, 0.5f);
  return s;
}

// Short pitched blips (gulps, crunches, knocks): decaying sines, each with a touch of noise.
Sound Blips(std::string name, uint32_t seed, int rate, double seconds, std::initializer_list<double> times, double hz,
            double glide, double decay, double grit) {
  Sound s = Make(std::move(name), rate, seconds);
  Noise noise(seed);
  LowPass dark(1200, rate);
  for (double start : times) {
    const auto first = static_cast<size_t>(std::lround(start * rate));
    // Six decay times leave about 0.25 percent of the tone. Drink blips last 0.3 s but start 0.26
    // s apart, so their tails overlap and add up.
    for (size_t i = 0; first + i < s.samples.size() && i < static_cast<size_t>(6 * decay * rate); ++i) {
      const double t = static_cast<double>(i) / rate;
      // The pitch heard is `hz` * (1 + 2 * glide * t), so eating at 180 Hz with glide -1.5 has
      // dropped to 126 Hz after 0.1 s.
      const double tone = std::sin(kTau * hz * t * (1 + glide * t)) * std::exp(-t / decay);
      s.samples[first + i] += static_cast<float>(tone + grit * dark(noise.Next()) * std::exp(-t / decay));
    }
  }
  Normalise(s, 0.55f);
  return s;
}

}  // namespace

Sound ButtonClick(int rate) {
  Sound s = Make("Button", rate, 0.06);
  Noise noise(0xC11C);
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double body = std::exp(-t / 0.008) * (std::sin(kTau * 1800 * t) + 0.4 * std::sin(kTau * 3600 * t));
    // Noise only in the first 2 ms, fading linearly to 0 so that it stops without a jump.
    const double tick = t < 0.002 ? noise.Next() * (1 - t / 0.002) : 0.0;
    s.samples[i] = static_cast<float>(body + 0.5 * tick) * static_cast<float>(Pluck(t, 0.0005, 0.02, 0.06));
  }
  Normalise(s, 0.6f);
  return s;
}

Sound Footstep(int rate) { return Footstep("Footstep", 0xF007, 1.0, rate); }

Sound Footstep(std::string name, uint32_t seed, double pitch, int rate) {
  Sound s = Make(std::move(name), rate, 0.24);
  Noise noise(seed);
  // `pitch` scales the filter and the thump and also divides the toe's delay, so it must be above
  // 0. At 0.9 the toe comes after 61 ms and ends at 0.221 s, inside the 0.24 s; below about 0.69
  // it would be cut off.
  LowPass dark(700 * pitch, rate);
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // Heel, then a softer toe 55 ms later.
    const double env = Pluck(t, 0.003, 0.035, 0.16) + 0.5 * Pluck(t - 0.055 / pitch, 0.004, 0.03, 0.16);
    const double thump = Pluck(t, 0.002, 0.03, 0.12) * std::sin(kTau * 85 * pitch * t);
    s.samples[i] = static_cast<float>(dark(noise.Next()) * 3 * env + 0.6 * thump);
  }
  Normalise(s, 0.65f);
  return s;
}

Sound PainGrunt(int rate) {
  Sound s = Make("Pain", rate, 0.45);
  Noise noise(0xA1A1);
  LowPass throat(900, rate);
  LowPass breath(2500, rate);
  double phase = 0;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double u = t / 0.45;
    const double hz = 190 - 80 * u + 6 * std::sin(kTau * 7 * t);  // falls, with a shake
    // The phase is summed step by step because the pitch keeps changing; `hz * t` would apply the
    // current pitch to all the time already passed.
    phase += hz / rate;
    const double voiced = throat(Saw(phase) + 0.3 * noise.Next());
    // A quick 25 ms rise, then a curve that reaches 0 at the sound's end, where `u` is 1.
    const double env = (t < 0.025 ? t / 0.025 : 1.0) * std::pow(1 - u, 1.5);
    s.samples[i] = static_cast<float>(env * (voiced + 0.35 * breath(noise.Next())));
  }
  Normalise(s, 0.7f);
  return s;
}

Sound WinJingle(int rate) {
  Sound s = Make("Win", rate, 1.2);
  const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
  // The last note starts at 0.36 s and lasts 0.84 s, filling the 1.2 s exactly; change these
  // numbers together.
  for (int n = 0; n < 4; ++n) AddNote(s, n * 0.12, n == 3 ? 0.84 : 0.3, NoteHz(notes[n]), 1.0);
  Normalise(s);
  return s;
}

Sound LostJingle(int rate) {
  Sound s = Make("Lost", rate, 1.4);
  const int notes[] = {-2, -6, -9};  // G4 E♭4 C4, slow and falling
  for (int n = 0; n < 3; ++n) AddNote(s, n * 0.3, n == 2 ? 0.8 : 0.45, NoteHz(notes[n]), 1.0);
  Normalise(s);
  return s;
}

Sound MusicLoop(int rate) {
  // 120 beats a minute, two bars a chord: A minor, F, C, G.
  constexpr double kBeat = 0.5;
  // Sixteen beats of half a second make 8 s. The last notes end right at that point and the first
  // start from 0, so the loop joins without a click.
  Sound s = Make("Music", rate, 16 * kBeat);
  s.ogg = true;
  const int roots[] = {-12, -16, -21, -14};  // A3 F3 C3 G3
  const int thirds[] = {3, 4, 4, 4};         // minor, then major
  for (int chord = 0; chord < 4; ++chord) {
    const double start = chord * 4 * kBeat;
    const int root = roots[chord];
    // Octave, third, fifth and next octave above the root: for A minor, offsets 0, 3, 7 and 12
    // from A4.
    const int tones[] = {root + 12, root + 12 + thirds[chord], root + 19, root + 24};
    for (int beat = 0; beat < 4; ++beat) {
      AddNote(s, start + beat * kBeat, kBeat, NoteHz(root - 12), 0.9);  // bass on each beat
      for (int half = 0; half < 2; ++half) {
        const int step = beat * 2 + half;
        // Eight half-beats climb the four tones and come partway down again; `step` runs from 0 to
        // 7, so the list needs eight entries.
        const int order[] = {0, 1, 2, 3, 2, 1, 2, 3};
        AddNote(s, start + step * kBeat / 2, kBeat / 2, NoteHz(tones[order[step]]), 0.45);
      }
    }
  }
  Normalise(s, 0.6f);
  return s;
}

std::vector<Sound> ItemSounds(int rate) {
  // Each row has its own seed and starts its own noise, so adding or moving rows leaves the other
  // sounds unchanged.
  return {
      Shot("Items/PistolShot", 0x9001, rate, 0.35, 5000, 140, 0.06),
      Shot("Items/SmgShot", 0x9002, rate, 0.25, 5500, 160, 0.045),
      Shot("Items/RifleShot", 0x9003, rate, 0.45, 4500, 110, 0.08),
      Shot("Items/ShotgunBlast", 0x9004, rate, 0.7, 3000, 80, 0.14),
      Shot("Items/SniperShot", 0x9005, rate, 0.9, 4000, 70, 0.18),
      Clicks("Items/Reload", 0x9006, rate, 0.45, {0.0, 0.22}, 2400),
      Clicks("Items/ReloadComplete", 0x9007, rate, 0.2, {0.0, 0.07}, 3200),
      Clicks("Items/Pickup", 0x9008, rate, 0.18, {0.0, 0.05}, 1500),
      Whoosh("Items/Swing", 0x9009, rate, 0.3, 300, 3500, 0),
      Whoosh("Items/Throw", 0x900A, rate, 0.4, 200, 2200, 0),
      Whoosh("Items/Heal", 0x900B, rate, 0.8, 800, 4000, 14),
      Blips("Items/Eat", 0x900C, rate, 0.7, {0.0, 0.22, 0.44}, 180, -1.5, 0.03, 1.2),
      Blips("Items/Drink", 0x900D, rate, 0.8, {0.0, 0.26, 0.52}, 220, -2.0, 0.05, 0.2),
      Blips("Items/Place", 0x900E, rate, 0.4, {0.0, 0.09}, 170, 0, 0.05, 0.8),
      Whoosh("Items/Pour", 0x900F, rate, 1.2, 400, 1500, 9),
      Shot("Items/Explosion", 0x9010, rate, 1.8, 1600, 42, 0.35),
      Whoosh("Items/SmokeHiss", 0x9011, rate, 2.5, 900, 5000, 0),
      Clicks("Items/EmptyClick", 0x9012, rate, 0.12, {0.0}, 4200),
      Clicks("Items/Knock", 0x9013, rate, 0.15, {0.0}, 900),
      Shot("Items/ImpactFlesh", 0x9014, rate, 0.2, 900, 90, 0.04),
      Shot("Items/ImpactEarth", 0x9015, rate, 0.25, 1400, 60, 0.06),
      Blips("Items/ImpactMetal", 0x9016, rate, 0.5, {0.0}, 1900, -0.2, 0.12, 0.4),
  };
}

std::vector<Sound> GameSounds() {
  std::vector<Sound> sounds = {ButtonClick(),
                               Footstep(),
                               Footstep("Footstep2", 0x57E9, 0.9),
                               Footstep("Footstep3", 0xB007, 1.12),
                               PainGrunt(),
                               WinJingle(),
                               LostJingle(),
                               MusicLoop()};
  // The temporary vector lives until the loop ends, so its sounds can be moved out instead of
  // copied.
  for (Sound& s : ItemSounds()) sounds.push_back(std::move(s));
  return sounds;
}

}  // namespace corvel::soundgen
