#pragma once
// The two languages of the game's texts.

#include <cstdint>
#include <string_view>

namespace corvel {

enum class Language : int32_t { English = 0, Chinese = 1 };

constexpr std::string_view LanguageName(Language language) {
  return language == Language::Chinese ? "Chinese" : "English";
}

}  // namespace corvel
