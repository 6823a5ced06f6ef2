// The sprite atlas: UTF-8 decoding, glyphs baked once and only on first use, regions that hold
// their glyph's pixels without overlapping, the particle dot, growth and the start-over of a full
// atlas, and text without a font. The font cases skip when this machine has no CJK font.

#include "support/WorldFixture.h"

#include <algorithm>
#include <string>

#include "engine/render/GlyphAtlas.h"

namespace corvel::test {
namespace {

constexpr char32_t R = GlyphAtlas::kReplacement;

TEST(DecodeUtf8Test, WellFormedTextDecodesAndEveryIllFormedSequenceIsOneReplacement) {
  struct Case {
    const char* bytes;
    std::u32string expected;
  };
  const Case cases[] = {
      {"", U""},
      {"Hi!", U"Hi!"},
      {"\xc3\xa9", U"\u00e9"},
      {"\xe4\xb8\xad\xe6\x96\x87", U"中文"},
      {"\xf0\x9f\x98\x80", U"\U0001F600"},
      {"\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
      {"\xff", {R}},
      {"\x80", {R}},
      {"A\xc3", {U'A', R}},                      // cut at the end
      {"\xc3" "A", {R, U'A'}},                   // cut by an ASCII byte, which survives
      {"\xe4\xb8", {R}},                         // one replacement for a cut sequence
      {"\xe4\xb8" "B", {R, U'B'}},
      {"\xc0\xaf", {R, R}},                      // overlong
      {"\xe0\x80\xaf", {R, R, R}},               // overlong
      {"\xed\xa0\x80", {R, R, R}},               // a surrogate
      {"\xf4\x90\x80\x80", {R, R, R, R}},        // past U+10FFFF
      {"\xf5\x80", {R, R}},
      {"\xe4\xb8\xad\xff\xe6\x96\x87", {U'中', R, U'文'}},
  };
  std::u32string out;
  for (const Case& c : cases) {
    DecodeUtf8(c.bytes, out);
    EXPECT_EQ(out, c.expected) << "bytes of \"" << c.bytes << "\"";
  }
  // Every two-byte combination decodes to something, never past the input.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const std::string s{static_cast<char>(a), static_cast<char>(b)};
      DecodeUtf8(s, out);
      ASSERT_GE(out.size(), 1u);
      ASSERT_LE(out.size(), 2u);
    }
}

// Coverage at a region's texel (fx, fy in 0..1 across it).
int AlphaIn(const GlyphAtlas& atlas, const AtlasRegion& r, float fx, float fy) {
  const Image& image = atlas.Pixels();
  const int x = static_cast<int>((r.u0 + (r.u1 - r.u0) * fx) * static_cast<float>(image.width));
  const int y = static_cast<int>((r.v0 + (r.v1 - r.v0) * fy) * static_cast<float>(image.height));
  return image.At(std::min(x, image.width - 1), std::min(y, image.height - 1)).a;
}

int MaxAlpha(const GlyphAtlas& atlas, const AtlasRegion& r) {
  int best = 0;
  for (float fy = 0; fy < 1; fy += 0.05f)
    for (float fx = 0; fx < 1; fx += 0.05f) best = std::max(best, AlphaIn(atlas, r, fx, fy));
  return best;
}

bool Overlap(const AtlasRegion& a, const AtlasRegion& b) {
  return a.u0 < b.u1 && b.u0 < a.u1 && a.v0 < b.v1 && b.v0 < a.v1;
}

class GlyphAtlasTest : public WorldFixture {
protected:
  void SetUp() override {
    if (!GlyphAtlas().HasFont()) GTEST_SKIP() << "no CJK font on this machine";
  }
};

TEST_F(GlyphAtlasTest, GlyphsAreBakedOnceIntoRegionsOfTheirOwn) {
  GlyphAtlas atlas;
  EXPECT_EQ(atlas.Version(), 0u);
  EXPECT_TRUE(atlas.Pixels().Empty()) << "no picture before the first use";
  atlas.BeginFrame();
  const std::u32string text = U"Ag中文!";
  for (char32_t c : text) ASSERT_TRUE(atlas.Require(c));
  const uint64_t version = atlas.Version();
  EXPECT_GT(version, 0u);
  EXPECT_EQ(atlas.Bakes(), 5);

  std::vector<AtlasRegion> regions;
  for (char32_t c : text) {
    AtlasRegion r;
    ASSERT_TRUE(atlas.Region(c, r));
    EXPECT_GE(r.u0, 0);
    EXPECT_LE(r.u1, 1);
    EXPECT_GE(r.v0, 0);
    EXPECT_LE(r.v1, 1);
    EXPECT_GT(MaxAlpha(atlas, r), 128) << "the glyph's pixels are in its region";
    for (const AtlasRegion& other : regions) EXPECT_FALSE(Overlap(r, other));
    regions.push_back(r);
  }
  EXPECT_FALSE(Overlap(regions[0], atlas.Dot()));

  // The metrics a layout needs: Chinese glyphs are wider than Latin ones, 'g' reaches below the
  // baseline, one line is the bake size.
  const GlyphMetrics* a = atlas.Find(U'A');
  const GlyphMetrics* g = atlas.Find(U'g');
  const GlyphMetrics* zhong = atlas.Find(U'中');
  ASSERT_TRUE(a && g && zhong);
  EXPECT_GT(zhong->advance, a->advance);
  EXPECT_GT(g->y1, 0);
  EXPECT_LT(a->y0, 0);
  EXPECT_GT(atlas.Ascent(), 0);
  EXPECT_LT(atlas.Ascent(), GlyphAtlas::kBakePixels);

  // Asked again, in this frame or the next, nothing changes; a space has no pixels to bake.
  atlas.BeginFrame();
  for (char32_t c : text) atlas.Require(c);
  const GlyphMetrics* space = atlas.Require(U' ');
  ASSERT_TRUE(space);
  EXPECT_TRUE(space->Empty());
  EXPECT_GT(space->advance, 0);
  AtlasRegion none;
  EXPECT_FALSE(atlas.Region(U' ', none));
  EXPECT_EQ(atlas.Version(), version);
  EXPECT_EQ(atlas.Bakes(), 5);

  // A code point the font lacks draws as a stand-in rather than nothing.
  const GlyphMetrics* unknown = atlas.Require(0xE000);
  ASSERT_TRUE(unknown);
  EXPECT_FALSE(unknown->Empty());
  EXPECT_NE(atlas.Version(), version);
}

TEST_F(GlyphAtlasTest, TheDotIsSoftAndRound) {
  GlyphAtlas atlas;
  const AtlasRegion dot = atlas.Dot();
  EXPECT_EQ(atlas.Version(), 1u) << "baked with the picture";
  EXPECT_GT(AlphaIn(atlas, dot, 0.5f, 0.5f), 240);
  EXPECT_EQ(AlphaIn(atlas, dot, 0.02f, 0.02f), 0) << "corner";
  EXPECT_LT(AlphaIn(atlas, dot, 0.02f, 0.5f), 40) << "rim";
  const int halfway = AlphaIn(atlas, dot, 0.25f, 0.5f);
  EXPECT_GT(halfway, 60);
  EXPECT_LT(halfway, 200);
  EXPECT_EQ(AlphaIn(atlas, dot, 0.5f, 0.25f), halfway) << "the same all round";
  EXPECT_EQ(atlas.Pixels().At(0, 0).r, 255) << "coverage in the alpha, white colour";
}

TEST_F(GlyphAtlasTest, AFullAtlasGrowsThenStartsOverWithWhatTheFrameNeeds) {
  // Room for a few Chinese glyphs at its largest.
  GlyphAtlas atlas(GlyphAtlas::DefaultFonts(), 160, 50, 100);
  const std::u32string first = U"一二三四", second = U"五六七八";
  atlas.BeginFrame();
  for (char32_t c : first) atlas.Require(c);
  EXPECT_EQ(atlas.Pixels().height, 100) << "grown";
  EXPECT_EQ(atlas.Resets(), 0);
  AtlasRegion r;
  for (char32_t c : first) EXPECT_TRUE(atlas.Region(c, r));

  atlas.BeginFrame();
  atlas.Require(first[0]);  // still wanted
  const uint64_t before = atlas.Version();
  for (char32_t c : second) atlas.Require(c);
  EXPECT_EQ(atlas.Resets(), 1);
  EXPECT_GT(atlas.Version(), before);
  EXPECT_TRUE(atlas.Region(first[0], r)) << "what the frame asked for is kept";
  EXPECT_GT(MaxAlpha(atlas, r), 128);
  for (char32_t c : second) {
    ASSERT_TRUE(atlas.Region(c, r));
    EXPECT_GT(MaxAlpha(atlas, r), 128);
  }
  EXPECT_FALSE(atlas.Region(first[1], r)) << "what it did not ask for is gone";
  EXPECT_GT(AlphaIn(atlas, atlas.Dot(), 0.5f, 0.5f), 240) << "the dot is baked again";

  // A frame that needs more than the largest atlas holds draws what fits, warns once.
  atlas.BeginFrame();
  const std::u32string many = U"甲乙丙丁戊己庚辛壬癸";
  for (int round = 0; round < 3; ++round)
    for (char32_t c : many) ASSERT_TRUE(atlas.Require(c));
  int placed = 0;
  for (char32_t c : many) placed += atlas.Region(c, r) ? 1 : 0;
  EXPECT_GT(placed, 0);
  EXPECT_LT(placed, static_cast<int>(many.size()));
  EXPECT_EQ(CountLogs("cannot hold", LogLevel::Warning), 1);
}

using GlyphAtlasWithoutFontTest = WorldFixture;

TEST_F(GlyphAtlasWithoutFontTest, TextIsNothingAfterOneWarning) {
  GlyphAtlas atlas({{"/nonexistent/font.ttc", 0}, {"/proc/self/status", 0}});
  EXPECT_FALSE(atlas.HasFont());
  atlas.BeginFrame();
  EXPECT_EQ(atlas.Require(U'A'), nullptr);
  EXPECT_EQ(atlas.Require(U'中'), nullptr);
  EXPECT_FALSE(atlas.HasFont());
  EXPECT_EQ(CountLogs("No font", LogLevel::Warning), 1);
  const AtlasRegion dot = atlas.Dot();
  EXPECT_GT(AlphaIn(atlas, dot, 0.5f, 0.5f), 240) << "particles still have their dot";
}

}  // namespace
}  // namespace corvel::test
