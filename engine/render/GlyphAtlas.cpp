/*
 * Bakes font glyphs and one soft particle dot into a shared RGBA image whose alpha holds the
 * coverage. Require loads the font on first use, measures a codepoint once and has Place find room
 * for its bitmap; Find, Region and Kerning then read the stored entries. BeginFrame advances the
 * counter that tells glyphs in current use from those a full atlas may drop. Growth and resets
 * change regions already handed out, so fetch regions after the frame's Require calls and watch
 * the version for changed pixels.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>

#include <stb_truetype.h>

#include "engine/core/Log.h"

namespace corvel {

// The stb_truetype info points into bytes, so both live in one object and the bytes must not be
// resized or freed while info is in use.
struct FontFace {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
};

namespace {

constexpr int kPad = 2;   // empty texels right and below each bitmap: linear filtering stays inside
constexpr int kDot = 32;  // the particle dot, in texels

// A font file is a few megabytes that never change: every world of the process (fifty clients
// in a load run) reads the same copy while any of them holds it.
std::shared_ptr<const FontFace> OpenShared(const FontSource& source) {
  static std::mutex mutex;
  // Weak pointers let a font be freed with its last user; the next request then reads the file
  // again.
  static std::map<std::string, std::weak_ptr<const FontFace>> open;
  const std::string key = source.path + "#" + std::to_string(source.face);
  // Held through the file read too, so two threads asking for the same face don't both load it.
  std::lock_guard lock(mutex);
  if (auto shared = open[key].lock()) return shared;

  // Opened at the end so that tellg gives the file size.
  std::ifstream in(source.path, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  const std::streamoff size = in.tellg();
  if (size <= 0) return nullptr;
  auto face = std::make_shared<FontFace>();
  face->bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(face->bytes.data()), size)) return nullptr;
  const int offset = stbtt_GetFontOffsetForIndex(face->bytes.data(), source.face);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->bytes.data(), offset)) return nullptr;
  std::shared_ptr<const FontFace> shared = std::move(face);
  open[key] = shared;
  return shared;
}

}  // namespace

// Replaces out with the decoded text; malformed input yields replacement characters and never
// stops the decoding. For example, E2 82 AC starts as 2, becomes 0x82 and then 0x20AC.
void DecodeUtf8(std::string_view text, std::u32string& out) {
  out.clear();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    // The lead byte fixes the length and the range of the second byte (Unicode's table 3-7),
    // which is what rules out overlong forms, surrogates and code points past U+10FFFF.
    int need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) need = 1;
    else if (b0 == 0xE0) need = 2, lo = 0xA0;
    else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) need = 2;
    else if (b0 == 0xED) need = 2, hi = 0x9F;
    else if (b0 == 0xF0) need = 3, lo = 0x90;
    else if (b0 >= 0xF1 && b0 <= 0xF3) need = 3;
    else if (b0 == 0xF4) need = 3, hi = 0x8F;
    // A stray continuation byte or an impossible lead such as C0 costs one replacement, and
    // decoding resumes at the very next byte.
    if (need == 0) {
      out.push_back(GlyphAtlas::kReplacement);
      ++i;
      continue;
    }
    char32_t cp = b0 & (need == 1 ? 0x1F : need == 2 ? 0x0F : 0x07);
    size_t j = i + 1;
    int got = 0;
    for (; got < need && j < n; ++got, ++j) {
      const auto b = static_cast<unsigned char>(text[j]);
      if (b < (got == 0 ? lo : 0x80) || b > (got == 0 ? hi : 0xBF)) break;
      cp = (cp << 6) | (b & 0x3F);
    }
    // A cut sequence is one replacement for the bytes that could have begun it.
    out.push_back(got == need ? cp : GlyphAtlas::kReplacement);
    // Resumes at the byte that broke the sequence, which may itself start a character: E2 82 41
    // gives one replacement and then 'A'.
    i = j;
  }
}

std::vector<FontSource> GlyphAtlas::DefaultFonts() {
  return {{"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
          {"/usr/share/fonts/wqy-microhei/wqy-microhei.ttc", 0},
          {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2}};
}

// The lower bounds guarantee that the padded dot, 34 texels a side, fits even the smallest image;
// BakeDot relies on this and ignores the result of Allocate.
GlyphAtlas::GlyphAtlas(std::vector<FontSource> fonts, int width, int initialHeight, int maxHeight)
    : sources_(std::move(fonts)),
      width_(std::max(width, kDot + kPad)),
      initialHeight_(std::max(initialHeight, kDot + kPad)),
      maxHeight_(std::max(maxHeight, initialHeight_)) {}

GlyphAtlas::~GlyphAtlas() = default;

bool GlyphAtlas::HasFont() {
  if (fontTried_) return font_ != nullptr;
  // Set before trying, so a missing font costs one search and one warning, not one for each glyph.
  fontTried_ = true;
  for (const FontSource& source : sources_) {
    font_ = OpenShared(source);
    if (font_) break;
  }
  if (!font_) {
    std::string tried;
    for (const FontSource& s : sources_) tried += Str(tried.empty() ? "" : ", ", s.path);
    LogWarning(Str("No font for 3-D text (tried: ", tried.empty() ? "nothing" : tried, "); text is drawn as nothing"));
    return false;
  }
  // Font units times scale_ give pixels at the bake size; the advances, kerning and bitmap boxes
  // all use this one factor.
  scale_ = stbtt_ScaleForPixelHeight(&font_->info, static_cast<float>(kBakePixels));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font_->info, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * scale_;
  return true;
}

void GlyphAtlas::BeginFrame() { ++frame_; }

// The pointer is null only without a font. Metrics are returned even when the bitmap found no
// room, so layout can go on; Region tells whether there is something to draw.
const GlyphMetrics* GlyphAtlas::Require(char32_t codepoint) {
  if (!HasFont()) return nullptr;
  EnsureImage();
  auto [it, added] = entries_.try_emplace(codepoint);
  Entry& e = it->second;
  if (added) {
    const stbtt_fontinfo& info = font_->info;
    int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
    // Glyph 0 means the font lacks the codepoint. The substitute is stored under the requested
    // codepoint, so the lookup isn't repeated.
    if (glyph == 0 && codepoint > 0x20) {
      glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(kReplacement));
      if (glyph == 0) glyph = stbtt_FindGlyphIndex(&info, '?');
    }
    e.glyph = glyph;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
    e.metrics.advance = static_cast<float>(advance) * scale_;
    if (!stbtt_IsGlyphEmpty(&info, glyph))
      stbtt_GetGlyphBitmapBox(&info, glyph, scale_, scale_, &e.metrics.x0, &e.metrics.y0, &e.metrics.x1, &e.metrics.y1);
  }
  // Stamped on every request, not just the first: a reset later in this frame keeps the glyphs
  // bearing the current number.
  e.frame = frame_;
  // Also brings back a glyph that an earlier reset dropped; its metrics were kept, just its bitmap
  // is baked again.
  if (!e.placed && !e.metrics.Empty()) Place(e);
  return &e.metrics;
}

const GlyphMetrics* GlyphAtlas::Find(char32_t codepoint) const {
  const auto it = entries_.find(codepoint);
  return it == entries_.end() ? nullptr : &it->second.metrics;
}

bool GlyphAtlas::Region(char32_t codepoint, AtlasRegion& out) const {
  const auto it = entries_.find(codepoint);
  if (it == entries_.end() || !it->second.placed) return false;
  const Entry& e = it->second;
  out = RegionOf(e.x, e.y, e.metrics.x1 - e.metrics.x0, e.metrics.y1 - e.metrics.y0);
  return true;
}

// Needs both codepoints to have been through Require, since the glyph indices come from their
// entries; otherwise the answer is 0.
float GlyphAtlas::Kerning(char32_t left, char32_t right) const {
  if (!font_) return 0;
  const auto a = entries_.find(left), b = entries_.find(right);
  if (a == entries_.end() || b == entries_.end()) return 0;
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&font_->info, a->second.glyph, b->second.glyph)) * scale_;
}

AtlasRegion GlyphAtlas::Dot() {
  EnsureImage();
  return RegionOf(dotX_, dotY_, kDot, kDot);
}

void GlyphAtlas::EnsureImage() {
  if (!image_.Empty()) return;
  image_.width = width_;
  image_.height = initialHeight_;
  ClearPixels();
  BakeDot();
  ++version_;
}

// Texels are white with zero alpha. The shelves restart as well, so each caller bakes the dot
// again straight away.
void GlyphAtlas::ClearPixels() {
  image_.rgba.assign(static_cast<size_t>(image_.width) * static_cast<size_t>(image_.height) * 4, 255);
  for (size_t i = 3; i < image_.rgba.size(); i += 4) image_.rgba[i] = 0;
  shelfX_ = shelfY_ = shelfHeight_ = 0;
}

void GlyphAtlas::BakeDot() {
  Allocate(kDot, kDot, dotX_, dotY_);
  const float half = kDot * 0.5f;
  for (int y = 0; y < kDot; ++y)
    for (int x = 0; x < kDot; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
      // Falls from the centre to zero at the rim, and squaring softens the edge. Texel (15, 15)
      // has offsets of -0.03125, giving a fall of about 0.998 and an alpha of 254; the corner
      // texel lies outside the circle and gets 0.
      const float fall = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
      const size_t at =
          (static_cast<size_t>(dotY_ + y) * static_cast<size_t>(image_.width) + static_cast<size_t>(dotX_ + x)) * 4;
      image_.rgba[at + 3] = static_cast<uint8_t>(std::lround(255.0f * fall * fall));
    }
}

// Packs left to right in shelves as high as their tallest bitmap. In an image 64 wide, after the
// dot's 34 texels, a glyph 30 wide needs 32; 34 + 32 exceeds 64, so it opens a shelf at y 34.
// Freed space is not reused short of a full clear.
bool GlyphAtlas::Allocate(int w, int h, int& x, int& y) {
  const int pw = w + kPad, ph = h + kPad;
  if (pw > image_.width) return false;
  if (shelfX_ + pw > image_.width) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + ph > image_.height) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += pw;
  shelfHeight_ = std::max(shelfHeight_, ph);
  return true;
}

// Tries the current image first, then a taller one, then a reset that drops glyphs not requested
// this frame. False leaves the entry unplaced, and its next Require tries again.
bool GlyphAtlas::Place(Entry& entry) {
  const int w = entry.metrics.x1 - entry.metrics.x0, h = entry.metrics.y1 - entry.metrics.y0;
  auto put = [&](Entry& e, int ew, int eh) {
    if (!Allocate(ew, eh, e.x, e.y)) return false;
    e.placed = true;
    Rasterise(e);
    ++bakes_;
    return true;
  };
  if (put(entry, w, h)) {
    ++version_;
    return true;
  }
  // Grown at the bottom, rows keep their place: only the regions' v changes, and regions are
  // computed from the current height.
  while (image_.height < maxHeight_) {
    const size_t old = image_.rgba.size();
    // Doubles up to the limit: from 300 with a maximum of 1000, the heights are 600 and then 1000.
    image_.height = std::min(image_.height * 2, maxHeight_);
    image_.rgba.resize(static_cast<size_t>(image_.width) * static_cast<size_t>(image_.height) * 4, 255);
    for (size_t i = old + 3; i < image_.rgba.size(); i += 4) image_.rgba[i] = 0;
    ++version_;
    if (put(entry, w, h)) return true;
  }
  // At its largest: start over with what this frame has asked for, when that frees anything.
  bool stale = false;
  // If every placed glyph belongs to this frame, a reset would only bake the same set again, so it
  // is skipped.
  for (const auto& [cp, e] : entries_) stale = stale || (e.placed && e.frame != frame_);
  if (stale) {
    ++resets_;
    ++version_;
    ClearPixels();
    BakeDot();
    // Dropped entries stay in the map unplaced, so Find still answers for them while Region
    // returns false.
    for (auto& [cp, e] : entries_) e.placed = false;
    for (auto& [cp, e] : entries_)
      if (&e != &entry && e.frame == frame_ && !e.metrics.Empty())
        put(e, e.metrics.x1 - e.metrics.x0, e.metrics.y1 - e.metrics.y0);
    if (put(entry, w, h)) return true;
  }
  if (!warnedFull_) {
    warnedFull_ = true;
    LogWarning(Str("The sprite atlas (", image_.width, "x", image_.height,
                   ") cannot hold every glyph of one frame; some are not drawn"));
  }
  return false;
}

// Needs the entry's position from Allocate. Only alpha is written, and the bitmap is drawn at the
// scale its box was measured with, so it fills w × h exactly.
void GlyphAtlas::Rasterise(const Entry& entry) {
  const int w = entry.metrics.x1 - entry.metrics.x0, h = entry.metrics.y1 - entry.metrics.y0;
  scratch_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  stbtt_MakeGlyphBitmap(&font_->info, scratch_.data(), w, h, w, scale_, scale_, entry.glyph);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t at =
          (static_cast<size_t>(entry.y + y) * static_cast<size_t>(image_.width) + static_cast<size_t>(entry.x + x)) * 4;
      image_.rgba[at + 3] = scratch_[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }
}

// Turns texels into 0 to 1 coordinates with the current height: a bitmap at y 64 has v 0.25 in an
// image 256 high, and 0.125 once that grows to 512.
AtlasRegion GlyphAtlas::RegionOf(int x, int y, int w, int h) const {
  const float iw = 1.0f / static_cast<float>(image_.width), ih = 1.0f / static_cast<float>(image_.height);
  return {static_cast<float>(x) * iw, static_cast<float>(y) * ih, static_cast<float>(x + w) * iw,
          static_cast<float>(y + h) * ih};
}

}  // namespace corvel
