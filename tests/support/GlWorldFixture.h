#pragma once
// Test support: a world drawing through the OpenGL backend into an offscreen window of
// Width × Height pixels, opened once per suite. A test skips when this machine cannot make an
// OpenGL 3.3 context. A suite's own SetUp calls this one first and stops when it skipped or
// failed.

#include <memory>
#include <string>
#include <utility>

#include "engine/core/Screen.h"
#include "engine/app/Window.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "support/OffscreenWindow.h"
#include "support/WorldFixture.h"

namespace corvel::test {

template <int Width, int Height>
class GlWorldFixture : public WorldFixture {
protected:
  static void SetUpTestSuite() { window_ = OpenOffscreenWindow(Width, Height, windowError_); }
  static void TearDownTestSuite() { window_.reset(); }

  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no OpenGL context on this machine: " << windowError_;
    RegisterRenderComponents(world.Registry());
    std::string error;
    auto backend = GlRenderBackend::Create(error);
    ASSERT_TRUE(backend) << error;
    gl = backend.get();
    RenderSystem::Of(world).SetBackend(std::move(backend));
    world.Service<Screen>() = {Width, Height};
  }

  GlRenderBackend* gl = nullptr;

private:
  static inline std::unique_ptr<Window> window_;
  static inline std::string windowError_;
};

}  // namespace corvel::test
