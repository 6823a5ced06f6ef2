#pragma once
// Enums that scene and template files spell by name: a table of (value, name) pairs per enum, the
// name of a value, and a field that writes the name and reads it back, warning about a name it
// does not know and keeping the value it had.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"

namespace corvel {

template <class E, size_t N>
using EnumNames = std::array<std::pair<E, std::string_view>, N>;

// "?" for a value the table lacks.
template <class E, size_t N>
constexpr std::string_view EnumName(E value, const EnumNames<E, N>& names) {
  for (const auto& [e, n] : names)
    if (e == value) return n;
  return "?";
}

// `what` names the enum in the warning ("mesh", "fog mode").
template <class E, size_t N>
void VisitEnumByName(FieldVisitor& v, std::string_view field, E& value, const EnumNames<E, N>& names,
                     std::string_view what = "value") {
  std::string text(EnumName(value, names));
  v.String(field, text);
  if (!v.IsReading()) return;
  for (const auto& [e, n] : names) {
    if (n == text) {
      value = e;
      return;
    }
  }
  std::string known;
  for (const auto& [e, n] : names) known += Str(known.empty() ? "" : ", ", n);
  LogWarning(Str("Field '", field, "': unknown ", what, " '", text, "' (one of ", known, "); keeping ",
                 EnumName(value, names)));
}

}  // namespace corvel
