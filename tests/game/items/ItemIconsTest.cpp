// The item icons: the drawing itself (fitted, outlined, transparent around), and the shipped PNGs
// being what the generator draws from the shipped models today.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "tools/icongen/IconModel.h"
#include "tools/icongen/IconRaster.h"
#include "tools/icongen/IconSet.h"

namespace corvel::test {
namespace {

using namespace icongen;

std::optional<std::string> SourceAsset(const std::string& path) {
  std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/" + path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int Alpha(const Image& image, int x, int y) { return image.At(x, y).a; }

TEST(ItemIconsTest, AModelIsFittedInsideTheMarginRingedByTheOutlineOnTransparency) {
  // A wide bar seen from the front: it spans the width inside the margin, centred vertically.
  const std::map<std::string, std::string> files = {
      {"bar.json", R"({"name": "Bar", "children": [{"name": "Child", "position": [5, 0, 0], "components": [
        {"type": "MeshRenderer", "mesh": "Box", "size": [2, 0.5, 0.5], "color": [0.8, 0.1, 0.1, 1]}]}]})"},
      {"outer.json", R"({"name": "Outer", "children": [{"template": "bar.json", "position": [0, 3, 0], "scale": [1, 2, 1]}]})"}};
  const AssetReader read = [&](const std::string& path) -> std::optional<std::string> {
    auto it = files.find(path);
    return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  IconModel model;
  std::string error;
  ASSERT_TRUE(IconModel::Load(read, "outer.json", model, error)) << error;
  ASSERT_EQ(model.parts.size(), 1u);
  EXPECT_EQ(model.parts[0].position, (Vector3{5, 3, 0})) << "nested transforms compose";
  EXPECT_EQ(model.parts[0].scale, (Vector3{1, 2, 1}));

  IconStyle style;
  const Image icon = DrawIcon(model, IconView{}, style);
  ASSERT_EQ(icon.width, style.size);
  ASSERT_EQ(icon.height, style.size);
  const int mid = style.size / 2;
  const int half = (style.size - 2 * style.margin) / 2 / 2;  // the bar is twice as wide as tall (after scale)
  const Color32 centre = icon.At(mid, mid);
  EXPECT_EQ(centre.a, 255);
  EXPECT_GT(centre.r, 2 * centre.g) << "the part's own colour, shaded";
  EXPECT_EQ(Alpha(icon, style.margin + 2, mid), 255) << "the bar reaches the margin";
  EXPECT_EQ(Alpha(icon, mid, mid - half + 2), 255);
  const Color32 ring = icon.At(mid, mid - half - 2);
  EXPECT_GT(ring.a, 200) << "outline just outside the silhouette";
  EXPECT_GT(ring.g, 200) << "and it is light";
  for (auto [x, y] : {std::pair{0, 0}, {style.size - 1, 0}, {mid, mid - half - 6}, {mid, style.size - 1}})
    EXPECT_EQ(Alpha(icon, x, y), 0) << x << "," << y;

  EXPECT_FALSE(IconModel::Load(read, "missing.json", model, error));
  EXPECT_NE(error.find("missing.json"), std::string::npos);
}

TEST(ItemIconsTest, TheShippedIconsAreWhatTheModelsDrawToday) {
  ASSERT_FALSE(ItemIcons().empty());
  for (const IconEntry& entry : ItemIcons()) {
    SCOPED_TRACE(entry.name);
    IconModel model;
    std::string error;
    ASSERT_TRUE(IconModel::Load(SourceAsset, entry.model, model, error)) << error;
    Image shipped;
    ASSERT_TRUE(Image::LoadPng(std::string(CORVEL_SOURCE_ASSETS) + "/textures/items/" + entry.name + ".png", shipped, error))
        << error;
    const Image drawn = DrawIcon(model, entry.view);
    ASSERT_EQ(shipped.width, drawn.width);
    ASSERT_EQ(shipped.height, drawn.height);
    // A compiler's rounding may move a channel by a step along an edge; a changed model moves far more.
    int differing = 0;
    for (size_t i = 0; i < drawn.rgba.size(); ++i) differing += std::abs(drawn.rgba[i] - shipped.rgba[i]) > 8;
    EXPECT_LE(differing, 20) << "regenerate with: cmake --build build --target corvel-icons";
  }
}

}  // namespace
}  // namespace corvel::test
