/*
 * Turns loosely spelled resource paths into files and listings read through PhysFS. Lookups share
 * one route: SplitSafe checks the path and cuts it into components, Locate finds the stored
 * spelling with IsKind or, failing that, WalkIgnoringCase, and the result is opened, enumerated or
 * handed back. The constructor and destructor count live objects under one process-wide mutex, so
 * PhysFS is started for the first and stopped after the last. Mounting and lookup check ready_
 * first, because PhysFS may have failed to start.
 */
#include "engine/core/Resources.h"

#include "engine/core/Log.h"

#include <physfs.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace corvel {

namespace {

namespace fs = std::filesystem;

// Process-wide PhysFS ownership, shared by every Resources object.
struct PhysfsUsers {
  std::mutex mutex;
  int count = 0;
  bool owned = false;  // false when someone else had initialised PhysFS before us
};

// Being a function-local static, it is built on first use and outlives any static Resources
// object, whose constructor has to call it first.
PhysfsUsers& Users() {
  static PhysfsUsers users;
  return users;
}

// PhysFS clears its last error when the code is fetched, so call this once, directly after the
// call that failed.
std::string PhysfsError() {
  const char* text = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
  return text ? text : "unknown error";
}

// Keeps a refused path readable in the log even when it holds a NUL.
std::string Printable(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c == '\0') out += "\\0";
    else out += c;
  }
  return out;
}

// Splits a resource path into its components, or refuses it with a warning. PhysFS would quietly
// treat a leading '/' as relative, so the checks are ours rather than left to it.
std::optional<std::vector<std::string>> SplitSafe(std::string_view path) {
  // The first reason found also keeps the loop below from running on, so a bad path logs one
  // warning.
  const char* reason = nullptr;
  if (!path.empty() && path.front() == '/') reason = "absolute path";
  else if (path.find('\0') != std::string_view::npos) reason = "NUL character";
  else if (path.find('\\') != std::string_view::npos) reason = "backslash";
  else if (path.find(':') != std::string_view::npos) reason = "':' character";

  std::vector<std::string> parts;
  size_t start = 0;
  while (!reason && start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "." || part == "..") reason = "'.' or '..' component";
    else if (!part.empty()) parts.emplace_back(part);
    // For the last piece end is path.size(), so start moves past it and the loop ends. Empty
    // pieces were dropped: "ui//a.json/" gives {"ui", "a.json"}, and "" gives no parts, which
    // means the root.
    start = end + 1;
  }
  if (reason) {
    LogWarning(Str("Resources: refusing unsafe resource path '", Printable(path), "' (", reason, ")"));
    return std::nullopt;
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  return out;
}

enum class Kind { File, Directory, Any };

// A path PhysFS cannot stat is of no kind. Entries that are neither regular files nor directories,
// such as symbolic links, match only Any.
bool IsKind(const std::string& path, Kind kind) {
  PHYSFS_Stat st;
  if (!PHYSFS_stat(path.c_str(), &st)) return false;
  switch (kind) {
    case Kind::File: return st.filetype == PHYSFS_FILETYPE_REGULAR;
    case Kind::Directory: return st.filetype == PHYSFS_FILETYPE_DIRECTORY;
    case Kind::Any: return true;
  }
  return false;
}

std::vector<std::string> Enumerate(const std::string& dir) {
  std::vector<std::string> names;
  char** list = PHYSFS_enumerateFiles(dir.c_str());
  if (!list) return names;
  for (char** it = list; *it; ++it) names.emplace_back(*it);
  PHYSFS_freeList(list);
  // WalkIgnoringCase relies on this order to choose between case variants.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Folds only A-Z, whatever the locale; all other bytes, UTF-8 sequences included, must match
  // exactly. The size test below comes first because std::equal reads as many characters from b as
  // a has.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

// Depth-first over case variants of each component, exact spelling first, so a directory
// variant that lacks the rest of the path does not hide another one that has it.
bool WalkIgnoringCase(const std::string& prefix, const std::vector<std::string>& parts, size_t index,
                      Kind kind, std::string& out) {
  // out is written only here, on a complete match, so abandoned branches leave it untouched.
  if (index == parts.size()) {
    if (!IsKind(prefix, kind)) return false;
    out = prefix;
    return true;
  }
  const std::string& wanted = parts[index];
  std::vector<std::string> candidates;
  for (std::string& name : Enumerate(prefix)) {
    // Names arrive sorted, so the other variants stay in byte order behind the exact one. For "ui"
    // among "UI", "Ui" and "ui", the order tried is "ui", "UI", "Ui".
    if (name == wanted) candidates.insert(candidates.begin(), std::move(name));
    else if (EqualsIgnoreCase(name, wanted)) candidates.push_back(std::move(name));
  }
  for (const std::string& name : candidates) {
    std::string next = prefix.empty() ? name : prefix + "/" + name;
    // Only a directory can lead to further components; the last component is checked against kind
    // by the recursive call.
    if (index + 1 < parts.size() && !IsKind(next, Kind::Directory)) continue;
    if (WalkIgnoringCase(next, parts, index + 1, kind, out)) return true;
  }
  return false;
}

std::optional<std::string> Locate(const std::vector<std::string>& parts, Kind kind, bool caseFallback) {
  std::string exact = Join(parts, parts.size());
  // The exact spelling costs one stat, while the walk lists a directory for each level it enters,
  // so the walk runs only after a miss.
  if (IsKind(exact, kind)) return exact;
  if (!caseFallback) return std::nullopt;
  std::string found;
  if (WalkIgnoringCase("", parts, 0, kind, found)) return found;
  return std::nullopt;
}

// Mount paths are made absolute so that Unmount matches whatever spelling reached Mount.
std::string MountKey(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) return path;
  // The clean-up works on the text alone and does not resolve symbolic links: with /game as
  // current directory, "mods/../assets/" becomes "/game/assets". A relative path therefore matches
  // at Unmount only if the current directory is the same as at Mount.
  std::string key = absolute.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// Appends to data and may leave part of the file there on a read error, so callers must discard
// data when this returns false.
bool ReadFile(std::string_view path, std::vector<uint8_t>& data) {
  auto parts = SplitSafe(path);
  if (!parts) return false;
  auto found = Locate(*parts, Kind::File, true);
  if (!found) {
    LogError(Str("Resources: cannot read '", path, "': not found"));
    return false;
  }
  PHYSFS_File* file = PHYSFS_openRead(found->c_str());
  if (!file) {
    LogError(Str("Resources: cannot open '", *found, "': ", PhysfsError()));
    return false;
  }
  PHYSFS_sint64 length = PHYSFS_fileLength(file);
  // The length is only a hint for the allocation; PhysFS gives -1 when it cannot tell, and the
  // loop below finds the real end.
  if (length > 0) data.reserve(static_cast<size_t>(length));
  uint8_t chunk[16384];
  bool ok = true;
  for (;;) {
    PHYSFS_sint64 got = PHYSFS_readBytes(file, chunk, sizeof chunk);
    if (got < 0) {
      LogError(Str("Resources: cannot read '", *found, "': ", PhysfsError()));
      ok = false;
      break;
    }
    data.insert(data.end(), chunk, chunk + got);
    // A short read marks the end: 40000 bytes arrive as 16384, 16384 and 7232. A file of exactly
    // 32768 bytes needs a third read, which returns 0.
    if (got < static_cast<PHYSFS_sint64>(sizeof chunk)) break;
  }
  PHYSFS_close(file);
  return ok;
}

}  // namespace

Resources::Resources() {
  PhysfsUsers& users = Users();
  std::lock_guard lock(users.mutex);
  if (users.count == 0) {
    if (PHYSFS_isInit()) {
      users.owned = false;
    } else if (PHYSFS_init(nullptr)) {
      users.owned = true;
    } else {
      LogError(Str("Resources: cannot initialise PhysFS: ", PhysfsError()));
      // The count stays at 0 and ready_ false, so the destructor skips this object and the next
      // one constructed tries again.
      return;
    }
  }
  ++users.count;
  ready_ = true;
}

Resources::~Resources() {
  if (!ready_) return;
  PhysfsUsers& users = Users();
  std::lock_guard lock(users.mutex);
  // If PhysFS was already running before the first object, it is left running for whoever started
  // it.
  if (--users.count == 0 && users.owned) {
    if (!PHYSFS_deinit()) LogError(Str("Resources: PhysFS shutdown failed: ", PhysfsError()));
    users.owned = false;
  }
}

bool Resources::Mount(const std::string& path, bool append, bool package) {
  const char* what = package ? "package" : "directory";
  if (!ready_) {
    LogError(Str("Resources: cannot mount ", what, " '", path, "': PhysFS is not initialised"));
    return false;
  }
  // PhysFS mounts either kind through the same call, so keep a package from being taken for a
  // directory and the other way round.
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  // A path that does not exist, or whose status cannot be read, passes through here so that
  // PHYSFS_mount fails and supplies the error text.
  if (fs::exists(status)) {
    if (package && fs::is_directory(status)) {
      LogError(Str("Resources: cannot mount package '", path, "': it is a directory"));
      return false;
    }
    if (!package && !fs::is_directory(status)) {
      LogError(Str("Resources: cannot mount directory '", path, "': not a directory"));
      return false;
    }
  }
  std::string key = MountKey(path);
  if (!PHYSFS_mount(key.c_str(), nullptr, append ? 1 : 0)) {
    LogError(Str("Resources: cannot mount ", what, " '", path, "': ", PhysfsError()));
    return false;
  }
  return true;
}

bool Resources::MountDirectory(const std::string& dir, bool append) { return Mount(dir, append, false); }

bool Resources::MountPackage(const std::string& zipPath, bool append) { return Mount(zipPath, append, true); }

bool Resources::Unmount(const std::string& path) {
  if (!ready_) {
    LogError(Str("Resources: cannot unmount '", path, "': PhysFS is not initialised"));
    return false;
  }
  std::string key = MountKey(path);
  if (!PHYSFS_unmount(key.c_str())) {
    LogError(Str("Resources: cannot unmount '", path, "': ", PhysfsError()));
    return false;
  }
  return true;
}

bool Resources::Exists(std::string_view path) const {
  if (!ready_) return false;
  auto parts = SplitSafe(path);
  // The root, given as "", counts as existing because it is a directory.
  return parts && Locate(*parts, Kind::Any, true).has_value();
}

std::optional<std::string> Resources::ReadText(std::string_view path) const {
  if (!ready_) return std::nullopt;
  std::vector<uint8_t> data;
  if (!ReadFile(path, data)) return std::nullopt;
  return std::string(data.begin(), data.end());
}

std::optional<std::vector<uint8_t>> Resources::ReadBytes(std::string_view path) const {
  if (!ready_) return std::nullopt;
  std::vector<uint8_t> data;
  if (!ReadFile(path, data)) return std::nullopt;
  return data;
}

std::vector<std::string> Resources::List(std::string_view dir) const {
  if (!ready_) return {};
  auto parts = SplitSafe(dir);
  if (!parts) return {};
  auto found = Locate(*parts, Kind::Directory, true);
  if (!found) return {};
  return Enumerate(*found);
}

std::optional<std::string> Resources::Resolve(std::string_view name,
                                              std::initializer_list<std::string_view> extensions) const {
  if (!ready_) return std::nullopt;
  std::vector<std::vector<std::string>> candidates;
  // Checks every candidate before any lookup, so one refused name+ext makes the whole Resolve
  // fail, even if another extension would have matched.
  auto add = [&](std::string_view ext) {
    auto parts = SplitSafe(Str(name, ext));
    if (!parts) return false;
    candidates.push_back(std::move(*parts));
    return true;
  };
  if (extensions.size() == 0) {
    if (!add("")) return std::nullopt;
  }
  for (std::string_view ext : extensions)
    if (!add(ext)) return std::nullopt;

  // With "icon.PNG" and "icon.jpg" stored, asking for "icon" with {".png", ".jpg"} returns
  // "icon.jpg": the first pass finds it exactly before the second would accept "icon.PNG".
  for (bool caseFallback : {false, true}) {
    for (const auto& parts : candidates) {
      // No parts means the root, which is a directory and can never be the file sought.
      if (parts.empty()) continue;
      if (auto found = Locate(parts, Kind::File, caseFallback)) return found;
    }
  }
  return std::nullopt;
}

std::string Resources::DefaultAssetDirectory() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("CORVEL_ASSETS"); env && *env) return env;

  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // An executable at /opt/corvel/bin/game gives /opt/corvel/share/corvel/assets.
    fs::path installed = (exe.parent_path() / ".." / "share" / "corvel" / "assets").lexically_normal();
    if (fs::is_directory(installed, ec)) return installed.string();
  }
#ifdef CORVEL_SOURCE_ASSETS
  return CORVEL_SOURCE_ASSETS;
#else
  return "assets";
#endif
}

}  // namespace corvel
