#pragma once
// The device's language, from the POSIX locale variables. The first of LANGUAGE (its first entry),
// LC_ALL, LC_MESSAGES and LANG that is set and not empty decides; Chinese in any script or region
// (zh, zh_CN, zh_TW, zh_HK, zh-Hant …) gives Chinese, every other or no language English.
// Unlike gettext we honour LANGUAGE even under the C locale: a device that names a language
// there means it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/locale/Language.h"

namespace corvel {

// Reads one environment variable; nothing when it is not set. Tests hand in a table.
using EnvironmentReader = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
EnvironmentReader ProcessEnvironment();

// The language of one locale name: "zh_TW.UTF-8" → Chinese, "ja_JP" → English.
Language LanguageOfLocale(std::string_view locale);

Language DetectSystemLanguage(const EnvironmentReader& environment);

}  // namespace corvel
