#pragma once
// The one picture every sprite samples: the glyphs of the CJK font, rasterised on first use (a
// full CJK bake would be 4096×8192), and the soft round dot of particles. Coverage is in the
// alpha of an RGBA image with white colour. When full it grows, and at its largest it starts over
// with only what the current frame asked for; every change bumps the version so a backend
// uploads the pixels only then. The font comes from a short list of known paths; without one,
// text is drawn as nothing after one warning.
//
// A frame asks for all its glyphs (Require) before it reads any region: a start-over in the
// middle moves every glyph, and only regions read after the last Require are valid.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Image.h"

namespace corvel {

struct FontFace;

struct FontSource {
  std::string path;
  int face = 0;  // in a collection (.ttc)
};

// A rectangle of the atlas in 0..1 from its top left.
struct AtlasRegion {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// In pixels at the bake size, y down from the baseline as the rasteriser has it.
struct GlyphMetrics {
  float advance = 0;
  // The bitmap's box around the pen on the baseline.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// Decodes UTF-8 into code points; every ill-formed sequence (a stray or cut byte, an overlong
// form, a surrogate, anything past U+10FFFF) becomes one U+FFFD.
void DecodeUtf8(std::string_view text, std::u32string& out);

class GlyphAtlas {
public:
  // One line, ascent to descent, in atlas pixels.
  static constexpr int kBakePixels = 48;
  static constexpr char32_t kReplacement = 0xFFFD;

  // The fonts tried, in order: the small CJK font the install script brings, then a larger one.
  static std::vector<FontSource> DefaultFonts();

  explicit GlyphAtlas(std::vector<FontSource> fonts = DefaultFonts(), int width = 1024, int initialHeight = 256,
                      int maxHeight = 2048);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // Loads the font on first call; false (with one warning) when none of the sources is one.
  bool HasFont();

  // Starts a frame's requests: what a start-over keeps is what was asked for since.
  void BeginFrame();
  // The glyph's metrics, baked into the atlas if it is new; null without a font. A code point the
  // font lacks is drawn as U+FFFD (or '?').
  const GlyphMetrics* Require(char32_t codepoint);
  // The metrics of a glyph required before, without baking; null for one never required.
  const GlyphMetrics* Find(char32_t codepoint) const;
  // Where a required glyph sits; false for one without pixels or that found no room.
  bool Region(char32_t codepoint, AtlasRegion& out) const;
  // The pen's adjustment between two glyphs, in atlas pixels.
  float Kerning(char32_t left, char32_t right) const;
  // From the top of a line to its baseline, in atlas pixels.
  float Ascent() const { return ascent_; }

  // The soft dot; creates the picture if need be.
  AtlasRegion Dot();

  // Empty until something is drawn from it.
  const Image& Pixels() const { return image_; }
  uint64_t Version() const { return version_; }
  // Glyphs rasterised so far (again after each start-over) and the start-overs.
  int Bakes() const { return bakes_; }
  int Resets() const { return resets_; }

private:
  struct Entry {
    int glyph = 0;  // the font's glyph index
    GlyphMetrics metrics;
    bool placed = false;
    int x = 0, y = 0;  // top left of the bitmap in the image
    uint64_t frame = 0;  // the last frame that asked for it
  };

  void EnsureImage();
  void ClearPixels();
  void BakeDot();
  // Finds room for a w×h bitmap (padding added); false when the image has none.
  bool Allocate(int w, int h, int& x, int& y);
  bool Place(Entry& entry);
  void Rasterise(const Entry& entry);
  AtlasRegion RegionOf(int x, int y, int w, int h) const;

  std::vector<FontSource> sources_;
  std::shared_ptr<const FontFace> font_;
  bool fontTried_ = false;
  float scale_ = 0;
  float ascent_ = 0;
  int width_, initialHeight_, maxHeight_;
  Image image_;
  uint64_t version_ = 0;
  uint64_t frame_ = 0;
  std::unordered_map<char32_t, Entry> entries_;
  std::vector<unsigned char> scratch_;
  // The shelf packer: the row being filled, its top and tallest bitmap so far.
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  int dotX_ = 0, dotY_ = 0;
  int bakes_ = 0, resets_ = 0;
  bool warnedFull_ = false;
};

}  // namespace corvel
