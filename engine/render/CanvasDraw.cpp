/*
 * Hands out picture ids from one process-wide atomic counter, starting at 1, so threads get
 * different ids without a lock.
 */
#include "engine/render/CanvasDraw.h"

#include <atomic>

namespace corvel {

uint64_t CanvasTexture::NewId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace corvel
