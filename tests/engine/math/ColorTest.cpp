/*
 * Checks colour parsing, formatting, byte conversion and blending. Float channels become bytes by
 * clamping to 0..1, scaling by 255 and rounding, so a trip through hex or Color32 can lose up to
 * half a byte step, while a trip that starts from bytes loses nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/math/Color.h"
#include "tests/engine/math/MathAssertions.h"

namespace corvel {
namespace {

using testing::Near;

TEST(ColorTest, FromHexParsesLongAndShortForms) {
  struct Case {
    const char* hex;
    bool ok;
    Color expected;
  };
  // A missing alpha means opaque, and each short digit is doubled, so 8 becomes 0x88. Rejected
  // text yields black along with a false flag.
  const Case cases[] = {
      {"#FF0000", true, Color::Red()},
      {"#00ff00", true, Color::Green()},
      {"0000FF", true, Color::Blue()},
      {"#0000FF80", true, Color(0, 0, 1, 128 / 255.0f)},
      {"#F80", true, Color(1, 0x88 / 255.0f, 0, 1)},
      {"#F808", true, Color(1, 0x88 / 255.0f, 0, 0x88 / 255.0f)},
      {"#12345", false, Color::Black()},
      {"#GG0000", false, Color::Black()},
      {"#FFFFFFFFF", false, Color::Black()},
      {"#", false, Color::Black()},
      {"", false, Color::Black()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    // Starting from the opposite of the expected flag proves that FromHex writes it on success and
    // on failure.
    bool ok = !c.ok;
    const Color parsed = Color::FromHex(c.hex, ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_TRUE(Near(parsed, c.expected, 1e-6f));
  }
}

TEST(ColorTest, ToHexRoundsAndRoundTrips) {
  const Color c(1.0f, 0.5f, 0.0f, 1.0f);
  // 0.5 * 255 = 127.5 rounds up to 128, which is 80 in hex.
  EXPECT_EQ(c.ToHex(), "#FF8000FF");
  EXPECT_EQ(c.ToHex(false), "#FF8000");
  EXPECT_EQ(Color(2.0f, -1.0f, 0.0f, 0.0f).ToHex(), "#FF000000");
  bool ok = false;
  // 0.5 comes back as 128 / 255, which is off by exactly half a byte step, hence the tolerance.
  EXPECT_TRUE(Near(Color::FromHex(c.ToHex(), ok), c, 0.5f / 255.0f + 1e-6f));
  EXPECT_TRUE(ok);
}

TEST(ColorTest, Color32ConversionClampsRoundsAndRoundTripsEveryByte) {
  EXPECT_EQ(Color(1.2f, -0.1f, 0.5f, 1.0f).ToColor32(), Color32(255, 0, 128, 255));
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int v = 0; v < 256; ++v) {
    const uint8_t b = static_cast<uint8_t>(v);
    const Color32 c(b, b, b, b);
    ASSERT_EQ(Color32::FromColor(c.ToColor()), c) << v;
  }
}

TEST(ColorTest, LerpClampsTButLerpUnclampedExtrapolates) {
  EXPECT_TRUE(Near(Color::Lerp(Color::Black(), Color::White(), 0.25f), Color(0.25f, 0.25f, 0.25f, 1)));
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::Gray(), 4.0f), Color::Gray());
  EXPECT_TRUE(Near(Color::LerpUnclamped(Color::Black(), Color::Gray(), 2.0f), Color::White()));
  EXPECT_TRUE(Near(Color::Red() * Color(0.5f, 1, 1, 0.5f), Color(0.5f, 0, 0, 0.5f)));
}

}  // namespace
}  // namespace corvel
