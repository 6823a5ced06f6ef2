#pragma once
// The native advert the host sends as JSON (keys are the field names): the advert items (only the
// first is shown), the answer code (only 200 is shown), the close-area settings and the placement
// of icon-size adverts.

#include <optional>
#include <string>
#include <vector>

namespace corvel {

struct QorNaviteAdItem {
  std::string adId;
  std::string title;
  std::string desc;
  std::string source;
  std::string icon;  // image URL
  std::vector<std::string> imgUrlList;
  std::vector<std::string> videoUrlList;
  std::vector<std::string> videoRatio;
  std::string logoUrl;
  std::string clickBtnTxt;
  int creativeType = 0;
  int interactionType = 0;
};

struct QorADConfig {
  bool closeBgBtn = false;  // a tap on the close area counts as an advert click
  bool isTest = false;      // tint the close area
  bool isTextBtn = false;   // a tap on the text group counts as an advert click
  int closeBtnWidth = 0;
  int closeBtnHeight = 0;
  int closePosX = 0;
  int closePosY = 0;
};

struct QorIconAd {
  int type = 0;  // 2: the mini icon advert
  std::string horizontal;  // "left", "right" or other
  std::string vertical;    // "top", "bottom" or other
  int horizontal_num = 0;
  int vertical_num = 0;
};

struct QorNaviteAdData {
  std::vector<QorNaviteAdItem> adList;
  int code = 0;
  QorADConfig config;
  QorIconAd icon;

  // Missing keys keep their defaults; text that is not a JSON object, or a key of the wrong type,
  // fails with `error` set.
  static std::optional<QorNaviteAdData> Parse(const std::string& text, std::string& error);
  std::string ToJson() const;
};

}  // namespace corvel
