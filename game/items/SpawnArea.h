#pragma once
// Where loot lands: a random point of an object's area and the ground below a point. The area is
// the object's scale: x and z are its width and depth in metres, and points fall on whole metres
// from its centre, so an object of scale 1 always gives its own x and z.

#include <cstddef>

#include "engine/math/Vector3.h"

namespace corvel {

class ItemData;
class Random;
class Transform;
class World;

namespace spawn_area {

// Rays for the ground reach this far down.
inline constexpr float kGroundSearch = 1000;

// The object's position moved by dx and dz, random integers in [-w, w) with w the integer part of
// half the x (and z) scale; 0 where w is 0.
Vector3 RandomPoint(const Transform& area, Random& random);
// The first solid hit straight below `point`, raised by `offset`; the point itself when nothing
// is below it (or the world has no physics).
Vector3 GroundBelow(World& world, const Vector3& point, const Vector3& offset);

// An index below `count` (at least 1), each as likely.
size_t Choose(Random& random, size_t count);
// The item registry's definition of `item`'s kind (the template every peer registered for
// spawning); `item` itself when the registry does not know it or there is none.
const ItemData* RegisteredItem(const ItemData* item);
// Whether a roll in [0, 99] gives a drop at `dropRate` (0..1): when (1 - dropRate) x 99 <= roll,
// so always at 1, about half the time at 0.5, and only on 99 at 0.
bool RollDrops(float dropRate, int roll);

}  // namespace spawn_area
}  // namespace corvel
