/*
 * Mounts zip packages through the resources set beforehand and remembers the path of each success,
 * so that a repeated load returns true at once.
 */
#include "engine/platform/ContentPackages.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"

namespace corvel {

ContentPackages& ContentPackages::Of(World& world) { return world.Service<ContentPackages>(); }

bool ContentPackages::Load(const std::string& zipPath, std::string& error) {
  if (!resources_) {
    error = "no resources to mount content packages in";
    return false;
  }
  std::error_code ec;
  // Gives different spellings of one path the same key: from /game, "a/../b.zip" and "b.zip" both
  // become /game/b.zip.
  const std::string path = std::filesystem::absolute(zipPath, ec).lexically_normal().string();
  if (std::find(mounted_.begin(), mounted_.end(), path) != mounted_.end()) return true;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = Str("content package '", zipPath, "' not found");
    return false;
  }
  if (!resources_->MountPackage(path)) {
    error = Str("content package '", zipPath, "' is not a readable zip file");
    return false;
  }
  // Recorded only after the mount succeeded, so a failed package can be tried again.
  mounted_.push_back(path);
  return true;
}

}  // namespace corvel
