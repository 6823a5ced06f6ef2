#pragma once
// Splitting a text at a separator, keeping empty parts: "a,b," gives {"a", "b", ""}, "" gives
// {""}. The parts point into the text.

#include <string_view>
#include <vector>

namespace corvel {

std::vector<std::string_view> SplitText(std::string_view text, char separator);

}  // namespace corvel
