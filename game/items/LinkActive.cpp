/*
 * Adds one step ahead of the base pickup: a non-empty address goes to Open, which logs it and
 * passes it to the opener, if one is set.
 */
#include "game/items/LinkActive.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"

namespace corvel {

void LinkActive::Fields(FieldVisitor& v) {
  ItemData::Fields(v);
  v("Link", Link);
}

void LinkActive::Messages(MessageTable& t) { ItemData::Messages(t); }

void LinkActive::NetOperations(net::NetOperationTable& t) { ItemData::NetOperations(t); }

void LinkActive::Pickup(GameObject* character) {
  if (!character || !IsAlive()) return;
  // An item with a network identity goes on only on the server; one without an identity is handled
  // locally.
  if (Identity() && !IsServer()) return;
  if (!Link.empty()) Open(Link);
  ItemData::Pickup(character);
}

LinkActive::Opener& LinkActive::CurrentOpener() {
  // Built on first use and shared by the whole process, not held per world.
  static Opener opener;
  return opener;
}

void LinkActive::SetOpener(Opener opener) { CurrentOpener() = std::move(opener); }

void LinkActive::Open(const std::string& address) {
  LogInfo(Str("Open link ", address));
  if (const Opener& opener = CurrentOpener()) opener(address);
}

}  // namespace corvel
