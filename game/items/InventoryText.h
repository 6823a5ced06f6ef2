#pragma once
// The two text forms of an inventory, as pure functions:
//
//   item data text   "CV3,CV7,|1,30,|25,-1,|0,-1,"  keys | counts | tags | shortcuts, one element
//                    per occupied entry, each followed by ","; an empty inventory is "|||"
//   equipment text   "5,-1,-1,12,"                  one registry index per sticker, -1 = nothing
//
// Both arrive from the network and from saves, so parsing never trusts them: it keeps every entry
// it can read and reports each problem as a warning that names it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::inventory_text {

// Counts above this (or below 0) are nobody's honest inventory.
inline constexpr int kMaxCount = 100000;
// Entries read from one text at most; a whole inventory is far smaller.
inline constexpr size_t kMaxEntries = 4096;
// Warnings kept per parse; the rest are summed up in one more.
inline constexpr size_t kMaxWarnings = 8;

struct ItemEntry {
  std::string key;
  int num = 0;
  int numTag = -1;
  int shortcut = -1;
  bool operator==(const ItemEntry&) const = default;
};

struct ParsedItems {
  // False when the text has too few "|"-separated parts to be read at all (the list stays as it is).
  bool usable = false;
  std::vector<ItemEntry> entries;
  std::vector<std::string> warnings;
};

struct EquipmentValue {
  size_t position = 0;
  int index = -1;
};

struct ParsedEquipment {
  // Elements in the text (the empty one after the last "," not counted).
  size_t elements = 0;
  std::vector<EquipmentValue> values;
  std::vector<std::string> warnings;
};

std::string FormatItems(const std::vector<ItemEntry>& entries);
// `withShortcuts`: the full form (four parts, shortcuts read); otherwise three parts are enough
// and shortcuts read as -1.
ParsedItems ParseItems(std::string_view text, bool withShortcuts = true);

std::string FormatEquipment(const std::vector<int>& indices);
// Elements past `maxElements` are not read (warned about once).
ParsedEquipment ParseEquipment(std::string_view text, size_t maxElements);

// Decimal integer with an optional sign; false for anything else, including values out of int range.
bool ParseInt(std::string_view text, int& out);

}  // namespace corvel::inventory_text
