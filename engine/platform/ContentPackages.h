#pragma once
// Content packages of a world: zip files mounted in front of the base assets, so that the scenes,
// templates and files inside them load by name through the normal resource path. A package that
// is missing or not a readable zip is reported and nothing is mounted; a package already mounted
// is not mounted twice.

#include <string>
#include <vector>

namespace corvel {

class Resources;
class World;

class ContentPackages {
public:
  static ContentPackages& Of(World& world);

  // The process's resources the packages join; without them every load fails.
  void SetResources(Resources* resources) { resources_ = resources; }
  bool Ready() const { return resources_ != nullptr; }

  // False with `error` set when the package cannot be used.
  bool Load(const std::string& zipPath, std::string& error);
  const std::vector<std::string>& Mounted() const { return mounted_; }

private:
  Resources* resources_ = nullptr;
  std::vector<std::string> mounted_;
};

}  // namespace corvel
