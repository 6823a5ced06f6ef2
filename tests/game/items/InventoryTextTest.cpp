// The two inventory text forms: a full inventory survives the round trip, and hostile or damaged
// texts keep every entry that can be read, with a warning naming each problem.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/items/InventoryText.h"

namespace corvel::inventory_text {
namespace {

// Each text is a table laid on its side: the ids, counts, tags and shortcuts form one part each,
// split by bars, and every value ends in a comma. The first entry {CV3, 1, 25, 0} is therefore the
// first value of each part. With no entries the three bars remain, so the text still has four
// parts.
TEST(InventoryTextTest, TheDocumentedFormsAndAFullInventoryRoundTrip) {
  EXPECT_EQ(FormatItems({{"CV3", 1, 25, 0}, {"CV7", 30, -1, -1}}), "CV3,CV7,|1,30,|25,-1,|0,-1,");
  EXPECT_EQ(FormatItems({}), "|||");
  EXPECT_EQ(FormatEquipment({5, -1, -1, 12}), "5,-1,-1,12,");

  // The entries mix real values and -1 in the last two columns. Entry 4 is CV4 with count 5, tag
  // 28 and shortcut 4, while entry 9 has count 10 and -1 for both tag and shortcut.
  std::vector<ItemEntry> full;
  for (int i = 0; i < 30; ++i) full.push_back({Str("CV", i), i + 1, i % 3 == 0 ? -1 : i * 7, i < 8 ? i : -1});
  const ParsedItems back = ParseItems(FormatItems(full));
  EXPECT_TRUE(back.usable);
  EXPECT_TRUE(back.warnings.empty());
  EXPECT_EQ(back.entries, full);

  // A -1 is a value like any other and is kept, so the 12 is the fourth value as well as the one
  // for position 3.
  const ParsedEquipment equipment = ParseEquipment("5,-1,-1,12,", 4);
  ASSERT_EQ(equipment.values.size(), 4u);
  EXPECT_EQ(equipment.elements, 4u);
  EXPECT_EQ(equipment.values[3].position, 3u);
  EXPECT_EQ(equipment.values[3].index, 12);
  EXPECT_TRUE(equipment.warnings.empty());
}

// One damaged text with the outcome it must have. A text is unusable when it has too few parts; a
// usable one may still yield no entries, as FourBarsEmpty shows.
struct BadItemText {
  const char* name;
  std::string text;
  bool usable;
  std::vector<ItemEntry> kept;
  std::string warning;  // a part of the one expected warning; "" for none
};

class InventoryTextBadInputTest : public ::testing::TestWithParam<BadItemText> {};

TEST_P(InventoryTextBadInputTest, KeepsWhatCanBeReadAndNamesTheProblem) {
  const BadItemText& c = GetParam();
  const ParsedItems parsed = ParseItems(c.text);
  EXPECT_EQ(parsed.usable, c.usable);
  EXPECT_EQ(parsed.entries, c.kept);
  // The message is evaluated only when the expectation fails, and then there is at least one
  // warning for front() to return.
  if (c.warning.empty()) {
    EXPECT_TRUE(parsed.warnings.empty()) << parsed.warnings.front();
  } else {
    // This one has to stop the test on failure, because the next line reads warnings[0].
    ASSERT_EQ(parsed.warnings.size(), 1u);
    EXPECT_NE(parsed.warnings[0].find(c.warning), std::string::npos) << parsed.warnings[0];
  }
}

// Every entry here is readable, so the limit alone decides what is dropped. The five entries too
// many must share a single warning.
const std::string kTooMany = [] {
  std::string keys, nums, tags, shortcuts;
  for (size_t i = 0; i < kMaxEntries + 5; ++i) {
    keys += "CV1,";
    nums += "1,";
    tags += "-1,";
    shortcuts += "-1,";
  }
  return keys + "|" + nums + "|" + tags + "|" + shortcuts;
}();

// An unreadable count or tag becomes 0 and its entry stays, and so does a tag too large to hold. A
// count that is out of range or overflows drops its entry instead. A short column ends the list:
// CutOff has three ids but two counts, so entries 0 and 1 remain. An empty id is passed over
// without a warning but still uses up its place, which is why CV2 in second place gets count 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, InventoryTextBadInputTest,
    ::testing::Values(
        BadItemText{"ThreeParts", "CV1,|2,|-1,", false, {}, "3 parts"},
        BadItemText{"Empty", "", false, {}, "1 parts"},
        BadItemText{"FourBarsEmpty", "||||", true, {}, ""},
        BadItemText{"CountNotANumber", "CV1,CV2,|x,3,|-1,-1,|0,1,", true, {{"CV1", 0, -1, 0}, {"CV2", 3, -1, 1}},
                    "count of entry 0 'x' is not a number"},
        BadItemText{"TagNotANumber", "CV1,|2,|1e3,|0,", true, {{"CV1", 2, 0, 0}}, "tag of entry 0 '1e3'"},
        BadItemText{"CutOff", "CV1,CV2,CV3,|1,2,|-1,-1,-1,|0,0,0,", true, {{"CV1", 1, -1, 0}, {"CV2", 2, -1, 0}},
                    "cut off at entry 2"},
        BadItemText{"HugeCount", "CV1,CV2,|100001,4,|-1,-1,|0,0,", true, {{"CV2", 4, -1, 0}}, "outside 0..100000"},
        BadItemText{"NegativeCount", "CV1,CV2,|-3,4,|-1,-1,|0,0,", true, {{"CV2", 4, -1, 0}}, "outside 0..100000"},
        BadItemText{"OverflowingCount", "CV1,CV2,|99999999999999999999,4,|-1,-1,|0,0,", true, {{"CV2", 4, -1, 0}},
                    "overflows"},
        BadItemText{"OverflowingTag", "CV1,|1,|4294967296,|0,", true, {{"CV1", 1, 0, 0}}, "tag of entry 0"},
        BadItemText{"EmptyKeysSkipped", ",CV2,,|1,2,3,|-1,-1,-1,|0,0,0,", true, {{"CV2", 2, -1, 0}}, ""},
        BadItemText{"TooManyEntries", kTooMany, true, std::vector<ItemEntry>(kMaxEntries, ItemEntry{"CV1", 1, -1, -1}),
                    "more than 4096 entries"}),
    [](const auto& info) { return info.param.name; });

// The false argument drops the demand for a shortcuts part, and every entry then gets shortcut -1.
// The ThreeParts case above shows three parts being refused without it.
TEST(InventoryTextTest, WithoutShortcutsThreePartsAreEnough) {
  const ParsedItems parsed = ParseItems("CV1,CV2,|2,3,|-1,7,", false);
  EXPECT_TRUE(parsed.usable);
  EXPECT_EQ(parsed.entries, (std::vector<ItemEntry>{{"CV1", 2, -1, -1}, {"CV2", 3, 7, -1}}));
}

// Fifty problems must end in kMaxWarnings messages and one more that counts the rest; 42 left over
// means that eight are spelled out. Bad counts leave their entries in place, whereas bad equipment
// elements are dropped.
TEST(InventoryTextTest, ManyProblemsGiveAFewWarningsAndACount) {
  std::string keys, counts, tags;
  for (int i = 0; i < 50; ++i) {
    keys += "CV1,";
    counts += "bad,";
    tags += "-1,";
  }
  const ParsedItems parsed = ParseItems(keys + "|" + counts + "|" + tags + "|" + tags);
  EXPECT_EQ(parsed.entries.size(), 50u);
  ASSERT_EQ(parsed.warnings.size(), kMaxWarnings + 1);
  EXPECT_NE(parsed.warnings.back().find("42 more problems"), std::string::npos);
  std::string many;
  for (int i = 0; i < 50; ++i) many += "z,";
  // With 100 slots for 50 elements, the warning about extra elements stays out of the total.
  const ParsedEquipment equipment = ParseEquipment(many, 100);
  EXPECT_TRUE(equipment.values.empty());
  EXPECT_EQ(equipment.warnings.size(), kMaxWarnings + 1);
  EXPECT_NE(equipment.warnings.back().find("42 more problems"), std::string::npos);
}

// All six elements are counted, the empty one included, but only those that can be read and have a
// slot become values. Each value remembers its place in the text, so the -1 is second in the list
// and still has position 3. The empty element passes silently, and the two nines share one
// warning.
TEST(InventoryTextTest, EquipmentTextBadElementsAreSkippedAndExtraElementsNamed) {
  const ParsedEquipment parsed = ParseEquipment("3,x,,-1,9,9,", 4);
  EXPECT_EQ(parsed.elements, 6u);
  ASSERT_EQ(parsed.values.size(), 2u);
  EXPECT_EQ(parsed.values[0].index, 3);
  EXPECT_EQ(parsed.values[1].position, 3u);
  EXPECT_EQ(parsed.values[1].index, -1);
  ASSERT_EQ(parsed.warnings.size(), 2u);
  EXPECT_NE(parsed.warnings[0].find("element 1 'x'"), std::string::npos);
  EXPECT_NE(parsed.warnings[1].find("6 elements for 4 slots"), std::string::npos);
  EXPECT_TRUE(ParseEquipment("", 4).values.empty());
}

}  // namespace
}  // namespace corvel::inventory_text
