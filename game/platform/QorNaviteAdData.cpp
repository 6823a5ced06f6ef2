#include "game/platform/QorNaviteAdData.h"

#include <nlohmann/json.hpp>

namespace corvel {

using nlohmann::json;

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(QorNaviteAdItem, adId, title, desc, source, icon, imgUrlList,
                                                videoUrlList, videoRatio, logoUrl, clickBtnTxt, creativeType,
                                                interactionType)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(QorADConfig, closeBgBtn, isTest, isTextBtn, closeBtnWidth,
                                                closeBtnHeight, closePosX, closePosY)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(QorIconAd, type, horizontal, vertical, horizontal_num, vertical_num)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(QorNaviteAdData, adList, code, config, icon)

std::optional<QorNaviteAdData> QorNaviteAdData::Parse(const std::string& text, std::string& error) {
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  try {
    return j.get<QorNaviteAdData>();
  } catch (const json::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

std::string QorNaviteAdData::ToJson() const {
  return json(*this).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace corvel
