/*
 * Turns item lists and equipment slots into text and back. ParseItems cuts its text into parallel
 * lists and joins them again by position, so entry i is built from element i of each list;
 * ParseEquipment stores the position beside each value. A bad element costs a skip or a 0 and a
 * warning, while too few parts or a list that ends early stops the reading. Warnings pass through
 * a small collector that caps how many are stored.
 */
#include "game/items/InventoryText.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "engine/core/TextSplit.h"

namespace corvel::inventory_text {

namespace {


// The elements of one list: the empty tail after the last "," is no element.
std::vector<std::string_view> Elements(std::string_view list) {
  // The elements are views into `list`, so they are valid only as long as its text is.
  std::vector<std::string_view> elements = SplitText(list, ',');
  if (!elements.empty() && elements.back().empty()) elements.pop_back();
  return elements;
}

// Quotes a piece of hostile text for a warning: short, printable.
std::string Quoted(std::string_view text) {
  constexpr size_t kShown = 24;
  std::string out = "'";
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    // As unsigned, bytes from 0x80 up compare as large values, so each byte of a multi-byte
    // character becomes one '?'.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out += (c < 0x20 || c >= 0x7F) ? '?' : static_cast<char>(c);
  }
  if (text.size() > kShown) out += "...";
  return out + "'";
}

// Keeps the first kMaxWarnings texts and counts the rest; the destructor adds the count, past the
// cap. Eleven problems give 8 texts and "3 more problems not listed". It holds the list by
// reference, so it must be declared after the list it fills.
class Warnings {
public:
  explicit Warnings(std::vector<std::string>& out) : out_(out) {}
  ~Warnings() {
    if (dropped_ > 0) out_.push_back(std::to_string(dropped_) + " more problems not listed");
  }
  void Add(std::string text) {
    if (out_.size() < kMaxWarnings) out_.push_back(std::move(text));
    else ++dropped_;
  }

private:
  std::vector<std::string>& out_;
  size_t dropped_ = 0;
};

// A number of list `what` at entry i: the value, or 0 with a warning (the documented reading).
int NumberOrZero(std::string_view element, const char* what, size_t i, Warnings& warnings) {
  int value = 0;
  if (ParseInt(element, value)) return value;
  warnings.Add(std::string(what) + " of entry " + std::to_string(i) + " " + Quoted(element) +
               " is not a number; read as 0");
  return 0;
}

}  // namespace

bool ParseInt(std::string_view text, int& out) {
  // std::from_chars accepts a leading '-' but no '+', so one plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12x" fails although 12 was read. `out` is written on success
  // only, so callers keep their default otherwise.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  // 2147483648 fits the 64-bit value and is turned down here.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(value);
  return true;
}

std::string FormatItems(const std::vector<ItemEntry>& entries) {
  std::string keys, counts, tags, shortcuts;
  for (const ItemEntry& e : entries) {
    // Keys are written as they are, so a key must hold no ',' or '|' if ParseItems is to find the
    // same elements again.
    keys += e.key + ",";
    counts += std::to_string(e.num) + ",";
    tags += std::to_string(e.numTag) + ",";
    shortcuts += std::to_string(e.shortcut) + ",";
  }
  return keys + "|" + counts + "|" + tags + "|" + shortcuts;
}

ParsedItems ParseItems(std::string_view text, bool withShortcuts) {
  ParsedItems result;
  Warnings warnings(result.warnings);
  const std::vector<std::string_view> parts = SplitText(text, '|');
  // Parts beyond the needed ones are ignored, so the three-part form also reads a text that
  // carries shortcuts.
  const size_t needed = withShortcuts ? 4 : 3;
  if (parts.size() < needed) {
    warnings.Add("item text has " + std::to_string(parts.size()) + " parts, needs " + std::to_string(needed) +
                 "; nothing read");
    return result;
  }
  result.usable = true;
  const std::vector<std::string_view> keys = Elements(parts[0]);
  const std::vector<std::string_view> counts = Elements(parts[1]);
  const std::vector<std::string_view> tags = Elements(parts[2]);
  const std::vector<std::string_view> shortcuts = withShortcuts ? Elements(parts[3]) : std::vector<std::string_view>{};

  for (size_t i = 0; i < keys.size(); ++i) {
    // An empty key is passed over without a warning. The index still advances, so later keys stay
    // aligned with their counts and tags.
    if (keys[i].empty()) continue;
    if (result.entries.size() >= kMaxEntries) {
      warnings.Add("item text has more than " + std::to_string(kMaxEntries) + " entries; the rest ignored");
      break;
    }
    // Entries read before the cut are kept, and the text still counts as usable.
    if (i >= counts.size() || i >= tags.size() || (withShortcuts && i >= shortcuts.size())) {
      warnings.Add("item text cut off at entry " + std::to_string(i) + " (" + Quoted(keys[i]) +
                   " has no count, tag or shortcut); the rest ignored");
      break;
    }
    ItemEntry entry;
    entry.key = std::string(keys[i]);
    if (entry.key.find_first_of("\r\n") != std::string::npos) {
      warnings.Add("key of entry " + std::to_string(i) + " " + Quoted(keys[i]) + " is not a key; skipped");
      continue;
    }
    int64_t count = 0;
    // Parsed here instead of through ParseInt because the failures differ: "abc" is read as 0 and
    // the entry stays, while 100001 or a number too long for 64 bits drops the entry.
    const std::string_view countText = counts[i];
    const std::string_view digits = !countText.empty() && countText.front() == '+' ? countText.substr(1) : countText;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
      if (error == std::errc::result_out_of_range) {
        warnings.Add("count of entry " + std::to_string(i) + " " + Quoted(countText) + " overflows; skipped");
        continue;
      }
      warnings.Add("count of entry " + std::to_string(i) + " " + Quoted(countText) + " is not a number; read as 0");
      // Needed for a text such as "12x", where from_chars has already stored 12.
      count = 0;
    } else if (count < 0 || count > kMaxCount) {
      warnings.Add("count of entry " + std::to_string(i) + " " + Quoted(countText) + " is outside 0.." +
                   std::to_string(kMaxCount) + "; skipped");
      continue;
    }
    entry.num = static_cast<int>(count);
    entry.numTag = NumberOrZero(tags[i], "tag", i, warnings);
    entry.shortcut = withShortcuts ? NumberOrZero(shortcuts[i], "shortcut", i, warnings) : -1;
    result.entries.push_back(std::move(entry));
  }
  return result;
}

std::string FormatEquipment(const std::vector<int>& indices) {
  std::string text;
  for (const int index : indices) text += std::to_string(index) + ",";
  return text;
}

ParsedEquipment ParseEquipment(std::string_view text, size_t maxElements) {
  ParsedEquipment result;
  Warnings warnings(result.warnings);
  if (text.empty()) return result;
  const std::vector<std::string_view> elements = Elements(text);
  // Counts the elements of the whole text, even when the loop below stops at maxElements.
  result.elements = elements.size();
  for (size_t k = 0; k < elements.size(); ++k) {
    if (k >= maxElements) {
      warnings.Add("equipment text has " + std::to_string(elements.size()) + " elements for " +
                   std::to_string(maxElements) + " slots; the rest ignored");
      break;
    }
    // An empty element gives no value but keeps its place: "5,,12," yields positions 0 and 2.
    if (elements[k].empty()) continue;
    int value = 0;
    if (!ParseInt(elements[k], value)) {
      warnings.Add("equipment element " + std::to_string(k) + " " + Quoted(elements[k]) + " is not a number; skipped");
      continue;
    }
    // -1 is kept as a value like the others; its meaning is left to the caller.
    result.values.push_back({k, value});
  }
  return result;
}

}  // namespace corvel::inventory_text
