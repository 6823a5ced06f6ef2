#pragma once
// Fills the advert canvases' pictures. A web address (http or https) is fetched once, on the
// fetcher's worker, and becomes the picture "web/<slot>" over its full rectangle (a slot's next
// picture replaces it, so adverts shown all day keep a fixed number of pictures); a
// path without a scheme is a picture of the game's assets (the desktop host's house adverts); any
// other address (file://, ftp://…) is refused, since advert data comes from outside. A failed
// fetch or a picture that does not decode leaves the image empty. The owner polls each frame.

#include <memory>
#include <string>

#include "engine/core/Ref.h"

namespace corvel {

class HttpFetcher;
class UIImage;
class World;

class AdImageLoader {
public:
  AdImageLoader();
  ~AdImageLoader();
  AdImageLoader(const AdImageLoader&) = delete;
  AdImageLoader& operator=(const AdImageLoader&) = delete;

  // Empties the image, then starts filling it from `url`; true when a download started.
  bool Load(World& world, Ref<UIImage> image, const std::string& url, const std::string& slot);
  // Hands finished downloads to their images (images gone since are skipped).
  void Poll();
  // Downloads in flight.
  size_t Pending() const;
  // Forgets the downloads in flight: their pictures will not be shown (the advert was reset).
  void Cancel();

private:
  std::unique_ptr<HttpFetcher> fetcher_;
  unsigned generation_ = 0;
};

}  // namespace corvel
