#pragma once
// Text drawn in the world, facing its transform's forward: name labels above characters,
// floating damage numbers. It reads correctly to a viewer looking along the object's forward
// (+z): glyphs run along its right (+x), lines go down its -y. Lines break at '\n'. The object's
// scale applies, and a scale of 0 hides the text. One sprite per visible glyph, from the sprite
// atlas's glyphs of the CJK font.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"

namespace corvel {

class GlyphAtlas;
struct SpriteDraw;

// Which point of the text's block sits on the object's position.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
// How lines shorter than the longest one sit in the block.
enum class TextAlignment { Left, Center, Right };

std::string_view ToString(TextAnchor anchor);
std::string_view ToString(TextAlignment alignment);
// Scenes name them ("MiddleCenter", "Left").
void Visit(FieldVisitor& v, std::string_view name, TextAnchor& anchor);
void Visit(FieldVisitor& v, std::string_view name, TextAlignment& alignment);

class TextMesh : public Renderer {
public:
  std::string text;
  Color color = Color::White();
  // Height of one line in metres.
  float size = 1;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  TextAlignment alignment = TextAlignment::Center;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // A frame's text goes in two passes over every text: first each asks the atlas for its glyphs
  // (which may move all of them), then each places its sprites from where they ended up.
  void RequireGlyphs(GlyphAtlas& atlas);
  void AppendSprites(const GlyphAtlas& atlas, std::vector<SpriteDraw>& out);

private:
  const std::u32string& Codepoints();
  // One atlas pixel along the text's right and up, in the world, its scale included; true when
  // the scale leaves nothing to see.
  bool Flattened(Vector3& px, Vector3& py) const;

  std::string decodedFrom_;
  std::u32string codepoints_;
  bool decoded_ = false;
  std::vector<float> lineWidths_;  // reused
};

}  // namespace corvel
