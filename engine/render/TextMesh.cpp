/*
 * Turns a UTF-8 string into one textured quad per visible glyph, placed in the world by the
 * object's transform. While enabled, the component is listed in the world's RenderRegistry. Each
 * frame needs RequireGlyphs before AppendSprites, with the same atlas; both read the cached code
 * points and both do nothing for text scaled flat. AppendSprites walks the characters twice, first
 * to measure the lines and then to place the quads, and the two walks must treat advances, kerning
 * and unknown characters alike, or the block drifts from its anchor.
 */
#include "engine/render/TextMesh.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/EnumNames.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderRegistry.h"

namespace corvel {

namespace {

constexpr EnumNames<TextAnchor, 9> kAnchorNames{{
    {TextAnchor::UpperLeft, "UpperLeft"},
    {TextAnchor::UpperCenter, "UpperCenter"},
    {TextAnchor::UpperRight, "UpperRight"},
    {TextAnchor::MiddleLeft, "MiddleLeft"},
    {TextAnchor::MiddleCenter, "MiddleCenter"},
    {TextAnchor::MiddleRight, "MiddleRight"},
    {TextAnchor::LowerLeft, "LowerLeft"},
    {TextAnchor::LowerCenter, "LowerCenter"},
    {TextAnchor::LowerRight, "LowerRight"},
}};

constexpr EnumNames<TextAlignment, 3> kAlignmentNames{{
    {TextAlignment::Left, "Left"},
    {TextAlignment::Center, "Center"},
    {TextAlignment::Right, "Right"},
}};

// Control characters other than the line break take no room and draw nothing.
bool Skipped(char32_t c) { return (c < 0x20 && c != '\n') || c == 0x7F; }

}  // namespace

std::string_view ToString(TextAnchor anchor) { return EnumName(anchor, kAnchorNames); }
std::string_view ToString(TextAlignment alignment) { return EnumName(alignment, kAlignmentNames); }
void Visit(FieldVisitor& v, std::string_view name, TextAnchor& anchor) { VisitEnumByName(v, name, anchor, kAnchorNames); }
void Visit(FieldVisitor& v, std::string_view name, TextAlignment& alignment) {
  VisitEnumByName(v, name, alignment, kAlignmentNames);
}

void TextMesh::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  v("text", text);
  v("color", color);
  v("size", size);
  v("anchor", anchor);
  v("alignment", alignment);
}

void TextMesh::OnEnable() { world().Service<RenderRegistry>().Add(this); }
void TextMesh::OnDisable() { world().Service<RenderRegistry>().Remove(this); }

const std::u32string& TextMesh::Codepoints() {
  // text is a public field that can change without notice, so it is compared with the copy last
  // decoded; unchanged text costs one string comparison.
  if (!decoded_ || decodedFrom_ != text) {
    DecodeUtf8(text, codepoints_);
    decodedFrom_ = text;
    decoded_ = true;
  }
  return codepoints_;
}

bool TextMesh::Flattened(Vector3& px, Vector3& py) const {
  const Matrix4x4& toWorld = transform().LocalToWorldMatrix();
  // size is the height of a whole line, which is kBakePixels tall in the atlas, so the quotient is
  // the metres one atlas pixel covers.
  const float metresPerPixel = size / static_cast<float>(GlyphAtlas::kBakePixels);
  px = toWorld.MultiplyVector({metresPerPixel, 0, 0});
  py = toWorld.MultiplyVector({0, metresPerPixel, 0});
  // Compared with squared lengths: a pixel shorter than 1e-6 in the world along either axis counts
  // as flat.
  constexpr float kFlat = 1e-12f;
  return px.SqrMagnitude() < kFlat || py.SqrMagnitude() < kFlat;
}

void TextMesh::RequireGlyphs(GlyphAtlas& atlas) {
  // A hidden name tag (scaled to nothing) takes no room in the atlas.
  Vector3 px, py;
  if (Flattened(px, py)) return;
  for (char32_t c : Codepoints())
    if (c != '\n' && !Skipped(c) && !atlas.Require(c)) return;  // no font: nothing more to ask
}

void TextMesh::AppendSprites(const GlyphAtlas& atlas, std::vector<SpriteDraw>& out) {
  const std::u32string& chars = Codepoints();
  if (chars.empty()) return;
  Vector3 px, py;
  if (Flattened(px, py)) return;

  // Widths of the lines, then the block's box around the anchor, all in atlas pixels.
  lineWidths_.clear();
  float width = 0;
  char32_t previous = 0;
  for (char32_t c : chars) {
    if (c == '\n') {
      lineWidths_.push_back(width);
      width = 0;
      previous = 0;
      continue;
    }
    // A skipped or missing character leaves previous as it was, so the glyphs on its two sides are
    // kerned as neighbours.
    const GlyphMetrics* g = Skipped(c) ? nullptr : atlas.Find(c);
    if (!g) continue;
    if (previous) width += atlas.Kerning(previous, c);
    width += g->advance;
    previous = c;
  }
  // No line break closes the last line. This push also keeps lineWidths_ from being empty, which
  // dereferencing max_element needs; a text ending in a line break gets a last line of width 0.
  lineWidths_.push_back(width);
  const float blockWidth = *std::max_element(lineWidths_.begin(), lineWidths_.end());
  const float lineHeight = static_cast<float>(GlyphAtlas::kBakePixels);
  const float blockHeight = lineHeight * static_cast<float>(lineWidths_.size());
  // Relies on the enumerators running left to right, then top to bottom: MiddleRight is 5, so
  // column 2 and row 1, which puts left at -blockWidth and top at blockHeight / 2.
  const int column = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
  const float left = column == 0 ? 0 : column == 1 ? -blockWidth / 2 : -blockWidth;
  const float top = row == 0 ? 0 : row == 1 ? blockHeight / 2 : blockHeight;
  auto lineStart = [&](size_t line) {
    // In a block 100 wide, a line of 60 has a slack of 40 and starts 0, 20 or 40 pixels in from
    // the block's left edge.
    const float slack = blockWidth - lineWidths_[line];
    return left + (alignment == TextAlignment::Left ? 0 : alignment == TextAlignment::Center ? slack / 2 : slack);
  };

  const Vector3 origin = transform().LocalToWorldMatrix().GetPosition();
  size_t line = 0;
  float pen = lineStart(0);
  float baseline = top - atlas.Ascent();
  previous = 0;
  for (char32_t c : chars) {
    if (c == '\n') {
      ++line;
      pen = lineStart(line);
      baseline -= lineHeight;
      previous = 0;
      continue;
    }
    const GlyphMetrics* g = Skipped(c) ? nullptr : atlas.Find(c);
    if (!g) continue;
    if (previous) pen += atlas.Kerning(previous, c);
    previous = c;
    AtlasRegion region;
    // A glyph with an empty box or no region draws no quad but still moves the pen below, as the
    // measuring walk counted its advance.
    if (!g->Empty() && atlas.Region(c, region)) {
      // The rasteriser's box runs down from the baseline; the text's y runs up.
      const float x0 = pen + static_cast<float>(g->x0), x1 = pen + static_cast<float>(g->x1);
      // With the baseline at -40 and a box from -30 to 5, the quad spans -45 to -10.
      const float y0 = baseline - static_cast<float>(g->y1), y1 = baseline - static_cast<float>(g->y0);
      SpriteDraw& s = out.emplace_back();
      s.centre = origin + px * ((x0 + x1) / 2) + py * ((y0 + y1) / 2);
      // right and up are half extents from the centre, so they carry the text's rotation and
      // scale.
      s.right = px * ((x1 - x0) / 2);
      s.up = py * ((y1 - y0) / 2);
      s.u0 = region.u0;
      s.v0 = region.v0;
      s.u1 = region.u1;
      s.v1 = region.v1;
      s.color = color;
    }
    pen += g->advance;
  }
}

}  // namespace corvel
