// Text layout on the canvas: wrapping at spaces and between CJK glyphs, line breaks, colour tags
// becoming the colours of what they enclose, glyphs of Chinese text present in the atlas, and
// the 9-way alignment placing the block.

#include "CanvasFixture.h"

#include "engine/render/GlyphAtlas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/UIText.h"

namespace corvel::test {
namespace {

class UITextTest : public CanvasFixture {
protected:
  void SetUp() override {
    if (!Atlas().HasFont()) GTEST_SKIP() << "no CJK font on this machine";
  }
  GlyphAtlas& Atlas() { return CanvasRenderer::Of(world).Glyphs(); }
  UIText* MakeText(const std::string& text, Vector2 size = {300, 100}) {
    if (!canvas_) canvas_ = MakeCanvas();
    RectTransform* rt = MakeRect("text", *canvas_, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    auto* t = rt->gameObject().AddComponent<UIText>();
    t->text = text;
    t->fontSize = 20;
    return t;
  }
  // The width of the first `n` glyphs on one unwrapped line.
  float WidthOf(UIText& t, size_t n) {
    t.Layout(Atlas(), 0);
    float w = 0;
    for (size_t k = 0; k < n; ++k) w += t.Glyphs()[k].advance;
    return w;
  }
  std::vector<std::u32string> Lines(const UIText& t) {
    std::vector<std::u32string> out;
    for (size_t i = 0; i < t.Lines().size(); ++i) out.push_back(t.LineText(i));
    return out;
  }

  Canvas* canvas_ = nullptr;
};

TEST_F(UITextTest, LinesWrapAtTheLastSpaceThatFitsOrBetweenCjkGlyphsAndBreakAtNewlines) {
  UIText* t = MakeText("hello world again");
  const float helloWorld = WidthOf(*t, 11);
  const struct {
    const char* text;
    float width;
    std::vector<std::u32string> lines;
  } cases[] = {
      {"hello world again", helloWorld + 1, {U"hello world", U"again"}},
      {"hello world again", helloWorld - 1, {U"hello", U"world", U"again"}},
      {"hello world again", 0, {U"hello world again"}},  // no width: no wrapping
      {"one\ntwo\n\nfour", 1000, {U"one", U"two", U"", U"four"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    t->text = c.text;
    t->Layout(Atlas(), c.width);
    EXPECT_EQ(Lines(*t), c.lines);
  }

  t->text = "你好世界";
  const float two = WidthOf(*t, 2);
  t->Layout(Atlas(), two + 0.5f);
  EXPECT_EQ(Lines(*t), (std::vector<std::u32string>{U"你好", U"世界"}));
  t->wrap = false;
  t->Layout(Atlas(), two + 0.5f);
  EXPECT_EQ(Lines(*t), (std::vector<std::u32string>{U"你好世界"}));
}

TEST_F(UITextTest, ColourTagsColourWhatTheyEncloseAndAreNotDrawn) {
  UIText* t = MakeText("a<color=#ff0000>b<color=yellow>c</color>d</color>e<color=nonsense>f</color>");
  t->Layout(Atlas(), 0);
  std::u32string text;
  for (const auto& g : t->Glyphs()) text += g.codepoint;
  EXPECT_EQ(text, U"abcde<color=nonsense>f</color>");
  const auto& g = t->Glyphs();
  EXPECT_FALSE(g[0].tagged);
  ASSERT_TRUE(g[1].tagged);
  EXPECT_EQ(g[1].color, Color::Red());
  EXPECT_EQ(g[2].color, Color::Yellow());
  EXPECT_EQ(g[3].color, Color::Red());
  EXPECT_FALSE(g[4].tagged);

  // Drawn, the red glyph's quad is red and the untagged ones take the text's colour.
  t->text = "a<color=red>b</color>";
  t->color = Color::Blue();
  Frames(1);
  const auto& vertices = CanvasRenderer::Of(world).LastFrame().vertices;
  ASSERT_EQ(vertices.size(), 12u);
  EXPECT_EQ(vertices[0].b, 255);
  EXPECT_EQ(vertices[0].r, 0);
  EXPECT_EQ(vertices[6].r, 255);
  EXPECT_EQ(vertices[6].b, 0);

  t->richText = false;
  t->Layout(Atlas(), 0);
  EXPECT_EQ(t->Glyphs().size(), std::string("a<color=red>b</color>").size());
}

TEST_F(UITextTest, ChineseGlyphsAreBakedOnDemandAndDrawn) {
  UIText* t = MakeText("背包 Backpack");
  Frames(1);
  for (char32_t cp : {U'背', U'包', U'B'}) {
    const GlyphMetrics* m = Atlas().Find(cp);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->Empty());
    AtlasRegion region;
    EXPECT_TRUE(Atlas().Region(cp, region));
  }
  // One quad per visible glyph, all sampling the atlas in one batch.
  EXPECT_EQ(CanvasRenderer::Of(world).LastFrame().vertices.size(), 10u * 6u);
  EXPECT_EQ(Null().CanvasBatches(), 1);
  EXPECT_EQ(ElementWithText("背包 Backpack")->width, 300);
  (void)t;
}

TEST_F(UITextTest, TheAlignmentPlacesTheBlockInTheRect) {
  UIText* t = MakeText("x", {200, 100});
  const struct {
    TextAnchor anchor;
    float left, top;  // of the line box, relative to the rect's centre
  } cases[] = {{TextAnchor::UpperLeft, -100, 50}, {TextAnchor::MiddleCenter, 0, 10}, {TextAnchor::LowerRight, 100, -30}};
  for (const auto& c : cases) {
    t->alignment = c.anchor;
    Frames(1);
    const auto& v = CanvasRenderer::Of(world).LastFrame().vertices;
    ASSERT_EQ(v.size(), 6u);
    float x0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const CanvasVertex& p : v) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    SCOPED_TRACE(std::string(ToString(c.anchor)));
    const float advance = t->Glyphs()[0].advance;
    const float lineLeft = c.left < 0 ? c.left : c.left == 0 ? -advance / 2 : c.left - advance;
    // The glyph lies inside its line's box: from the line's left, within one advance, below its top.
    EXPECT_GE(x0 - 512, lineLeft - 1);
    EXPECT_LE(x1 - 512, lineLeft + advance + 1);
    EXPECT_LE(y1 - 288, c.top);
    EXPECT_GE(y1 - 288, c.top - 20);
  }
}

}  // namespace
}  // namespace corvel::test
