/*
 * Edits one line of text. Selection by the event system begins and ends an edit, and while it
 * lasts OnUpdateSelected feeds composition, typed text and keys through Insert and Act. These
 * change text_, caret_ and anchor_, after which Refresh rebuilds display_ and hands it to the text
 * component. caret_ and anchor_ are byte offsets into text_, while drawing and hit testing count
 * display code points, so positions are converted on the way. GlyphX and IndexAt measure the text
 * component's existing layout.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EnumNames.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/input/TextInput.h"
#include "engine/input/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputCaret.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UiEventSystem.h"

namespace corvel {

namespace {

constexpr EnumNames<InputContentType, 4> kContentNames{{{InputContentType::Standard, "Standard"},
                                                        {InputContentType::IntegerNumber, "IntegerNumber"},
                                                        {InputContentType::DecimalNumber, "DecimalNumber"},
                                                        {InputContentType::Password, "Password"}}};
constexpr EnumNames<InputLineType, 1> kLineNames{{{InputLineType::SingleLine, "SingleLine"}}};

// A held key first repeats after this long, then this often.
constexpr double kRepeatDelay = 0.5;
constexpr double kRepeatInterval = 0.035;

// Gives 0 when nothing decodes, which Accepts then refuses as a control character.
char32_t DecodeOne(std::string_view bytes) {
  std::u32string cps;
  DecodeUtf8(bytes, cps);
  return cps.empty() ? 0 : cps[0];
}

}  // namespace

void Visit(FieldVisitor& v, std::string_view name, InputContentType& type) {
  VisitEnumByName(v, name, type, kContentNames, "input content type");
}
void Visit(FieldVisitor& v, std::string_view name, InputLineType& type) {
  VisitEnumByName(v, name, type, kLineNames, "input line type");
}

void InputField::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  // Visits text_ directly, so neither Set's cut to the limit nor onValueChanged is involved;
  // OnEnable brings the caret back into range.
  v("text", text_);
  v("textComponent", textComponent);
  v("placeholder", placeholder);
  v("characterLimit", characterLimit);
  v("contentType", contentType);
  v("lineType", lineType);
  v("caretBlinkRate", caretBlinkRate);
  v("caretWidth", caretWidth);
  v("caretColor", caretColor);
  v("selectionColor", selectionColor);
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  caret_ = anchor_ = std::min(caret_, text_.size());
  Refresh();
}

// Clearing the selection normally ends the edit through OnDeselect. The EndEdit after it covers a
// field that is editing while something else is selected, and does nothing if the edit is already
// over.
void InputField::OnDisable() {
  if (editing_) {
    UiEventSystem& events = UiEventSystem::Of(world());
    if (events.Selected() == &gameObject()) events.SetSelected(nullptr);
    EndEdit();
  }
  Selectable::OnDisable();
}

double InputField::Now() const { return world().Time().UnscaledTimeExact(); }

void InputField::SetText(std::string_view text) { Set(text, true); }
void InputField::SetTextWithoutNotify(std::string_view text) { Set(text, false); }

// The text is cut before it is compared, so only a real difference counts: with a limit of 3 and
// "abc" in place, setting "abcd" changes nothing and raises nothing.
void InputField::Set(std::string_view text, bool notify) {
  std::string value(text);
  if (characterLimit > 0) value.resize(CodePointOffset(value, static_cast<size_t>(characterLimit)));
  if (value == text_) return;
  text_ = std::move(value);
  // The old offsets may now lie past the end or inside a character. They are clamped, then moved
  // back to the start of a code point: caret 2 from "ab" falls on the second byte of the "é" in
  // "aé" and becomes 1.
  caret_ = std::min(caret_, text_.size());
  anchor_ = std::min(anchor_, text_.size());
  while (caret_ > 0 && caret_ < text_.size() && IsUtf8Continuation(text_[caret_])) --caret_;
  while (anchor_ > 0 && anchor_ < text_.size() && IsUtf8Continuation(text_[anchor_])) --anchor_;
  // Comes before the event, so listeners find the display already matching the text.
  Refresh();
  if (notify) onValueChanged.Raise(text_);
}

void InputField::SetCaretPosition(size_t byteOffset) {
  byteOffset = std::min(byteOffset, text_.size());
  while (byteOffset > 0 && byteOffset < text_.size() && IsUtf8Continuation(text_[byteOffset])) --byteOffset;
  caret_ = anchor_ = byteOffset;
  // Restarts the blink at its visible half, so the caret shows at once where it was put.
  blinkStart_ = Now();
  Refresh();
}

// The caret is on for the first half of each period. At 0.85 blinks per second a period is about
// 1.18 s, so it shows for about 0.59 s after blinkStart_ and is then hidden as long.
bool InputField::CaretVisible() const {
  if (!editing_) return false;
  if (caretBlinkRate <= 0) return true;
  const double period = 1.0 / caretBlinkRate;
  return std::fmod(Now() - blinkStart_, period) < period / 2;
}

// Selecting the object starts the edit through OnSelect. A field can also be selected without
// editing, for instance when it was not interactable at that moment, and then the edit is begun
// directly.
void InputField::ActivateInputField() {
  if (!IsActiveAndEnabled()) return;
  UiEventSystem& events = UiEventSystem::Of(world());
  if (events.Selected() != &gameObject()) events.SetSelected(&gameObject());
  else if (!editing_) BeginEdit();
}

// For a selected field the edit ends by way of OnDeselect, so focus and editing stop together.
void InputField::DeactivateInputField() {
  UiEventSystem& events = UiEventSystem::Of(world());
  if (events.Selected() == &gameObject()) events.SetSelected(nullptr);
  else EndEdit();
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  if (IsInteractable()) BeginEdit();
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  EndEdit();
}

void InputField::BeginEdit() {
  if (editing_) return;
  editing_ = true;
  caret_ = anchor_ = text_.size();
  blinkStart_ = Now();
  // A key still held from an earlier edit must not go on repeating in this one.
  repeatKey_ = KeyCode::None;
  world().Service<TextInput>().active = true;
  // Makes or finds the caret graphic now, so that it exists when the canvas is next drawn.
  Caret();
  Refresh();
  PlaceImeRect();
}

// editing_ is cleared before anything else, so a nested call, such as one from an onEndEdit
// listener, returns at once and the event is raised once per edit. A composition not yet committed
// is dropped, and it must be gone before Refresh or it would stay in the shown text.
void InputField::EndEdit() {
  if (!editing_) return;
  editing_ = false;
  composition_.clear();
  compositionCursor_ = 0;
  anchor_ = caret_;
  world().Service<TextInput>().active = false;
  Refresh();
  // A world going away ends the edit but tells nobody: its listeners may be gone already.
  if (!world().IsQuitting()) onEndEdit.Raise(text_);
}

// Returns the caret graphic, looking first at the kept reference, then among the text component's
// children, and only then creating one. Null without a text component.
InputCaret* InputField::Caret() {
  if (InputCaret* c = caretGraphic_.Get()) return c;
  UIText* label = textComponent.Get();
  if (!label) return nullptr;
  // One made earlier (a copied field brings its own) is taken over.
  for (int i = 0; i < label->transform().ChildCount(); ++i) {
    if (auto* c = label->transform().GetChild(i)->gameObject().GetComponent<InputCaret>()) {
      // Points the found caret at this field, since it may still refer to another one.
      c->field = this;
      caretGraphic_ = c;
      return c;
    }
  }
  GameObject* go = world().CreateGameObject("Caret", &label->transform());
  auto* rt = go->AddComponent<RectTransform>();
  // Anchors at the parent's corners with no extra size make the caret's rect as large as the
  // text's, also after the text is resized.
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  auto* c = go->AddComponent<InputCaret>();
  c->raycastTarget = false;
  c->field = this;
  caretGraphic_ = c;
  return c;
}

// Judges one code point against the current text_ and caret_, so a selection that is to be
// replaced must be removed before asking. Otherwise a full field would refuse a character that
// takes the place of another.
bool InputField::Accepts(char32_t cp) const {
  if (cp < 0x20 || cp == 0x7f) return false;
  if (characterLimit > 0 && CountCodePoints(text_) >= static_cast<size_t>(characterLimit)) return false;
  const bool integer = contentType == InputContentType::IntegerNumber;
  const bool decimal = contentType == InputContentType::DecimalNumber;
  if (!integer && !decimal) return true;
  // With the caret before the minus of "-5", a digit would give "7-5", so it is refused there.
  if (cp >= U'0' && cp <= U'9') return !(caret_ == 0 && !text_.empty() && text_[0] == '-');
  // A minus goes only at the very front, and only if there is none there yet.
  if (cp == U'-') return caret_ == 0 && (text_.empty() || text_[0] != '-');
  // One point at most, and not in front of a minus.
  if (cp == U'.' && decimal) return text_.find('.') == std::string::npos && !(caret_ == 0 && !text_.empty() && text_[0] == '-');
  return false;
}

// Leaves the caret at the lower end of what was removed. It does not refresh the display or raise
// events; that is left to the callers.
bool InputField::DeleteSelection() {
  if (caret_ == anchor_) return false;
  const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
  text_.erase(from, to - from);
  caret_ = anchor_ = from;
  return true;
}

// Works one code point at a time, so refused ones drop out and the rest still go in: "1a2" in an
// integer field inserts "12". Typed text and pasted text both come through here.
bool InputField::Insert(std::string_view utf8) {
  bool changed = false;
  for (size_t at = 0; at < utf8.size();) {
    const size_t next = NextCodePoint(utf8, at);
    const std::string_view bytes = utf8.substr(at, next - at);
    at = next;
    const char32_t cp = DecodeOne(bytes);
    // The selection is removed on trial because Accepts looks at the text as it would be. With a
    // limit of 3 and "bc" selected in "abc", the count falls to 1 and a new character fits. If it
    // is refused, text and selection are put back. After the first accepted one the selection is
    // empty.
    if (caret_ != anchor_) {
      // Typing over a selection replaces it, if what is typed may go in.
      const std::string keep = text_;
      const size_t keepCaret = caret_, keepAnchor = anchor_;
      DeleteSelection();
      if (!Accepts(cp)) {
        text_ = keep;
        caret_ = keepCaret;
        anchor_ = keepAnchor;
        continue;
      }
      changed = true;
    } else if (!Accepts(cp)) {
      continue;
    }
    text_.insert(caret_, bytes);
    // Advances by bytes, not characters, which keeps the caret on a code point boundary.
    caret_ += bytes.size();
    anchor_ = caret_;
    changed = true;
  }
  return changed;
}

// Returns whether the key was handled, while changed is set only when the text differs and is
// never cleared here. Backspace at the start of the text is thus handled without a change.
bool InputField::Act(KeyCode key, bool shift, bool ctrl, bool& changed) {
  switch (key) {
    case KeyCode::Backspace:
      if (DeleteSelection()) changed = true;
      else if (caret_ > 0) {
        const size_t from = PrevCodePoint(text_, caret_);
        text_.erase(from, caret_ - from);
        caret_ = anchor_ = from;
        changed = true;
      }
      return true;
    case KeyCode::Delete:
      if (DeleteSelection()) changed = true;
      else if (caret_ < text_.size()) {
        text_.erase(caret_, NextCodePoint(text_, caret_) - caret_);
        changed = true;
      }
      return true;
    case KeyCode::LeftArrow:
    case KeyCode::RightArrow: {
      const bool left = key == KeyCode::LeftArrow;
      // Without Shift an arrow first collapses the selection to its edge on that side: with anchor
      // 2 and caret 5, Left goes to 2 and Right stays at 5.
      if (caret_ != anchor_ && !shift) {
        caret_ = anchor_ = left ? std::min(caret_, anchor_) : std::max(caret_, anchor_);
        return true;
      }
      caret_ = left ? PrevCodePoint(text_, caret_) : NextCodePoint(text_, caret_);
      // With Shift the anchor stays behind, and the span between it and the caret is the
      // selection.
      if (!shift) anchor_ = caret_;
      return true;
    }
    case KeyCode::Home:
    case KeyCode::End:
      caret_ = key == KeyCode::Home ? 0 : text_.size();
      if (!shift) anchor_ = caret_;
      return true;
    case KeyCode::A:
      // Without Ctrl this is an ordinary letter, which arrives through the typed text instead.
      if (!ctrl) return false;
      anchor_ = 0;
      caret_ = text_.size();
      return true;
    case KeyCode::C:
    case KeyCode::X:
      // A password can be neither copied nor cut, so its text does not reach the clipboard from
      // here.
      if (!ctrl || caret_ == anchor_ || contentType == InputContentType::Password) return false;
      world().Service<TextInput>().SetClipboard(
          text_.substr(std::min(caret_, anchor_), std::max(caret_, anchor_) - std::min(caret_, anchor_)));
      if (key == KeyCode::X && DeleteSelection()) changed = true;
      return true;
    case KeyCode::V: {
      if (!ctrl) return false;
      std::string pasted = world().Service<TextInput>().Clipboard();
      // One line: breaks become nothing.
      std::erase_if(pasted, [](char c) { return c == '\n' || c == '\r'; });
      // Pasting obeys the content type and the limit, and replaces a selection, just as typing
      // does.
      if (Insert(pasted)) changed = true;
      return true;
    }
    default:
      return false;
  }
}

void InputField::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  // During a composition the display holds text that text_ lacks, so a display index could not be
  // turned into a byte offset.
  if (e.button != 0 || !editing_ || !composition_.empty()) return;
  // A press inside a field being edited moves the caret to it.
  UIText* label = textComponent.Get();
  RectTransform* rt = label ? label->rectTransform() : nullptr;
  Vector2 local;
  if (!rt || !rt->ScreenPointToLocalPoint(e.position, local)) return;
  // In a password "é1", shown as two stars, a press after the first star gives display index 1,
  // which is byte 2 of the text.
  caret_ = anchor_ = ByteOffsetOfDisplay(IndexAt(local.x));
  blinkStart_ = Now();
  Refresh();
}

// Takes in one update's input in a fixed order: composition, typed text, then keys. Only
// afterwards does it refresh, report the change once however many edits there were, and end the
// edit if asked, so onEndEdit carries text typed in that same update.
void InputField::OnUpdateSelected() {
  if (!editing_) return;
  // A field that stops being interactable in the middle of an edit gives up focus.
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  const Input& in = world().Service<Input>();
  const size_t caretBefore = caret_, anchorBefore = anchor_;
  bool changed = false;
  bool composing = false;
  if (in.Composition() != composition_ || in.CompositionCursor() != compositionCursor_) {
    // The composition goes in over the selection, as the committed text will.
    if (!in.Composition().empty() && DeleteSelection()) changed = true;
    // Updated before typed text is inserted, so a composition that has just been committed is not
    // shown beside its own result.
    composition_ = in.Composition();
    compositionCursor_ = in.CompositionCursor();
    composing = true;
  }
  if (!in.TypedText().empty() && Insert(in.TypedText())) changed = true;

  // While an input method composes, the keys are its own.
  bool ended = false;
  if (composition_.empty()) {
    const bool shift = in.Key(KeyCode::LeftShift) || in.Key(KeyCode::RightShift);
    const bool ctrl = in.Key(KeyCode::LeftControl) || in.Key(KeyCode::RightControl);
    static constexpr KeyCode kKeys[] = {KeyCode::Backspace, KeyCode::Delete, KeyCode::LeftArrow, KeyCode::RightArrow,
                                        KeyCode::Home,      KeyCode::End,    KeyCode::A,         KeyCode::C,
                                        KeyCode::X,         KeyCode::V};
    for (KeyCode key : kKeys) {
      if (!in.KeyDown(key) || !Act(key, shift, ctrl, changed)) continue;
      // Only these four repeat. If several go down in one update, the last one in kKeys order
      // takes over the repeat.
      if (key == KeyCode::Backspace || key == KeyCode::Delete || key == KeyCode::LeftArrow ||
          key == KeyCode::RightArrow) {
        repeatKey_ = key;
        repeatAt_ = Now() + kRepeatDelay;
      }
    }
    if (repeatKey_ != KeyCode::None && !in.Key(repeatKey_)) repeatKey_ = KeyCode::None;
    // A slow frame repeats a few times, not without bound.
    for (int n = 0; repeatKey_ != KeyCode::None && Now() >= repeatAt_ && n < 8; ++n) {
      Act(repeatKey_, shift, false, changed);
      repeatAt_ += kRepeatInterval;
    }
    // Whatever is still due after eight repeats is dropped. If the first repeat is 0.4 s overdue,
    // twelve are due at 0.035 s apart; eight run and the next is set 0.035 s from now.
    if (repeatKey_ != KeyCode::None && Now() >= repeatAt_) repeatAt_ = Now() + kRepeatInterval;
    ended = in.KeyDown(KeyCode::Return) || in.KeyDown(KeyCode::KeypadEnter) || in.KeyDown(KeyCode::Escape);
  }

  if (changed || caret_ != caretBefore || anchor_ != anchorBefore || composing) {
    // Keeps the caret visible while the user types or moves it.
    blinkStart_ = Now();
    Refresh();
  }
  if (changed) onValueChanged.Raise(text_);
  if (ended) {
    DeactivateInputField();
    return;
  }
  // The caret may have moved, so the input method's rect follows it.
  PlaceImeRect();
}

// Counts the code points before the offset: byte 3 of "aé" gives 2. It holds for passwords too, as
// each code point shows as one star.
size_t InputField::DisplayIndexOf(size_t byteOffset) const {
  return CountCodePoints(std::string_view(text_).substr(0, std::min(byteOffset, text_.size())));
}

size_t InputField::ByteOffsetOfDisplay(size_t index) const { return CodePointOffset(text_, index); }

void InputField::Refresh() {
  std::string shown;
  if (contentType == InputContentType::Password) shown.assign(CountCodePoints(text_), '*');
  else shown = text_;
  // The offset is looked up in shown, not text_, because a star is one byte while the character it
  // covers may be several.
  if (!composition_.empty()) shown.insert(CodePointOffset(shown, DisplayIndexOf(caret_)), composition_);
  display_ = std::move(shown);
  if (UIText* label = textComponent.Get()) {
    label->richText = false;
    label->wrap = false;
    label->text = display_;
  }
  // Tests the display, so a composition in an empty field hides the placeholder too.
  if (Graphic* hint = placeholder.Get()) hint->SetEnabled(display_.empty());
}

// Adds the advances before the index to the line's start, which depends on the column and the full
// width. Advances 8, 10 and 6 centred on x 0 start at -12, so index 2 lies at 6. An index past the
// last glyph gives the line's end; empty text gives the place where its first glyph would start.
float InputField::GlyphX(size_t index) const {
  const UIText* label = textComponent.Get();
  const RectTransform* rt = label ? label->rectTransform() : nullptr;
  if (!rt) return 0;
  const UiRect r = rt->rect();
  const int column = static_cast<int>(label->alignment) % 3;
  // The layout is the last frame's: what the player sees.
  float width = 0, x = 0;
  if (!label->text.empty() && !label->Lines().empty()) {
    const UIText::Line& line = label->Lines()[0];
    const auto& glyphs = label->Glyphs();
    for (size_t k = line.first; k < line.last; ++k) {
      if (k - line.first < index) x += glyphs[k].advance;
      width += glyphs[k].advance;
    }
  }
  float pen = r.xMin();
  if (column == 1) pen = r.center().x - width / 2;
  else if (column == 2) pen = r.xMax() - width;
  return pen + x;
}

// Tries every gap in the line and keeps the nearest, the earlier one on a tie. With gaps at -12,
// -4, 6 and 12, an x of 0 gives index 1.
size_t InputField::IndexAt(float x) const {
  const UIText* label = textComponent.Get();
  if (!label || label->text.empty() || label->Lines().empty()) return 0;
  const size_t count = label->Lines()[0].last - label->Lines()[0].first;
  size_t best = 0;
  float bestDistance = std::fabs(GlyphX(0) - x);
  for (size_t i = 1; i <= count; ++i) {
    const float d = std::fabs(GlyphX(i) - x);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  // The layout may still be that of a longer text, so the result is held to the current one.
  return std::min(best, CountCodePoints(text_));
}

// Tells the input method where the caret is on screen, moved along by the cursor inside the
// composition. Without a root canvas the last rect stands.
void InputField::PlaceImeRect() {
  UIText* label = textComponent.Get();
  RectTransform* rt = label ? label->rectTransform() : nullptr;
  Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
  if (!canvas) return;
  const UiRect r = rt->rect();
  const float x = GlyphX(DisplayIndexOf(caret_) + static_cast<size_t>(std::max(compositionCursor_, 0)));
  // The right-hand matrix applies first: local to canvas units, then by the scale factor to screen
  // units.
  const Affine2 toScreen = Affine2{canvas->ScaleFactor(), 0, 0, canvas->ScaleFactor(), 0, 0} * rt->LocalToCanvas();
  const Vector2 low = toScreen.Apply({x, r.yMin()}), high = toScreen.Apply({x + caretWidth, r.yMax()});
  TextInput& ime = world().Service<TextInput>();
  // Rotation or a negative scale can swap the corners, so the low ones are picked again and the
  // sizes kept positive.
  ime.x = std::min(low.x, high.x);
  ime.y = std::min(low.y, high.y);
  ime.width = std::fabs(high.x - low.x);
  ime.height = std::fabs(high.y - low.y);
}

}  // namespace corvel
