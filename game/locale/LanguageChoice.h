#pragma once
// Which of the two languages texts are shown in, per world. The language manager sets it from
// the system language (or the command line's choice); until then everything is in English.

#include "engine/core/World.h"

namespace corvel {

struct LanguageChoice {
  bool chinese = false;
};

inline bool IsChineseLanguage() { return CurrentWorld().Service<LanguageChoice>().chinese; }

}  // namespace corvel
