#pragma once
// Which output a world's sounds go to, and the world-wide audio state (global pause, master
// volume). Every world starts on the null output, which only records; the program switches the
// one world that has speakers to SDL_mixer at start:
//
//   AudioSystem::UseMixerBackend(world, &resources);
//
// Switching while sounds play drops them (their sources see them as ended).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace corvel {

class Resources;
class World;

struct MixerOptions {
  // The SDL audio driver to ask for ("dummy", "pulseaudio", "alsa"); empty: SDL's own choice.
  std::string driver;
  int frequency = 44100;
  int chunkSize = 1024;  // sample frames per mix: latency against CPU
};

// The bytes of a clip's file (WAV or OGG), or nothing when there is none.
using AudioClipReader = std::function<std::optional<std::string>(const AudioClip& clip)>;

class AudioSystem {
public:
  // The world's output; the null one until another is chosen.
  static AudioBackend& Backend(World& world);
  // Changes whenever the world's output is replaced, so sources can forget voices of the old one.
  static uint32_t Generation(World& world);

  // Switches the world to SDL_mixer. When the device cannot be opened it retries with SDL's
  // silent "dummy" driver; only when that fails too does the world keep the null output, and the
  // result is false. Clips are found through `resources` when given (any case, ".wav" or ".ogg",
  // misses not logged), otherwise through the world's asset reader.
  static bool UseMixerBackend(World& world, Resources* resources = nullptr, const MixerOptions& options = {});
  static void UseNullBackend(World& world);
  static void UseBackend(World& world, std::unique_ptr<AudioBackend> backend);

  // Finds a clip's file: "Sounds/Button" is "Sounds/Button.wav" or "Sounds/Button.ogg".
  static AudioClipReader ClipReader(World& world, Resources* resources);

  static void SetPaused(World& world, bool paused);
  static bool Paused(World& world);
  static void SetMasterVolume(World& world, float volume);
  static float MasterVolume(World& world);
};

}  // namespace corvel
