#pragma once
// A one-line text box. A press focuses it (the event system selects it) and starts editing: the
// window takes text (an input method's composition shows at the caret until it is committed),
// Left/Right/Home/End move the caret (with Shift they select), Backspace/Delete remove one code
// point or the selection, Ctrl+A selects everything, Ctrl+C/X/V use the clipboard. Return, a press
// elsewhere or losing focus ends editing. Typed text the content type refuses (a letter in a
// number field) and text past the character limit (in code points) are dropped. Keys repeat
// while held and the caret blinks, both on real time, so fields work at time scale 0.
//
//   field->onEndEdit.Subscribe([this](const std::string& name) { CreateCharacter(name); });

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Selectable.h"

namespace corvel {

class UIText;
class InputCaret;

enum class InputContentType { Standard, IntegerNumber, DecimalNumber, Password };
void Visit(FieldVisitor& v, std::string_view name, InputContentType& type);
enum class InputLineType { SingleLine };
void Visit(FieldVisitor& v, std::string_view name, InputLineType& type);

class InputField : public Selectable, public IUpdateSelectedHandler {
public:
  // Where the text shows; its rich text is turned off, so what is typed is what shows.
  Ref<UIText> textComponent;
  // Shown while the text is empty and nothing is being composed.
  Ref<Graphic> placeholder;
  // Code points; 0 for none.
  int characterLimit = 0;
  InputContentType contentType = InputContentType::Standard;
  InputLineType lineType = InputLineType::SingleLine;
  // Blinks per second; 0 keeps the caret on.
  float caretBlinkRate = 0.85f;
  float caretWidth = 2;
  Color caretColor{0.2f, 0.2f, 0.2f, 1};
  Color selectionColor{0.66f, 0.81f, 1, 0.75f};

  // Raised with the text after every change made by editing or SetText.
  Event<const std::string&> onValueChanged;
  // Raised once when an edit ends (Return, focus lost, disabled).
  Event<const std::string&> onEndEdit;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  const std::string& Text() const { return text_; }
  // Cut to the character limit; the content type is not checked (code says what it means).
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);

  bool IsEditing() const { return editing_; }
  // Byte offsets into Text(), always at code point boundaries; equal without a selection.
  size_t CaretPosition() const { return caret_; }
  size_t SelectionAnchor() const { return anchor_; }
  void SetCaretPosition(size_t byteOffset);
  // The caret's blink phase, on real time.
  bool CaretVisible() const;
  // What the text component shows: the text (stars for a password) with the composition in it.
  const std::string& DisplayText() const { return display_; }

  // Focus and edit (as a press would), or stop.
  void ActivateInputField();
  void DeactivateInputField();

  void OnSelect() override;
  void OnDeselect() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnUpdateSelected() override;

private:
  friend class InputCaret;

  void BeginEdit();
  void EndEdit();
  void Set(std::string_view text, bool notify);
  // Inserts what the content type and limit allow at the caret, over the selection; true when the
  // text changed.
  bool Insert(std::string_view utf8);
  bool Accepts(char32_t cp) const;
  bool DeleteSelection();
  // A key press, or a held key's repeat.
  bool Act(KeyCode key, bool shift, bool ctrl, bool& changed);
  void Refresh();
  void PlaceImeRect();
  InputCaret* Caret();
  // The x of the gap before display code point `index`, and the display index nearest `x`, in the
  // text component's local units.
  float GlyphX(size_t index) const;
  size_t IndexAt(float x) const;
  // Display code point index ↔ text byte offset, outside a composition.
  size_t DisplayIndexOf(size_t byteOffset) const;
  size_t ByteOffsetOfDisplay(size_t index) const;
  double Now() const;

  std::string text_;
  std::string display_;
  std::string composition_;
  int compositionCursor_ = 0;
  size_t caret_ = 0, anchor_ = 0;
  bool editing_ = false;
  double blinkStart_ = 0;
  KeyCode repeatKey_ = KeyCode::None;
  double repeatAt_ = 0;
  Ref<InputCaret> caretGraphic_;
};

}  // namespace corvel
