/*
 * Draws one field's editing marks as quads in the caret's own node: the selection alone, or else
 * the composition's underline and the blinking caret. It reads the field's private state and takes
 * every x from the field's GlyphX, so the marks line up with the glyphs. Nothing is drawn unless
 * the field is being edited and has a text component.
 */
#include "engine/ui/InputCaret.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Utf8.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UIText.h"

namespace corvel {

void InputCaret::Populate(CanvasRenderer& out, const CanvasNode& node) {
  InputField* f = field.Get();
  const UIText* label = f ? f->textComponent.Get() : nullptr;
  if (!f || !label || !f->IsEditing()) return;
  // The line's box, placed as the text places its one line.
  const float lineHeight = label->fontSize * label->lineSpacing;
  const UiRect& r = node.local;
  // Alignment counts row by row, three columns to a row: 4 gives row 1, the middle one.
  const int row = static_cast<int>(label->alignment) / 3;
  float top = r.yMax();
  if (row == 1) top = r.center().y + lineHeight / 2;
  else if (row == 2) top = r.yMin() + lineHeight;
  const float bottom = top - lineHeight;
  const float alpha = node.alpha;
  const AtlasRegion uv{0, 0, 1, 1};
  auto quad = [&](float x0, float x1, float y0, Color c) {
    c.a *= alpha;
    out.Quad(node, UiRect{std::min(x0, x1), y0, std::fabs(x1 - x0), top - y0}, uv, c, nullptr);
  };

  const size_t caret = f->DisplayIndexOf(f->caret_);
  if (f->caret_ != f->anchor_) {
    // The anchor may lie on either side of the caret; quad sorts the two x values.
    quad(f->GlyphX(f->DisplayIndexOf(f->anchor_)), f->GlyphX(caret), bottom, f->selectionColor);
    out.Element(node, {}, f->selectionColor, "selection");
    return;
  }
  if (!f->composition_.empty()) {
    // The composition is underlined.
    const float x0 = f->GlyphX(caret), x1 = f->GlyphX(caret + CountCodePoints(f->composition_));
    Color c = f->caretColor;
    c.a *= alpha;
    out.Quad(node, UiRect{x0, bottom, std::max(x1 - x0, 0.0f), 1}, uv, c, nullptr);
  }
  if (!f->CaretVisible()) return;
  // The composition cursor counts code points from the caret, and a negative one is taken as 0.
  const float x = f->GlyphX(caret + static_cast<size_t>(std::max(f->compositionCursor_, 0)));
  quad(x, x + f->caretWidth, bottom, f->caretColor);
  out.Element(node, {}, f->caretColor, "caret");
}

}  // namespace corvel
