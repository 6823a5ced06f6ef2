/*
 * Converts saved state to text and back without touching the store or the game. Each Format
 * function has a parser that accepts damaged input: it keeps what reads, puts defaults in place of
 * the rest and reports problems as warnings for the caller to log. Numbers pass through
 * FormatFloat and ParseFloat, so no infinity or NaN gets into or out of a save. Separators are not
 * escaped, so the layouts themselves decide which fields may contain one.
 */
#include "game/persistence/SaveText.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/TextSplit.h"
#include "game/items/InventoryText.h"

namespace corvel::save_text {

namespace {

// Enough of a bad value to recognise it in a log line, never a whole text.
std::string Excerpt(std::string_view text) {
  constexpr size_t kShown = 24;
  return text.size() <= kShown ? std::string(text) : Str(text.substr(0, kShown), "...");
}

// Once kMaxWarnings messages are held, further ones are only counted, so a badly damaged text
// can't flood the log.
void Warn(std::vector<std::string>& warnings, size_t& dropped, std::string message) {
  if (warnings.size() < kMaxWarnings)
    warnings.push_back(std::move(message));
  else
    ++dropped;
}

// Call once, after the last Warn. The line it adds may come on top of kMaxWarnings.
void Summarise(std::vector<std::string>& warnings, size_t dropped) {
  if (dropped > 0) warnings.push_back(Str(dropped, " more problems"));
}

// `count` floats from `parts`; false when any part does not read (it reads as 0).
bool ReadFloats(const std::vector<std::string_view>& parts, float* out, size_t count) {
  // The caller must make sure that parts has at least count entries. An unreadable part doesn't
  // stop the loop: "1,x,3" gives 1, 0, 3 and false.
  bool all = true;
  for (size_t i = 0; i < count; ++i) {
    out[i] = 0;
    if (!ParseFloat(parts[i], out[i])) {
      out[i] = 0;
      all = false;
    }
  }
  return all;
}

}  // namespace


// Seven significant digits at first, so 0.1f is written as "0.1" and 1234.5678f as "1234.568".
// Infinity and NaN are written as 0, because ParseFloat would reject them. A text is returned only
// after it has been read back.
std::string FormatFloat(float value) {
  if (!std::isfinite(value)) value = 0;
  if (value == 0) value = 0;  // no "-0"
  char text[32];
  float back = 0;
  // Rounded to seven digits, a value next to the largest float reads back as out of range: then
  // the shortest form that reads back.
  for (const bool rounded : {true, false}) {
    const std::to_chars_result r = rounded
                                       ? std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7)
                                       : std::to_chars(text, text + sizeof text, value);
    if (r.ec != std::errc()) continue;
    const std::string_view written(text, static_cast<size_t>(r.ptr - text));
    if (ParseFloat(written, back)) return std::string(written);
  }
  return "0";
}

// The whole text must be one finite number: "1.5x", "inf" and an empty text fail and leave out
// unchanged.
bool ParseFloat(std::string_view text, float& out) {
  // std::from_chars takes no leading plus, so one is removed here; a second one is an error.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

std::string FormatVector(const Vector3& v) {
  return Str(FormatFloat(v.x), ",", FormatFloat(v.y), ",", FormatFloat(v.z));
}

std::string FormatRotation(const Quaternion& q) {
  return Str(FormatFloat(q.x), ",", FormatFloat(q.y), ",", FormatFloat(q.z), ",", FormatFloat(q.w));
}

// The user must stay first, because PlayerSave::ReadData takes the text before the first
// underscore as the owner.
std::string SaveKey(std::string_view uid, std::string_view scene, std::string_view characterKey,
                    std::string_view playerName) {
  return Str(uid, "_", scene, "_", characterKey, "_", playerName);
}

// The order is the one ParseTransfer counts on. Only the player name may contain the separator; in
// any other field it would shift the fields after it. The bytes go in as int because uint8_t is a
// character type and could be written as one.
std::string FormatTransfer(const PlayerSaveData& d) {
  const char s = kFieldSeparator;
  return Str(d.UID, s, d.PlayerName, s, d.ItemData, s, d.EquipData, s, d.FPSItemIndex, s, d.Position, s, d.LevelName, s,
             int{d.Food}, s, int{d.Water}, s, int{d.Health}, s, d.CharacterKey);
}

ParsedTransfer ParseTransfer(std::string_view text) {
  ParsedTransfer out;
  const std::vector<std::string_view> f = SplitText(text, kFieldSeparator);
  if (f.size() < kFieldCount) {
    out.warnings.push_back(Str("a save text of ", f.size(), " fields, not ", kFieldCount, "; not used"));
    return out;
  }
  // Fields 1 .. n-10 are the name; the nine after it are the tail of the record.
  const size_t nameEnd = f.size() - (kFieldCount - 2);
  const size_t t = nameEnd;  // index of ItemData
  PlayerSaveData d;
  d.UID = f[0];
  // Cut from the original text, from the start of the first name field to the end of the last, so
  // the separators within the name survive. This relies on the fields being views into text.
  d.PlayerName = text.substr(static_cast<size_t>(f[1].data() - text.data()),
                             static_cast<size_t>(f[nameEnd - 1].data() + f[nameEnd - 1].size() - f[1].data()));
  d.ItemData = f[t];
  d.EquipData = f[t + 1];
  d.Position = f[t + 3];
  d.LevelName = f[t + 4];
  d.CharacterKey = f[t + 8];
  size_t dropped = 0;
  if (!f[t + 2].empty() && !inventory_text::ParseInt(f[t + 2], d.FPSItemIndex)) {
    d.FPSItemIndex = 0;
    Warn(out.warnings, dropped, Str("FPSItemIndex '", Excerpt(f[t + 2]), "' is no number; read as 0"));
  }
  const char* byteNames[] = {"Food", "Water", "Health"};
  uint8_t* bytes[] = {&d.Food, &d.Water, &d.Health};
  for (size_t i = 0; i < 3; ++i) {
    const std::string_view field = f[t + 5 + i];
    int value = 0;
    // An empty field is 0 without a warning; "300" or "abc" is 0 with one.
    if (field.empty()) continue;
    if (!inventory_text::ParseInt(field, value) || !ToByte(value, *bytes[i]))
      Warn(out.warnings, dropped, Str(byteNames[i], " '", Excerpt(field), "' is no value of 0 to 255; read as 0"));
  }
  // Only a warning: the text is kept as it came, and whoever applies it parses it again.
  if (!d.Position.empty()) {
    if (const ParsedPosition p = ParsePosition(d.Position); !p.usable || p.damaged)
      Warn(out.warnings, dropped, Str("Position '", Excerpt(d.Position), "' does not read as x,y,z"));
  }
  Summarise(out.warnings, dropped);
  out.data = std::move(d);
  return out;
}

ParsedPosition ParsePosition(std::string_view text) {
  ParsedPosition out;
  const std::vector<std::string_view> parts = SplitText(text, ',');
  // Too few parts leave no usable place. Beyond that, damage is only flagged: "1,2,3,4" gives 1,
  // 2, 3, usable and damaged.
  if (parts.size() < 3) return out;
  float xyz[3];
  out.usable = true;
  out.damaged = !ReadFloats(parts, xyz, 3) || parts.size() > 3;
  out.position = {xyz[0], xyz[1], xyz[2]};
  return out;
}

// Out of range becomes 0 rather than the nearest limit, so 256 gives 0 and false.
bool ToByte(int value, uint8_t& out) {
  if (value < 0 || value > 255) {
    out = 0;
    return false;
  }
  out = static_cast<uint8_t>(value);
  return true;
}

// Writes parallel lists in which entry i of each belongs to object i. Places and rotations contain
// commas themselves, so their entries end in "|". Identifiers must hold no comma, or the lists
// would fall out of step.
PlacedTexts FormatPlaced(const std::vector<PlacedObject>& objects) {
  PlacedTexts t;
  for (const PlacedObject& o : objects) {
    t.ids += o.id + ",";
    t.uids += o.uid + ",";
    t.positions += FormatVector(o.position) + "|";
    t.rotations += FormatRotation(o.rotation) + "|";
  }
  return t;
}

ParsedPlaced ParsePlaced(const PlacedTexts& texts) {
  ParsedPlaced out;
  const std::vector<std::string_view> ids = SplitText(texts.ids, ',');
  const std::vector<std::string_view> uids = SplitText(texts.uids, ',');
  const std::vector<std::string_view> positions = SplitText(texts.positions, '|');
  const std::vector<std::string_view> rotations = SplitText(texts.rotations, '|');
  size_t dropped = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    // The last separator leaves an empty entry at the end. Skipping keeps i counting, so the other
    // lists stay aligned after a gap as well.
    if (ids[i].empty()) continue;
    // A list that is too short means the text was cut off, so later objects would have no place
    // either and reading stops.
    if (i >= positions.size() || i >= rotations.size()) {
      Warn(out.warnings, dropped,
           Str("object ", i, " '", Excerpt(ids[i]), "' has no place; it and the rest are not read"));
      break;
    }
    // Counts the objects read, not the list positions, so empty identifiers don't use up the
    // limit.
    if (out.objects.size() == kMaxPlacedObjects) {
      Warn(out.warnings, dropped, Str("more than ", kMaxPlacedObjects, " objects; the rest are not read"));
      break;
    }
    PlacedObject o;
    o.id = ids[i];
    // A missing uid isn't reported; the object is read with an empty one.
    o.uid = i < uids.size() ? std::string(uids[i]) : std::string();
    const std::vector<std::string_view> p = SplitText(positions[i], ',');
    // A bad place or rotation does not cost the object: unreadable parts become 0, and with too
    // few parts the default stays. Extra parts are ignored.
    if (p.size() >= 3) {
      float xyz[3];
      if (!ReadFloats(p, xyz, 3))
        Warn(out.warnings, dropped, Str("object ", i, " position '", Excerpt(positions[i]), "' has unreadable parts"));
      o.position = {xyz[0], xyz[1], xyz[2]};
    } else {
      Warn(out.warnings, dropped,
           Str("object ", i, " position '", Excerpt(positions[i]), "' is no x,y,z; at the origin"));
    }
    const std::vector<std::string_view> r = SplitText(rotations[i], ',');
    if (r.size() >= 4) {
      float xyzw[4];
      if (!ReadFloats(r, xyzw, 4))
        Warn(out.warnings, dropped, Str("object ", i, " rotation '", Excerpt(rotations[i]), "' has unreadable parts"));
      o.rotation = {xyzw[0], xyzw[1], xyzw[2], xyzw[3]};
    } else {
      Warn(out.warnings, dropped,
           Str("object ", i, " rotation '", Excerpt(rotations[i]), "' is no x,y,z,w; not rotated"));
    }
    out.objects.push_back(std::move(o));
  }
  Summarise(out.warnings, dropped);
  return out;
}

}  // namespace corvel::save_text
