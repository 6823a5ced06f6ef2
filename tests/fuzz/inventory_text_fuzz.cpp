// The inventory's two text forms from untrusted bytes (saves, stores, bags, the equipment text a
// client sends): parsing never crashes, keeps its bounds, and what it reads formats back to a
// text that reads the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/items/InventoryText.h"

using namespace corvel::inventory_text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool withShortcuts : {true, false}) {
    const ParsedItems items = ParseItems(text, withShortcuts);
    if (items.entries.size() > kMaxEntries || items.warnings.size() > kMaxWarnings + 1) std::abort();
    for (const ItemEntry& e : items.entries)
      if (e.num < 0 || e.num > kMaxCount || e.key.empty()) std::abort();
    const ParsedItems again = ParseItems(FormatItems(items.entries), true);
    if (!again.warnings.empty() || !(again.entries.size() == items.entries.size())) std::abort();
    for (size_t i = 0; i < again.entries.size(); ++i)
      if (again.entries[i].num != items.entries[i].num || again.entries[i].key != items.entries[i].key) std::abort();
  }
  const ParsedEquipment equipment = ParseEquipment(text, 16);
  if (equipment.values.size() > 16 || equipment.warnings.size() > kMaxWarnings + 1) std::abort();
  for (const EquipmentValue& v : equipment.values)
    if (v.position >= 16) std::abort();
  return 0;
}
