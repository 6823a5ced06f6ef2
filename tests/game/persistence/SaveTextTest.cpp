// The save texts read back what they write, keep what reads of a damaged text, and say what was
// wrong.

#include <gtest/gtest.h>

#include "game/persistence/SaveText.h"

namespace corvel::save_text {
namespace {

// The expected texts show the rounding rule: negative zero loses its sign, and 3.14159265, cut to
// seven significant digits, becomes "3.141593".
TEST(SaveTextTest, FloatsReadBackWhatTheyWriteWithinSevenDigits) {
  const std::pair<float, const char*> cases[] = {{0, "0"},         {-0.0f, "0"},
                                                 {1.5f, "1.5"},    {-4.25f, "-4.25"},
                                                 {0.1f, "0.1"},    {123456.7f, "123456.7"},
                                                 {1e10f, "1e+10"}, {3.14159265f, "3.141593"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(FormatFloat(value), text);
    float back = 99;
    ASSERT_TRUE(ParseFloat(text, back)) << text;
    // Compares texts rather than floats, because digits dropped when writing can make the value
    // read back differ slightly from the original. Writing it again must still give the same text.
    EXPECT_EQ(FormatFloat(back), text);
  }
  float out = 7;
  for (const char* bad : {"", "x", "1,5", "nan", "inf", "1e999", " 1", "++1"})
    EXPECT_FALSE(ParseFloat(bad, out)) << bad;
  // The 7 set before the loop must survive all eight rejected texts: a failed parse leaves the
  // caller's value alone.
  EXPECT_EQ(out, 7);
}

TEST(SaveTextTest, ATransferTextCarriesElevenFieldsAndANameMayHoldTheSeparator) {
  const PlayerSaveData d{.UID = "U",
                         .ItemData = "CV4,|5,|-1,|0,",
                         .EquipData = "-1,",
                         .FPSItemIndex = 2,
                         .PlayerName = "a^b",
                         .CharacterKey = "K",
                         .Position = "1,2,3",
                         .LevelName = "L",
                         .Food = 1,
                         .Water = 2,
                         .Health = 255};
  const std::string text = FormatTransfer(d);
  EXPECT_EQ(text, "U^a^b^CV4,|5,|-1,|0,^-1,^2^1,2,3^L^1^2^255^K");
  // The name "a^b" holds the separator, so this text splits into twelve pieces for eleven fields.
  // The reader has to give the extra piece back to the name instead of shifting every later field
  // by one.
  const ParsedTransfer back = ParseTransfer(text);
  ASSERT_TRUE(back.data);
  EXPECT_EQ(*back.data, d);
  EXPECT_TRUE(back.warnings.empty());

  EXPECT_FALSE(ParseTransfer("U^a^^^0^^L^1^2^3").data) << "ten fields";
  // Eleven pieces, so the text is accepted, with four damaged values: index "x", position "1,y",
  // food 256 (255 is read above, as health) and water -1. Numbers that fail become 0, while the
  // health of 3 after them is still read.
  const ParsedTransfer damaged = ParseTransfer("U^a^^^x^1,y^L^256^-1^3^K");
  ASSERT_TRUE(damaged.data);
  EXPECT_EQ(damaged.data->FPSItemIndex, 0);
  EXPECT_EQ(damaged.data->Food, 0);
  EXPECT_EQ(damaged.data->Water, 0);
  EXPECT_EQ(damaged.data->Health, 3) << "what reads is kept";
  EXPECT_EQ(damaged.warnings.size(), 4u);
}

TEST(SaveTextTest, PlacedObjectsReadBackAndADamagedListStopsWhereItsPlacesEnd) {
  const std::vector<PlacedObject> objects = {{"CV7", "u1", {1, 0, 2.5f}, {0, 0.7071068f, 0, 0.7071068f}},
                                             {"CV8", "u2", {-3, 1, 0}, Quaternion::Identity()}};
  const PlacedTexts texts = FormatPlaced(objects);
  EXPECT_EQ(texts.ids, "CV7,CV8,");
  EXPECT_EQ(texts.uids, "u1,u2,");
  EXPECT_EQ(texts.positions, "1,0,2.5|-3,1,0|");
  EXPECT_EQ(texts.rotations, "0,0.7071068,0,0.7071068|0,0,0,1|");
  const ParsedPlaced back = ParsePlaced(texts);
  EXPECT_EQ(back.objects, objects);
  EXPECT_TRUE(back.warnings.empty());

  // An empty id is skipped; a short uid list gives ""; a short position is the origin, a short
  // rotation none (the empty entry after the last "|" included); the fifth object has no place,
  // and reading stops there.
  const ParsedPlaced damaged = ParsePlaced({"CV7,,CV8,CV9,CV10,", "u1,", "1,2|0,0,0|4,5,6|", "0,0,0,1|x|1,0|"});
  ASSERT_EQ(damaged.objects.size(), 3u);
  EXPECT_EQ(damaged.objects[0], (PlacedObject{"CV7", "u1", {}, Quaternion::Identity()}));
  // CV8 is the third id and takes the third position, 4,5,6. The skipped empty id still used up
  // the second position and rotation, so the lists stay aligned by index.
  EXPECT_EQ(damaged.objects[1], (PlacedObject{"CV8", "", {4, 5, 6}, Quaternion::Identity()}));
  EXPECT_EQ(damaged.objects[2], (PlacedObject{"CV9", "", {}, Quaternion::Identity()}));
  EXPECT_EQ(damaged.warnings.size(), 5u);
}

}  // namespace
}  // namespace corvel::save_text
