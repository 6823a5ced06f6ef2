#pragma once
// A scene's sky, ambient light and fog: each time it is enabled (its scene loads) it copies them
// into the world's RenderSettings, where code changes them afterwards. Its fields are those of
// RenderSettings, written flat in the scene.

#include "engine/core/Component.h"
#include "engine/render/RenderSettings.h"

namespace corvel {

class RenderEnvironment : public Component {
public:
  RenderSettings settings;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
};

}  // namespace corvel
