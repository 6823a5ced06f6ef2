// corvel-soundgen: writes the game's synthesised sounds into a folder (normally assets/sounds).

#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/soundgen/OggEncoder.h"
#include "tools/soundgen/SoundSynth.h"
#include "tools/soundgen/WavEncoder.h"

int main(int argc, char** argv) {
  using namespace corvel::soundgen;
  // Exit code 2 means wrong usage, 1 a file that could not be written.
  if (argc != 2) {
    std::cerr << "usage: corvel-soundgen <output folder>\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const Sound& sound : GameSounds()) {
    const std::filesystem::path file = dir / (sound.name + (sound.ogg ? ".ogg" : ".wav"));
    // A name such as "Items/Pickup" holds a subfolder, which must exist before the stream opens,
    // since ofstream creates no folders.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string bytes = sound.ogg ? EncodeOgg(sound) : EncodeWav(sound);
    // Binary mode stops Windows from expanding 0x0A bytes into two.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // A failed open also lands here, and the run stops with earlier files left in place.
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      std::cerr << "cannot write " << file << "\n";
      return 1;
    }
    std::cout << file.string() << "  " << sound.Seconds() << " s, " << bytes.size() << " bytes\n";
  }
  return 0;
}
