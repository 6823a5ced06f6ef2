/*
 * Turns a string into coloured glyph quads in three steps: Parse decodes it to code points and
 * strips the colour tags, Layout measures them and breaks them into lines, and Populate places and
 * draws the lines. RequireGlyphs runs the layout, so it has to come before Populate, which draws
 * whatever was laid out last. Lines are index ranges into the glyph list, so the two must be
 * rebuilt together.
 */
#include "engine/ui/UIText.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/FieldVisitor.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/CanvasRenderer.h"

namespace corvel {

namespace {

constexpr std::array<std::pair<std::string_view, Color>, 16> kColorNames{{
    {"black", Color::Black()},
    {"blue", Color::Blue()},
    {"brown", {0.647f, 0.165f, 0.165f, 1}},
    {"cyan", Color::Cyan()},
    {"darkblue", {0, 0, 0.627f, 1}},
    {"green", {0, 0.502f, 0, 1}},
    {"grey", Color::Gray()},
    {"gray", Color::Gray()},
    {"lightblue", {0.678f, 0.847f, 0.902f, 1}},
    {"lime", Color::Green()},
    {"magenta", Color::Magenta()},
    {"orange", {1, 0.647f, 0, 1}},
    {"purple", {0.502f, 0, 0.502f, 1}},
    {"red", Color::Red()},
    {"white", Color::White()},
    {"yellow", Color::Yellow()},
}};

// Takes a hex colour or a name in upper or lower case, optionally in matching quotes. A hex value
// that fails to parse may still overwrite out, so callers must go by the result.
bool ParseColor(std::string_view value, Color& out) {
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (!value.empty() && value[0] == '#') {
    if (value.size() != 7 && value.size() != 9) return false;
    bool ok = false;
    out = Color::FromHex(value, ok);
    return ok;
  }
  std::string lower(value);
  // The cast matters: tolower is undefined for negative char values, which UTF-8 bytes can be.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const auto& [name, color] : kColorNames) {
    if (name == lower) {
      out = color;
      return true;
    }
  }
  return false;
}

}  // namespace

void UIText::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("text", text);
  v("fontSize", fontSize);
  v("alignment", alignment);
  v("wrap", wrap);
  v("richText", richText);
  v("lineSpacing", lineSpacing);
}

// Code points with their tag colours; the tags themselves go.
void UIText::Parse() {
  glyphs_.clear();
  std::vector<Color> stack;
  std::u32string cps;
  // Glyphs take the colour on top of the stack at the moment they are added, so pending text has
  // to be added before a push or a pop.
  auto add = [&](std::string_view piece) {
    DecodeUtf8(piece, cps);
    for (char32_t cp : cps) {
      Glyph g;
      g.codepoint = cp;
      g.tagged = !stack.empty();
      if (g.tagged) g.color = stack.back();
      glyphs_.push_back(g);
    }
  };
  const std::string_view s = text;
  // plain marks where the text not yet added begins, i the scan position. In
  // "a<color=red>b</color>" the first tag adds "a" and moves both to 12; the second adds "b" in
  // red and moves both to 21.
  size_t plain = 0, i = 0;
  while (richText && i < s.size()) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    const size_t close = s.find('>', i);
    // With no '>' left, no later tag can close either, so the rest is plain text.
    if (close == std::string_view::npos) break;
    const std::string_view tag = s.substr(i + 1, close - i - 1);
    bool consumed = false;
    Color c;
    if (tag.starts_with("color=") && ParseColor(tag.substr(6), c)) {
      add(s.substr(plain, i - plain));
      stack.push_back(c);
      consumed = true;
    } else if (tag == "/color" && !stack.empty()) {
      add(s.substr(plain, i - plain));
      stack.pop_back();
      consumed = true;
    }
    if (consumed) {
      i = close + 1;
      plain = i;
    } else {
      // Steps one character, not past the '>', so a tag inside a rejected one is still found: in
      // "<<color=red>" the second '<' opens it.
      ++i;
    }
  }
  add(s.substr(plain));
}

void UIText::Layout(GlyphAtlas& atlas, float width) {
  const bool wraps = wrap && width > 0;
  // Without wrapping the width has no effect, so it is stored as 0 and resizing the rect does not
  // force a new layout.
  if (!wraps) width = 0;
  const void* font = atlas.HasFont() ? &atlas : nullptr;
  // Alignment, line spacing and tint are not compared because only Populate uses them. Anything
  // new that affects advances or line breaks must be added here and stored below. Even when
  // nothing changed, the atlas is asked for each glyph again.
  if (laidText_ == text && laidSize_ == fontSize && laidWidth_ == width && laidWrap_ == wraps && laidRich_ == richText &&
      laidFont_ == font) {
    for (const Glyph& g : glyphs_) atlas.Require(g.codepoint);
    return;
  }
  laidText_ = text;
  laidSize_ = fontSize;
  laidWidth_ = width;
  laidWrap_ = wraps;
  laidRich_ = richText;
  laidFont_ = font;
  Parse();
  lines_.clear();

  const float scale = fontSize / static_cast<float>(GlyphAtlas::kBakePixels);
  for (size_t k = 0; k < glyphs_.size(); ++k) {
    Glyph& g = glyphs_[k];
    if (g.codepoint == U'\n') continue;
    const GlyphMetrics* m = atlas.Require(g.codepoint);
    g.advance = m ? m->advance * scale : 0;
    // Kerning goes into the left glyph's advance, so a plain sum of advances gives a line's width.
    if (k + 1 < glyphs_.size()) g.advance += atlas.Kerning(g.codepoint, glyphs_[k + 1].codepoint) * scale;
  }

  auto measure = [&](size_t from, size_t to) {
    float w = 0;
    for (size_t k = from; k < to; ++k) w += glyphs_[k].advance;
    return w;
  };
  // Trailing spaces of a wrapped line take no room.
  auto endLine = [&](size_t from, size_t to) {
    size_t end = to;
    while (end > from && glyphs_[end - 1].codepoint == U' ') --end;
    lines_.push_back({from, end, measure(from, end)});
  };
  size_t start = 0;
  size_t lastSpace = SIZE_MAX;
  float pen = 0;
  for (size_t k = 0; k < glyphs_.size(); ++k) {
    const char32_t cp = glyphs_[k].codepoint;
    if (cp == U'\n') {
      lines_.push_back({start, k, measure(start, k)});
      start = k + 1;
      lastSpace = SIZE_MAX;
      pen = 0;
      continue;
    }
    // Spaces never trigger a break and may hang past the edge. The k > start test leaves at least
    // one glyph on each wrapped line, however narrow the rect, and the small margin absorbs
    // rounding in the sum.
    if (wraps && cp != U' ' && pen + glyphs_[k].advance > width + 1e-3f && k > start) {
      // With advances of 10 and a width of 50, "abc defg" overflows at 'e' (50 + 10). The line
      // ends at the space, 30 wide, and the next one starts at 'd'.
      if (lastSpace != SIZE_MAX && lastSpace > start) {
        endLine(start, lastSpace);
        start = lastSpace + 1;
      } else {
        endLine(start, k);
        start = k;
      }
      lastSpace = SIZE_MAX;
      // Glyphs between the break and k have already been passed, so the pen restarts at their
      // width: 10 for the 'd' in that example.
      pen = measure(start, k);
    }
    if (cp == U' ') lastSpace = k;
    pen += glyphs_[k].advance;
  }
  // Always added, so text ending in '\n' gets an empty last line.
  lines_.push_back({start, glyphs_.size(), measure(start, glyphs_.size())});
}

std::u32string UIText::LineText(size_t line) const {
  std::u32string out;
  if (line >= lines_.size()) return out;
  for (size_t k = lines_[line].first; k < lines_[line].last; ++k) out += glyphs_[k].codepoint;
  return out;
}

void UIText::RequireGlyphs(GlyphAtlas& atlas, const CanvasNode& node) {
  if (!text.empty()) Layout(atlas, node.local.width);
}

void UIText::Populate(CanvasRenderer& out, const CanvasNode& node) {
  const Color base = DrawColor(node.alpha);
  out.Element(node, {}, base, text);
  // RequireGlyphs skips the layout for empty text, so lines_ may still hold the previous one;
  // hence both tests.
  if (text.empty() || lines_.empty()) return;
  GlyphAtlas& atlas = out.Glyphs();
  const CanvasTexture texture = out.GlyphTexture();
  const float scale = fontSize / static_cast<float>(GlyphAtlas::kBakePixels);
  const float lineHeight = fontSize * lineSpacing;
  const float block = lineHeight * static_cast<float>(lines_.size());
  const UiRect& r = node.local;
  // Relies on the enum running in rows of three: a value of 5 gives column 2 and row 1,
  // right-aligned and vertically centred.
  const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  float top = r.yMax();
  // Lines run downwards from top while y grows upwards. Two lines of 20 around a centre of 100
  // start at 120.
  if (row == 1) top = r.center().y + block / 2;
  else if (row == 2) top = r.yMin() + block;

  for (size_t l = 0; l < lines_.size(); ++l) {
    const Line& line = lines_[l];
    float pen = r.xMin();
    if (column == 1) pen = r.center().x - line.width / 2;
    else if (column == 2) pen = r.xMax() - line.width;
    const float baseline = top - static_cast<float>(l) * lineHeight - atlas.Ascent() * scale;
    for (size_t k = line.first; k < line.last; ++k) {
      const Glyph& g = glyphs_[k];
      const GlyphMetrics* m = atlas.Find(g.codepoint);
      AtlasRegion uv;
      if (m && !m->Empty() && atlas.Region(g.codepoint, uv)) {
        Color c = base;
        if (g.tagged) {
          // A tag replaces the text's own colour, but tint and the node's and text's alpha still
          // apply, so tagged words fade with the label.
          c = g.color;
          c *= tint;
          c.a *= node.alpha * color.a;
        }
        const UiRect quad{pen + static_cast<float>(m->x0) * scale, baseline - static_cast<float>(m->y1) * scale,
                          static_cast<float>(m->x1 - m->x0) * scale, static_cast<float>(m->y1 - m->y0) * scale};
        out.Quad(node, quad, uv, c, &texture);
      }
      // Advances even when nothing was drawn, so spaces and glyphs without an atlas region keep
      // their room.
      pen += g.advance;
    }
  }
}

}  // namespace corvel
