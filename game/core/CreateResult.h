#pragma once
// The outcome of creating a saved character.

#include <string>

namespace corvel {

struct CreateResult {
  bool IsSuccess = false;
  // Key of the new character; empty when creation failed.
  std::string CharacterKey;
};

}  // namespace corvel
