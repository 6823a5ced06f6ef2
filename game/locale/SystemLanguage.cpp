#include "game/locale/SystemLanguage.h"

#include <cctype>
#include <cstdlib>

namespace corvel {

EnvironmentReader ProcessEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

Language LanguageOfLocale(std::string_view locale) {
  // The language code ends where the territory, codeset or modifier begins.
  const size_t end = locale.find_first_of("_-.@");
  std::string code(locale.substr(0, end));
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // ISO 639-1, 639-2/T and 639-2/B, and the English name some systems alias.
  const bool chinese = code == "zh" || code == "zho" || code == "chi" || code == "chinese";
  return chinese ? Language::Chinese : Language::English;
}

Language DetectSystemLanguage(const EnvironmentReader& environment) {
  if (!environment) return Language::English;
  for (std::string_view name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto value = environment(name);
    if (!value || value->empty()) continue;
    std::string_view locale = *value;
    if (name == "LANGUAGE") {
      // A priority list, "zh_TW:en"; empty entries are skipped.
      const size_t start = locale.find_first_not_of(':');
      if (start == std::string_view::npos) continue;
      locale = locale.substr(start);
      locale = locale.substr(0, locale.find(':'));
    }
    return LanguageOfLocale(locale);
  }
  return Language::English;
}

}  // namespace corvel
