#pragma once
// Which Euler component of a bone a bend goes to.

namespace corvel {

enum class BlendAxis : int { X = 0, Y = 1, Z = 2 };

}  // namespace corvel
