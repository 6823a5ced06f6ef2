#pragma once
// The store channel a build is published on and the platform it runs on, as the host names them
// in its channel information.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/EnumNames.h"

namespace corvel {

enum class Channel : int32_t {
  Null = 0, vivo = 1, huawei = 2, huawei_o = 3, huawei_blank = 4, test = 5, xiaomi = 6, oppo = 7,
  vivo_rpk = 8, vivo_o_rpk = 9, oppo_rpk = 10, oppo_o_rpk = 11, xiaomi_rpk = 12, xiaomi_o_rpk = 13,
  huawei_rpk = 14, huawei_o_rpk = 15, wx = 16, other = 17,
};

// "Ohter" is the host's spelling.
enum class Platform : int32_t { Android = 0, Ios = 1, WebGL = 2, Rpk = 3, Ohter = 4, Pc = 5, Null = 6 };

inline constexpr EnumNames<Channel, 18> kChannelNames{{
    {Channel::Null, "Null"}, {Channel::vivo, "vivo"}, {Channel::huawei, "huawei"},
    {Channel::huawei_o, "huawei_o"}, {Channel::huawei_blank, "huawei_blank"}, {Channel::test, "test"},
    {Channel::xiaomi, "xiaomi"}, {Channel::oppo, "oppo"}, {Channel::vivo_rpk, "vivo_rpk"},
    {Channel::vivo_o_rpk, "vivo_o_rpk"}, {Channel::oppo_rpk, "oppo_rpk"}, {Channel::oppo_o_rpk, "oppo_o_rpk"},
    {Channel::xiaomi_rpk, "xiaomi_rpk"}, {Channel::xiaomi_o_rpk, "xiaomi_o_rpk"},
    {Channel::huawei_rpk, "huawei_rpk"}, {Channel::huawei_o_rpk, "huawei_o_rpk"}, {Channel::wx, "wx"},
    {Channel::other, "other"},
}};

inline constexpr EnumNames<Platform, 7> kPlatformNames{{
    {Platform::Android, "Android"}, {Platform::Ios, "Ios"}, {Platform::WebGL, "WebGL"}, {Platform::Rpk, "Rpk"},
    {Platform::Ohter, "Ohter"}, {Platform::Pc, "Pc"}, {Platform::Null, "Null"},
}};

// The value of an exact name; nullopt for a name the table lacks.
template <class E, size_t N>
constexpr std::optional<E> EnumFromName(std::string_view name, const EnumNames<E, N>& names) {
  for (const auto& [e, n] : names)
    if (n == name) return e;
  return std::nullopt;
}

}  // namespace corvel
