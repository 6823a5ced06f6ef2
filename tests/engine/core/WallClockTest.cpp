/*
 * Checks the text form of local time stamps in both directions and the clock that each world
 * carries. Format and Parse are tested as a pair on whole milliseconds, then against fixed text,
 * so a mistake made the same way in both would still show.
 */
#include "engine/core/WallClock.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace corvel {
namespace {

using namespace std::chrono;

// Builds a time from calendar fields without checking them, so callers must pass a real date.
WallClock::LocalTime At(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0) {
  return local_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

TEST(WallClockTest, TheStampTextReadsBackToTheSameMillisecond) {
  // Covers a leap day at midnight, the last millisecond of a year, and one-digit fields with 7 ms,
  // which must be written as 007.
  const WallClock::LocalTime times[] = {At(2026, 12, 26, 11, 52, 53, 123), At(2024, 2, 29, 0, 0, 0),
                                        At(1999, 12, 31, 23, 59, 59, 999), At(2026, 1, 5, 7, 4, 9, 7)};
  for (const auto& t : times) {
    const std::string text = WallClock::Format(t);
    SCOPED_TRACE(text);
    ASSERT_EQ(text.size(), 23u) << "fixed width, zero-padded";
    const auto back = WallClock::Parse(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, t);
  }
  EXPECT_EQ(WallClock::Format(At(2026, 1, 5, 7, 4, 9, 7)), "2026-01-05 07:04:09.007");
  EXPECT_EQ(WallClock::Parse("2026-01-05 07:04:09"), At(2026, 1, 5, 7, 4, 9)) << "the fraction may be left out";
}

TEST(WallClockTest, TextThatIsNotAStampIsRefused) {
  // Some entries have the wrong layout; others, such as February 30 or hour 24, have the right
  // layout but name no real time. A fraction needs exactly three digits, so ".12" is refused.
  for (const char* text : {"", "yesterday", "12/26/2026 11:52:53 AM", "2026-02-30 10:00:00", "2026-13-01 10:00:00",
                           "2026-12-26 24:00:00", "2026-12-26 11:60:00", "2026-12-26 11:52:61",
                           "2026-12-26T11:52:53", "2026-12-26 11:52:53.12", "2026-12-26 11:52:53.123x",
                           " 2026-12-26 11:52:53", "2026-12-26 11:52"})
    EXPECT_FALSE(WallClock::Parse(text).has_value()) << '"' << text << '"';
}

TEST(WallClockTest, EachWorldsClockCanBeReplaced) {
  World a, b;
  const WallClock::LocalTime fixed = At(2030, 6, 1, 12, 0, 0);
  WallClock::Of(a).SetSource([fixed] { return fixed; });
  EXPECT_EQ(WallClock::Of(a).Now(), fixed);
  EXPECT_NE(WallClock::Of(b).Now(), fixed) << "the other world keeps the system's clock";
  // A null source brings the system's clock back.
  WallClock::Of(a).SetSource(nullptr);
  EXPECT_NE(WallClock::Of(a).Now(), fixed);
}

}  // namespace
}  // namespace corvel
