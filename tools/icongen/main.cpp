// corvel-icongen: draws the item icons into a folder (normally assets/textures/items), reading the
// items' models from an assets folder.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/icongen/IconModel.h"
#include "tools/icongen/IconRaster.h"
#include "tools/icongen/IconSet.h"

// Exits with 2 for wrong arguments, 1 if any icon failed and 0 when all were written.
int main(int argc, char** argv) {
  using namespace corvel::icongen;
  if (argc != 3) {
    std::cerr << "usage: corvel-icongen <assets folder> <output folder>\n";
    return 2;
  }
  const std::filesystem::path assets = argv[1], dir = argv[2];
  const AssetReader read = [&](const std::string& path) -> std::optional<std::string> {
    // Binary mode hands the bytes on unchanged on every platform; a file that will not open
    // becomes nullopt, which `Load` reports as not found.
    std::ifstream in(assets / path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  std::error_code ec;
  // The error-code overload keeps this from throwing, for instance when the path cannot be
  // created.
  std::filesystem::create_directories(dir, ec);
  int failures = 0;
  for (const IconEntry& icon : ItemIcons()) {
    IconModel model;
    std::string error;
    if (!IconModel::Load(read, icon.model, model, error)) {
      std::cerr << icon.name << ": " << error << "\n";
      ++failures;
      // A broken model costs only its own icon: the rest are still drawn, and the count decides
      // the exit code.
      continue;
    }
    const std::filesystem::path file = dir / (icon.name + ".png");
    if (!DrawIcon(model, icon.view).SavePng(file.string(), error)) {
      std::cerr << error << "\n";
      ++failures;
      continue;
    }
    std::cout << file.string() << "  " << model.parts.size() << " parts\n";
  }
  return failures == 0 ? 0 : 1;
}
