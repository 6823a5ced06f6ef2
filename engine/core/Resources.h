#pragma once
// Read-only resource files by path, through PhysFS, over the assets directory and any mounted
// zip content packages.
//
// PhysFS is process-global, and so is the search path: every Resources object in the process
// (one per world) sees the same mounts, and a mount or unmount made through any of them is seen
// by all. The first live object initialises PhysFS and the last one shuts it down, which drops
// every mount; destroying an object that is not the last leaves the mounts in place.
//
// Lookup walks the search path front to back and the first element holding a path wins, so a
// package mounted in front overrides the base assets file by file.
//
// Resource paths are relative and '/'-separated ("ui/MainPanel.json"). Absolute paths, "." and
// ".." components, backslashes, ':' and NUL are refused with a warning, never passed on. When a
// path is missing as spelled, directory and file names are matched ignoring ASCII case (game
// code writes "UI/MainPanel.json", the assets folder is "ui/"); an exact spelling always wins,
// and among several case variants the first in byte order is used.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

class Resources {
public:
  Resources();
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // Adds a directory to the search path, at the end (append) or in front. Relative directories
  // are made absolute against the current directory, and Unmount takes the same spelling.
  bool MountDirectory(const std::string& dir, bool append = true);
  // Adds a zip package to the search path; by default in front, so it overrides the base assets.
  bool MountPackage(const std::string& zipPath, bool append = false);
  // Removes a directory or package mounted with the same path.
  bool Unmount(const std::string& path);

  // True for a file or a directory.
  bool Exists(std::string_view path) const;
  // Missing files and read failures log an error and give nullopt.
  std::optional<std::string> ReadText(std::string_view path) const;
  std::optional<std::vector<uint8_t>> ReadBytes(std::string_view path) const;
  // Names of the files and directories directly inside dir ("" is the root), merged over the
  // search path and sorted bytewise; empty when dir is missing.
  std::vector<std::string> List(std::string_view dir) const;

  // The stored path of the first file among name+ext for each extension in order (an empty list
  // tries the bare name). Exact spellings of every candidate are tried before any case-insensitive
  // match. Directories never match.
  std::optional<std::string> Resolve(std::string_view name,
                                     std::initializer_list<std::string_view> extensions) const;

  // $CORVEL_ASSETS when set; else <directory of the executable>/../share/corvel/assets when that
  // exists (an installed build); else the source tree's assets folder.
  static std::string DefaultAssetDirectory();

private:
  bool Mount(const std::string& path, bool append, bool package);

  bool ready_ = false;
};

}  // namespace corvel
