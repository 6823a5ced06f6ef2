/*
 * Turns an advert's picture address into a sprite: asset paths are set at once, web addresses go
 * through a fetcher created on first use. The result arrives through Poll, is decoded, stored as a
 * texture and only then named as the sprite.
 */
#include "game/platform/AdImageLoader.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/HttpFetcher.h"
#include "engine/render/Image.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UiTextures.h"

namespace corvel {

AdImageLoader::AdImageLoader() = default;
// Defined here because the unique_ptr needs the complete HttpFetcher, which the header only
// declares.
AdImageLoader::~AdImageLoader() = default;

bool AdImageLoader::Load(World& world, Ref<UIImage> image, const std::string& url, const std::string& slot) {
  if (!image) return false;
  image->sprite.clear();
  if (url.empty()) return false;
  if (url.find("://") == std::string::npos) {
    image->sprite = url;  // one of the game's own pictures
    return false;
  }
  if (!HttpFetcher::IsAllowedUrl(url)) {
    LogWarning("An advert picture that is not a web address is not loaded");
    return false;
  }
  if (!fetcher_) fetcher_ = std::make_unique<HttpFetcher>();
  LogInfo("开始加载图片");
  const unsigned generation = generation_;
  World* w = &world;
  fetcher_->Fetch(url, [this, w, image, generation, slot](const HttpResult& result) {
    LogInfo("请求完毕");
    if (!result.ok) {
      LogInfo(Str(result.error, "-----------------"));
      return;
    }
    // A download started at generation 4 is dropped if Cancel has since made it 5, so a late
    // picture cannot land in the next advert.
    if (generation != generation_ || !image) return;
    Image picture;
    std::string error;
    if (!Image::Decode(result.body.data(), result.body.size(), picture, error)) {
      LogInfo(Str(error, "-----------------"));
      return;
    }
    const std::string path = "web/" + slot;
    w->Service<UiTextures>().Put(path, std::move(picture));
    image->sprite = path;
    LogInfo("图片加载完成");
  });
  LogInfo("请求中");
  return true;
}

void AdImageLoader::Poll() {
  if (fetcher_) fetcher_->Poll();
}

size_t AdImageLoader::Pending() const { return fetcher_ ? fetcher_->Pending() : 0; }

// Transfers keep running; only their results are ignored.
void AdImageLoader::Cancel() { ++generation_; }

}  // namespace corvel
