// The input field, drop-down, scroll view and toggle declared in a template, references and all.

#include "CanvasFixture.h"

#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIText.h"

namespace corvel::test {
namespace {

class WidgetTemplatesTest : public CanvasFixture {};

TEST_F(WidgetTemplatesTest, ATemplateDeclaresEachWidgetWithItsParts) {
  // The refs are paths that start below the root, so "Bots/Text" is the Text child of Bots and the
  // name Settings does not appear in them.
  assets["templates/ui/Settings.json"] = R"({
    "name": "Settings",
    "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [
      {"name": "Bots", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, 150], "sizeDelta": [200, 30]},
        {"type": "UIImage"},
        {"type": "InputField", "text": "42", "characterLimit": 3, "contentType": "IntegerNumber",
         "textComponent": {"ref": "Bots/Text"}, "placeholder": {"ref": "Bots/Hint"}}
      ], "children": [
        {"name": "Text", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-10, 0]},
          {"type": "UIText", "raycastTarget": false, "alignment": "MiddleLeft"}]},
        {"name": "Hint", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-10, 0]},
          {"type": "UIText", "text": "Bots", "raycastTarget": false}]}
      ]},
      {"name": "View", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, 100], "sizeDelta": [160, 30]},
        {"type": "UIImage"},
        {"type": "Dropdown", "options": ["Both", "FPS", "TPS"], "value": 2, "rowHeight": 24,
         "captionText": {"ref": "View/Caption"}}
      ], "children": [
        {"name": "Caption", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "UIText", "raycastTarget": false}]}
      ]},
      {"name": "List", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, -100], "sizeDelta": [200, 100]},
        {"type": "UIImage"},
        {"type": "RectMask"},
        {"type": "ScrollRect", "horizontal": false, "scrollSensitivity": 40, "content": {"ref": "List/Content"}}
      ], "children": [
        {"name": "Content", "components": [
          {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
           "sizeDelta": [0, 300]}]}
      ]},
      {"name": "Music", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [20, 20]},
        {"type": "UIImage"},
        {"type": "Toggle", "isOn": false, "graphic": {"ref": "Music/Check"}}
      ], "children": [
        {"name": "Check", "components": [
          {"type": "RectTransform", "sizeDelta": [14, 14]}, {"type": "UIImage", "raycastTarget": false}]}
      ]}
    ]
  })";
  GameObject* prototype = world.LoadTemplate("templates/ui/Settings.json");
  ASSERT_NE(prototype, nullptr);
  // The checks read the instance, not the prototype, so each reference has to survive
  // instantiation as well as loading.
  GameObject* panel = world.Instantiate(*prototype);
  Frames(1);
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);

  auto* field = panel->GetComponentInChildren<InputField>();
  // ASSERT, not EXPECT, wherever the lines below dereference the pointer: a missing part then ends
  // the test with a failure instead of crashing it.
  ASSERT_NE(field, nullptr);
  ASSERT_NE(field->textComponent.Get(), nullptr);
  // The Text child declares no text of its own, so "42" has to come from the field through its
  // textComponent reference.
  EXPECT_EQ(field->textComponent->text, "42");
  // The hint is declared active and only shows in an empty field; the field already holds "42", so
  // it must be off.
  EXPECT_FALSE(field->placeholder->IsActiveAndEnabled());
  EXPECT_EQ(field->contentType, InputContentType::IntegerNumber);
  EXPECT_EQ(field->characterLimit, 3);

  auto* dropdown = panel->GetComponentInChildren<Dropdown>();
  ASSERT_NE(dropdown, nullptr);
  EXPECT_EQ(dropdown->Value(), 2);
  // Options count from zero, so value 2 of Both, FPS, TPS is the third. The caption has no text in
  // the template and shows it only if the drop-down wrote it there.
  EXPECT_EQ(dropdown->captionText->text, "TPS");
  EXPECT_FLOAT_EQ(dropdown->rowHeight, 24);

  auto* scroll = panel->GetComponentInChildren<ScrollRect>();
  ASSERT_NE(scroll, nullptr);
  ASSERT_NE(scroll->content.Get(), nullptr);
  EXPECT_FALSE(scroll->horizontal);
  scroll->SetVerticalNormalizedPosition(0);
  // Position 0 is the bottom end. The content is 300 high in a view of 100 and hangs from the top
  // edge by its top pivot, so showing its end moves it up by 300 - 100 = 200.
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 200);

  auto* toggle = panel->GetComponentInChildren<Toggle>();
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(toggle->IsOn());
  // The check mark is declared active, so finding it off shows that isOn false reached it through
  // the graphic reference.
  EXPECT_FALSE(toggle->graphic->IsActiveAndEnabled());
}

TEST_F(WidgetTemplatesTest, AnUnknownContentTypeIsReported) {
  assets["templates/ui/Bad.json"] = R"({
    "name": "Bad",
    "components": [{"type": "RectTransform"}, {"type": "InputField", "contentType": "Emoji"}]
  })";
  world.LoadTemplate("templates/ui/Bad.json");
  // The filter is the bad value itself, so the warning has to name it. At least one is enough: the
  // test does not fix how often it is reported, nor what the load returns.
  EXPECT_GE(CountLogs("Emoji", LogLevel::Warning), 1);
}

}  // namespace
}  // namespace corvel::test
