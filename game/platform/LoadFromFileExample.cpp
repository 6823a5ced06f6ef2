#include "game/platform/LoadFromFileExample.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/ContentPackages.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"

namespace corvel {

void LoadFromFileExample::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("PathArr", PathArr);
  v("sceneName", sceneName);
}

void LoadFromFileExample::Start() {
  LogInfo("加载AB包");
  Ref<LoadFromFileExample> self(this);
  auto receive = [self](const std::vector<std::string>& paths) {
    if (self) self->OnPaths(paths);
  };
  ClientIdeSystem::Control(ClientIde::ABPath, ClientIdeSystem::PathsCallback(receive));
}

void LoadFromFileExample::OnPaths(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  PathArr = paths;
  StartRoutine(LoadAll());
}

Routine LoadFromFileExample::LoadAll() {
  ContentPackages& packages = ContentPackages::Of(world());
  co_await WaitUntil{[&packages] { return packages.Ready(); }};
  const size_t total = PathArr.size();
  for (size_t i = 0; i < total; ++i) {
    std::string error;
    if (!packages.Load(PathArr[i], error)) {
      LogError(error);
      failed_ = true;
      co_return;
    }
    const float target = static_cast<float>(i + 1) / static_cast<float>(total);
    while (fill < target) {
      fill = std::min(1.0f, fill + kFillStep);
      if (onFill) onFill(fill);
      co_await WaitRealSeconds{kFillStepSeconds};
    }
  }
  LogInfo("AB包加载完成");
  finished_ = true;
  world().Scenes().LoadScene(sceneName);
}

}  // namespace corvel
