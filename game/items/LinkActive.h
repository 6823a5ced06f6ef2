#pragma once
// A world item that carries a web address: taking it opens the page on the device that runs the
// server (a host's own screen), then it is picked up like any item. Opening goes through a seam
// the program fills on a real desktop run; elsewhere (tests, headless servers) the address is
// only logged.

#include <functional>
#include <string>

#include "game/items/ItemData.h"

namespace corvel {

class LinkActive : public ItemData {
public:
  using Opener = std::function<void(const std::string& address)>;

  std::string Link;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<LinkActive>(); }

  void Pickup(GameObject* character) override;

  // The program's way to open an address in the platform's browser; none: nothing opens.
  static void SetOpener(Opener opener);
  static void Open(const std::string& address);

private:
  static Opener& CurrentOpener();
};

}  // namespace corvel
