/*
 * Answers the "Pickup" message with a handler that does nothing.
 */
#include "game/items/ItemPickup.h"

namespace corvel {

void ItemPickup::Messages(MessageTable& t) { t.On("Pickup", &ItemPickup::Pickup); }

}  // namespace corvel
