#pragma once
// A label with a Chinese and an English text. It shows the world's language each time it becomes
// active and whenever the language manager re-applies it (after a scene load).
// `text` is what it last chose; the canvas label mText (the object's own when not set) shows it.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/locale/Language.h"

namespace corvel {

class UIText;

class LanguageTextComponent : public Component {
public:
  Ref<UIText> mText;
  std::string text;  // the label's text
  // A backslash followed by "n", or a "*", in these stands for a line break.
  std::string ChineseText;
  std::string EnglishText;
  // Short Chinese template texts and what is shown instead: TextArr[i] becomes TextArr2[i].
  std::vector<std::string> TextArr = {"对", "不", "加载", "戏", "附件", "范围"};
  std::vector<std::string> TextArr2 = {"确定", "取消", "加载中", "开始", "配件", "开始射击"};

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;

  // Shows the text of `language`; an empty one leaves the label as it is.
  void ChangLanguage(Language language);

  // "\n" pairs first, then every "*", become line breaks.
  static std::string WithLineBreaks(const std::string& text);
};

}  // namespace corvel
