// Input fields: focus by a press, typed text (an input method's composition shown, then
// committed), editing by code point, the content type and the limit, the end of an edit, focus
// moving between fields, and keys and the caret on real time at time scale 0.

#include "CanvasFixture.h"

#include "engine/input/TextInput.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UiEventSystem.h"

namespace corvel::test {
namespace {

class InputFieldTest : public CanvasFixture {
protected:
  InputFieldTest() { canvas = MakeCanvas(); }

  // A 200 × 30 field centred at (512, 288) + `offset`, with a label and a placeholder.
  InputField* MakeField(Vector2 offset = {0, 0}) {
    UIImage* box = MakeImage("field", *canvas, offset, {200, 30});
    RectTransform* textRect = MakeRect("text", *box, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, 0});
    auto* label = textRect->gameObject().AddComponent<UIText>();
    label->raycastTarget = false;
    RectTransform* hintRect = MakeRect("hint", *box, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, 0});
    auto* hint = hintRect->gameObject().AddComponent<UIText>();
    hint->text = "Name...";
    hint->raycastTarget = false;
    auto* field = box->gameObject().AddComponent<InputField>();
    field->textComponent = label;
    field->placeholder = hint;
    field->onValueChanged.Subscribe([this](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.Subscribe([this](const std::string& t) { ends.push_back(t); });
    return field;
  }
  int Next() const { return world.Time().FrameCount() + 1; }
  void Click(Vector2 at) {
    const int f = Next();
    script->MovePointerTo(f, at).PressKey(f, KeyCode::Mouse0).ReleaseKey(f + 1, KeyCode::Mouse0);
    Frames(2);
  }
  void Type(std::string utf8) {
    script->TypeText(Next(), std::move(utf8));
    Frames(1);
  }
  void Tap(KeyCode key, bool ctrl = false) {
    const int f = Next();
    if (ctrl) script->PressKey(f, KeyCode::LeftControl);
    script->TapKey(f, key);
    if (ctrl) script->ReleaseKey(f, KeyCode::LeftControl);
    Frames(1);
  }

  Canvas* canvas = nullptr;
  std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, TypedTextAndACompositionShowAndOnlyCommittedTextChangesTheValue) {
  InputField* field = MakeField();
  EXPECT_FALSE(world.Service<TextInput>().active);
  Click({512, 288});
  ASSERT_TRUE(field->IsEditing());
  EXPECT_TRUE(world.Service<TextInput>().active);
  EXPECT_TRUE(field->placeholder->IsActiveAndEnabled());

  Type("ab");
  EXPECT_EQ(field->Text(), "ab");
  EXPECT_FALSE(field->placeholder->IsActiveAndEnabled());

  // An input method composes "zhong", turns it into 中文 and commits it.
  script->Compose(Next(), "zhong");
  Frames(1);
  EXPECT_EQ(field->Text(), "ab");
  EXPECT_EQ(field->DisplayText(), "abzhong");
  EXPECT_EQ(field->textComponent->text, "abzhong");
  script->Compose(Next(), "中文");
  Frames(1);
  EXPECT_EQ(field->DisplayText(), "ab中文");
  script->TypeText(Next(), "中文");
  Frames(1);
  EXPECT_EQ(field->Text(), "ab中文");
  EXPECT_EQ(field->DisplayText(), "ab中文");
  EXPECT_EQ(field->CaretPosition(), field->Text().size());
  EXPECT_EQ(changes, (std::vector<std::string>{"ab", "ab中文"}));

  // The input method's window is put at the caret, inside the field's box.
  const TextInput& ime = world.Service<TextInput>();
  EXPECT_GT(ime.x, 412);
  EXPECT_LT(ime.x, 612);
  EXPECT_GE(ime.y, 272);
  EXPECT_LE(ime.y + ime.height, 304);
}

TEST_F(InputFieldTest, EditingKeysWorkByCodePointAndTheClipboardCopiesAndPastes) {
  InputField* field = MakeField();
  Click({512, 288});
  Type("a中b文");
  const struct {
    KeyCode key;
    bool ctrl;
    const char* text;
    size_t caret;  // bytes
  } steps[] = {
      {KeyCode::Backspace, false, "a中b", 5},
      {KeyCode::LeftArrow, false, "a中b", 4},
      {KeyCode::Backspace, false, "ab", 1},  // the whole 3-byte 中
      {KeyCode::Home, false, "ab", 0},
      {KeyCode::Delete, false, "b", 0},
      {KeyCode::End, false, "b", 1},
      {KeyCode::LeftArrow, false, "b", 0},
      {KeyCode::LeftArrow, false, "b", 0},  // stays at the start
      {KeyCode::A, true, "b", 1},           // select all: the caret at the end, the anchor at 0
      {KeyCode::C, true, "b", 1},
      {KeyCode::V, true, "b", 1},           // pasted over the selection
      {KeyCode::V, true, "bb", 2},
      {KeyCode::A, true, "bb", 2},
      {KeyCode::Backspace, false, "", 0},   // the selection goes in one
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.text);
    Tap(s.key, s.ctrl);
    EXPECT_EQ(field->Text(), s.text);
    EXPECT_EQ(field->CaretPosition(), s.caret);
  }
  EXPECT_EQ(world.Service<TextInput>().Clipboard(), "b");
  EXPECT_TRUE(field->placeholder->IsActiveAndEnabled());
}

TEST_F(InputFieldTest, TheContentTypeAndTheLimitRefuseWhatDoesNotFit) {
  const struct {
    InputContentType type;
    int limit;
    const char* typed;
    const char* text;
    const char* shown;
  } cases[] = {
      {InputContentType::IntegerNumber, 0, "12a3", "123", "123"},
      {InputContentType::IntegerNumber, 0, "-5-", "-5", "-5"},
      {InputContentType::IntegerNumber, 0, "x", "", ""},
      {InputContentType::DecimalNumber, 0, "1.2.3", "1.23", "1.23"},
      {InputContentType::DecimalNumber, 0, "-.5e", "-.5", "-.5"},
      {InputContentType::Standard, 3, "中文字符", "中文字", "中文字"},  // code points, not bytes
      {InputContentType::Password, 0, "pw字", "pw字", "***"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    InputField* field = MakeField();
    field->contentType = c.type;
    field->characterLimit = c.limit;
    Click({512, 288});
    Type(c.typed);
    EXPECT_EQ(field->Text(), c.text);
    EXPECT_EQ(field->textComponent->text, c.shown);
    world.Destroy(&field->gameObject());
    Frames(1);
  }
  // Code may set any text, cut to the limit; without notice when asked.
  InputField* field = MakeField();
  field->characterLimit = 2;
  changes.clear();
  field->SetText("中文字");
  EXPECT_EQ(field->Text(), "中文");
  field->SetTextWithoutNotify("ab");
  EXPECT_EQ(field->Text(), "ab");
  EXPECT_EQ(field->textComponent->text, "ab");
  EXPECT_EQ(changes, (std::vector<std::string>{"中文"}));
}

TEST_F(InputFieldTest, ReturnOrAPressElsewhereEndsTheEditOnceAndFocusMovesBetweenFields) {
  InputField* name = MakeField({0, 100});
  InputField* port = MakeField({0, -100});
  Click({512, 388});
  Type("host");
  Tap(KeyCode::Return);
  EXPECT_FALSE(name->IsEditing());
  EXPECT_FALSE(world.Service<TextInput>().active);
  EXPECT_EQ(UiEventSystem::Of(world).Selected(), nullptr);
  Type("ignored");
  Frames(3);
  EXPECT_EQ(name->Text(), "host");
  EXPECT_EQ(ends, (std::vector<std::string>{"host"}));

  // Focus moves: the first field's edit ends as the second's begins.
  Click({512, 388});
  Type("!");
  Click({512, 188});
  EXPECT_FALSE(name->IsEditing());
  EXPECT_TRUE(port->IsEditing());
  EXPECT_TRUE(world.Service<TextInput>().active);
  Type("7777");
  EXPECT_EQ(name->Text(), "host!");
  EXPECT_EQ(port->Text(), "7777");
  EXPECT_EQ(ends, (std::vector<std::string>{"host", "host!"}));

  // A press on nothing ends it too.
  Click({50, 50});
  EXPECT_FALSE(port->IsEditing());
  EXPECT_EQ(ends, (std::vector<std::string>{"host", "host!", "7777"}));

  // A field that is not interactable takes no edit.
  port->SetInteractable(false);
  Click({512, 188});
  Type("1");
  EXPECT_FALSE(port->IsEditing());
  EXPECT_EQ(port->Text(), "7777");
}

TEST_F(InputFieldTest, KeysRepeatAndTheCaretBlinksOnRealTimeWhileTheGameIsPaused) {
  InputField* field = MakeField();
  world.Time().SetTimeScale(0);
  Click({512, 288});
  Type("abcdefghijklmnopqrstuvwxyz");
  // Held for one second at 60 frames a second: one press, then repeats after half a second.
  script->PressKey(Next(), KeyCode::Backspace).ReleaseKey(Next() + 60, KeyCode::Backspace);
  Frames(61);
  const size_t left = field->Text().size();
  EXPECT_LT(left, 25u);
  EXPECT_GT(left, 0u);
  Frames(5);
  EXPECT_EQ(field->Text().size(), left);  // released: no more

  // Blinking 0.85 times a second: on for the first ~0.59 s after an edit, then off.
  Type("x");
  EXPECT_TRUE(field->CaretVisible());
  EXPECT_NE(ElementWithText("caret"), nullptr);
  Frames(45);
  EXPECT_FALSE(field->CaretVisible());
  EXPECT_EQ(ElementWithText("caret"), nullptr);
  Frames(40);
  EXPECT_TRUE(field->CaretVisible());
}

}  // namespace
}  // namespace corvel::test
