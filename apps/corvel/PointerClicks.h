#pragma once
// Left clicks from the command line (--click X,Y@SECONDS[,X,Y@SECONDS...]): a scripted run moves the
// pointer to a window point (pixels from the top left, as a screenshot shows it) and clicks there
// at a given time on the unscaled clock, through the same input a mouse goes through.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace corvel {

class ScriptedInputSource;

struct PointerClick {
  float x = 0, y = 0;
  double seconds = 0;
};

// "X,Y@SECONDS[,X,Y@SECONDS...]"; false, with `out` untouched, for anything else (negative or
// non-finite numbers included).
bool ParsePointerClicks(const std::string& text, std::vector<PointerClick>& out);

class PointerClicks : public Component {
public:
  std::vector<PointerClick> clicks;

  void Start() override;
  void Update() override;

private:
  ScriptedInputSource* script_ = nullptr;
  size_t next_ = 0;
};

}  // namespace corvel
