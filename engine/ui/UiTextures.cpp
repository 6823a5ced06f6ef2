/*
 * Keeps a heap entry for each path asked for, so the pointer Get returns stays valid while the map
 * grows or Put swaps the image inside.
 */
#include "engine/ui/UiTextures.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace corvel {

const UiTextures::Entry* UiTextures::Get(World& world, std::string_view path) {
  if (path.empty()) return nullptr;
  auto it = entries_.find(std::string(path));
  if (it != entries_.end()) return it->second.get();
  auto entry = std::make_unique<Entry>();
  entry->texture.id = CanvasTexture::NewId();
  std::optional<std::string> bytes = world.ReadAsset(path);
  if (!bytes) bytes = world.ReadAsset(std::string(path) + ".png");
  std::string error = "no such resource";
  if (bytes && Image::Decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), entry->image, error)) {
    entry->loaded = true;
    entry->texture.image = &entry->image;
    entry->texture.version = 1;
  } else {
    LogWarning(Str("Canvas picture '", path, "' does not load (", error, "); drawn plain white"));
  }
  // A failed entry is stored too, so the next Get finds it without another read or warning.
  return entries_.emplace(std::string(path), std::move(entry)).first->second.get();
}

void UiTextures::Put(const std::string& path, Image image) {
  auto& slot = entries_[path];
  if (!slot) {
    slot = std::make_unique<Entry>();
    slot->texture.id = CanvasTexture::NewId();
  }
  slot->image = std::move(image);
  slot->loaded = !slot->image.Empty();
  slot->texture.image = slot->loaded ? &slot->image : nullptr;
  // The id stays while the version rises, from 1 to 2 for a loaded picture, which marks the pixels
  // as changed.
  ++slot->texture.version;
}

}  // namespace corvel
