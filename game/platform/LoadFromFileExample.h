#pragma once
// Loads the content packages whose paths the host sends, in order, then the scene named by
// `sceneName` (which may live inside them). `fill` is the loading bar's progress, advanced on real
// time in steps after each package; the bar widget follows it through `onFill`.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace corvel {

class LoadFromFileExample : public Component {
public:
  static constexpr float kFillStep = 0.05f;
  static constexpr float kFillStepSeconds = 0.01f;

  std::vector<std::string> PathArr;
  std::string sceneName;
  float fill = 0;
  std::function<void(float)> onFill;

  void Fields(FieldVisitor& v) override;
  void Start() override;

  // The host's answer; an empty list does nothing.
  void OnPaths(const std::vector<std::string>& paths);
  bool Failed() const { return failed_; }
  bool Finished() const { return finished_; }

private:
  Routine LoadAll();
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace corvel
