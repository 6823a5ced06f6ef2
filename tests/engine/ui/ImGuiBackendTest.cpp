// The ImGui backend drawing labels into an offscreen window (SDL's offscreen driver, Mesa's
// software rasteriser), read back pixel by pixel: where a label's light pixels land, that a
// rectangle clips its label, and that Chinese text rebuilds the font atlas with exactly the code
// points it brings and is drawn as real glyphs. Skips when this machine cannot make an OpenGL 3.3
// context at all.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/app/Window.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ImGuiBackend.h"
#include "support/OffscreenWindow.h"

namespace corvel::test {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 120;

class ImGuiBackendTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { window_ = OpenOffscreenWindow(kWidth, kHeight, windowError_).release(); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no OpenGL context on this machine: " << windowError_;
    std::string error;
    backend = ImGuiBackend::Create(window_->Handle(), error);
    ASSERT_TRUE(backend) << error;
  }

  // One frame: a black screen, then the labels `paint` makes, read back top row first.
  void Frame(const std::function<void(Gui&)>& paint) {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    gui.BeginFrame(backend.get());
    paint(gui);
    gui.EndFrame();
    backend->Draw(gui.Labels());
    std::vector<unsigned char> rows(kWidth * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    brightness.assign(kWidth * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const unsigned char* p = &rows[((kHeight - 1 - y) * kWidth + x) * 4];
        brightness[y * kWidth + x] = std::max({p[0], p[1], p[2]});
      }
  }
  void Frame(const std::string& text) {
    Frame([&](Gui& g) { g.Label(text); });
  }

  // Pixels at least `level` bright inside (or, with `inside` false, outside) the rectangle grown
  // by `margin` on every side.
  int Count(const GuiRect& r, bool inside, int level, float margin = 0) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool in = x >= r.x - margin && x < r.x + r.width + margin && y >= r.y - margin &&
                        y < r.y + r.height + margin;
        if (in == inside && brightness[y * kWidth + x] >= level) ++n;
      }
    return n;
  }

  static Window* window_;
  static std::string windowError_;
  std::unique_ptr<ImGuiBackend> backend;
  Gui gui;
  std::vector<unsigned char> brightness;
};

Window* ImGuiBackendTest::window_ = nullptr;
std::string ImGuiBackendTest::windowError_;

TEST_F(ImGuiBackendTest, ALabelLightsItsOwnAreaAndNothingFarFromIt) {
  struct Case {
    const char* name;
    std::function<void(Gui&)> paint;
  };
  const Case cases[] = {
      {"stacked at the top left", [](Gui& g) { g.Label("Hello, world"); }},
      {"below another", [](Gui& g) {
         g.Label(GuiRect{150, 100, 1, 1}, "");
         g.Label("");
         g.Label("Second row");
       }},
      // Far too long for its box: wrapped to its width and cut at its edges.
      {"in a rectangle", [](Gui& g) { g.Label(GuiRect{60, 40, 70, 30}, "a line much longer than the box it is in"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame(c.paint);
    const GuiRect rect = gui.Labels().back().rect;
    EXPECT_GT(Count(rect, true, 200), 10) << "light text in the label's rectangle";
    EXPECT_EQ(Count(rect, false, 40, 2), 0) << "nothing lit away from it";
  }
  // The wrapped label fills more than its first line.
  const GuiRect box{60, 40, 70, 30};
  EXPECT_GT(Count(GuiRect{box.x, box.y + 17, box.width, box.height - 17}, true, 200), 0);
}

TEST_F(ImGuiBackendTest, ChineseTextRebuildsTheAtlasWithItsCodePointsAndDrawsThem) {
  if (!backend->HasCjkFont()) GTEST_SKIP() << "no CJK font installed";
  const std::string started = "服务器已启动";
  const std::u32string startedCodepoints = U"服务器已启动";
  for (char32_t c : startedCodepoints) EXPECT_FALSE(backend->HasGlyph(c)) << "none baked before a text asks";
  EXPECT_TRUE(backend->HasGlyph('A'));
  const int builds = backend->AtlasBuilds();

  Frame(started);
  EXPECT_EQ(backend->AtlasBuilds(), builds + 1) << "rebuilt once, before the frame was drawn";
  for (char32_t c : startedCodepoints) EXPECT_TRUE(backend->HasGlyph(c)) << static_cast<uint32_t>(c);
  EXPECT_FALSE(backend->HasGlyph(U'关')) << "only what the texts brought";
  const GuiRect firstRect = gui.Labels()[0].rect;
  const int lit = Count(firstRect, true, 128);
  EXPECT_EQ(Count(firstRect, false, 40, 2), 0);

  Frame(started);
  EXPECT_EQ(backend->AtlasBuilds(), builds + 1) << "known code points rebuild nothing";
  EXPECT_EQ(gui.Labels()[0].rect, firstRect) << "the first frame's estimate is what the glyphs take";
  EXPECT_EQ(Count(firstRect, true, 128), lit);

  // Dense strokes, not the sparse '?' of a missing glyph.
  Frame(std::string(startedCodepoints.size(), '?'));
  EXPECT_GT(lit, 2 * Count(firstRect, true, 128));

  Frame("服务器已关闭");
  EXPECT_EQ(backend->AtlasBuilds(), builds + 2);
  for (char32_t c : std::u32string_view(U"启关闭")) EXPECT_TRUE(backend->HasGlyph(c)) << "earlier code points stay";
}

}  // namespace
}  // namespace corvel::test
