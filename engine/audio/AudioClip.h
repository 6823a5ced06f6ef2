#pragma once
// A sound by its resource path ("Sounds/Button"). The mixer backend loads and caches the data
// behind the path; code and templates only ever hold the path.

#include <string>

namespace corvel {

using AudioClip = std::string;

}  // namespace corvel
