#pragma once
// A text label on the canvas: the CJK font's glyphs at fontSize canvas units per line, placed in
// the rect by a 9-way alignment, broken at '\n' and, with wrap on, at the rect's width (after the
// last space that fits, or between any two glyphs when a line has none, as CJK text runs).
// With richText on, <color=#rrggbb>, <color=#rrggbbaa> and <color=name> … </color> colour what
// they enclose (nesting) and are not drawn; a tag that does not parse is drawn as text.

#include <string>
#include <vector>

#include "engine/render/TextMesh.h"
#include "engine/ui/Graphic.h"

namespace corvel {

class UIText : public Graphic {
public:
  std::string text;
  float fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  bool richText = true;
  float lineSpacing = 1;

  struct Line {
    size_t first = 0, last = 0;  // into Glyphs(), last excluded
    float width = 0;             // in canvas units
  };
  struct Glyph {
    char32_t codepoint = 0;
    float advance = 0;  // in canvas units, kerning with the next included
    bool tagged = false;  // coloured by a tag: `color` replaces the text's colour
    Color color;
  };

  void Fields(FieldVisitor& v) override;

  // Lays the text out for `width` canvas units (0 or less: no wrapping), asking `atlas` for its
  // glyphs; done again only when something it depends on changed.
  void Layout(GlyphAtlas& atlas, float width);
  // Of the last layout.
  const std::vector<Glyph>& Glyphs() const { return glyphs_; }
  const std::vector<Line>& Lines() const { return lines_; }
  std::u32string LineText(size_t line) const;
  float PreferredHeight() const { return static_cast<float>(lines_.size()) * fontSize * lineSpacing; }

  void RequireGlyphs(GlyphAtlas& atlas, const CanvasNode& node) override;
  void Populate(CanvasRenderer& out, const CanvasNode& node) override;

private:
  void Parse();

  // What the layout was made from.
  std::string laidText_;
  float laidSize_ = -1, laidWidth_ = -1;
  bool laidWrap_ = false, laidRich_ = false;
  const void* laidFont_ = nullptr;
  std::vector<Glyph> glyphs_;
  std::vector<Line> lines_;
};

}  // namespace corvel
