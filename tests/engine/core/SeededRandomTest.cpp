/*
 * Pins the seeded generator to exact output, since its sequences have to be the same on each
 * machine and in each build. The first tests check the core against published reference words and
 * the way an int seed becomes a state; the golden sequences then fix what the integer and float
 * methods make of the raw words. The remaining tests cover edge ranges, bounds, evenness and the
 * difference between seeds. A change in how many words a method draws, or in how it scales them,
 * breaks the golden numbers even if the results stay random.
 */
#include "engine/core/SeededRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>

namespace corvel {
namespace {

// The PCG paper's demo: pcg32_srandom_r(&rng, 42u, 54u) prints these six words first.
TEST(SeededRandomTest, CoreMatchesPcgReference) {
  // The first argument is the initial state and the second selects the stream.
  SeededRandom rng = SeededRandom::FromPcgSeed(42, 54);
  const std::array<uint32_t, 6> expected = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                            0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
  for (uint32_t want : expected) EXPECT_EQ(rng.NextUInt(), want);

  // First output of SplitMix64 seeded with 0 in the reference implementation.
  EXPECT_EQ(SeededRandom::SplitMix64(0), 0xE220A8397B1DCDAFull);
}

// The int seed is its 32-bit pattern zero-extended, mixed, on the default stream. Negative seeds
// pin the zero extension: sign extension would give a different sequence.
TEST(SeededRandomTest, IntSeedIsMixedBitPatternOnDefaultStream) {
  for (int seed : {0, 1, 42, -1, INT_MIN, INT_MAX}) {
    SeededRandom a(seed);
    // For -1 the mixed input is 0x00000000FFFFFFFF; sign extension would make it
    // 0xFFFFFFFFFFFFFFFF.
    SeededRandom b = SeededRandom::FromPcgSeed(
        SeededRandom::SplitMix64(static_cast<uint64_t>(static_cast<uint32_t>(seed))),
        SeededRandom::kDefaultStream);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(a.NextUInt(), b.NextUInt()) << "seed " << seed;
  }
}

// Shared sequences: peers and saved replays depend on these exact numbers.
TEST(SeededRandomTest, GoldenSequences) {
  {
    SeededRandom rng(42);
    const std::array<int, 10> expected = {929, 154, 143, 921, 610, 17, 393, 87, 507, 454};
    for (int want : expected) EXPECT_EQ(rng.Next(0, 1000), want);
  }
  {
    SeededRandom rng(0);
    const std::array<uint32_t, 10> expected = {0x347e36a9u, 0x26f7b671u, 0x11b8d67cu, 0x681095dau,
                                               0x13714df5u, 0x7634ce67u, 0x86f4989bu, 0xeffb27e7u,
                                               0x8dcd129bu, 0x6b5f0b9bu};
    for (uint32_t want : expected) EXPECT_EQ(rng.NextUInt(), want);
  }
  {
    SeededRandom rng(-7);
    const std::array<int, 6> expected = {43, -3, 40, -39, 43, -10};
    for (int want : expected) EXPECT_EQ(rng.Next(-50, 50), want);
  }
  {
    SeededRandom rng(1);
    // Nine significant digits identify a float exactly, so plain equality works here without a
    // tolerance.
    const std::array<float, 6> expected = {0.679798067f, 0.0141330957f, 0.959448099f,
                                           0.581203878f, 0.916491449f,  0.592988849f};
    for (float want : expected) EXPECT_EQ(rng.NextFloat(), want);
  }
  {
    SeededRandom rng(123);
    // The span INT_MAX - INT_MIN is 4294967295, which doesn't fit in an int, so these numbers also
    // cover the arithmetic for the widest range.
    const std::array<int, 6> expected = {1159764462, -1760722281, 1160682183,
                                         -1974058868, 992525251,  676049553};
    for (int want : expected) EXPECT_EQ(rng.Next(INT_MIN, INT_MAX), want);
  }
}

TEST(SeededRandomTest, EmptyOrInvertedRangeGivesMinWithoutDrawing) {
  SeededRandom rng(5);
  SeededRandom reference(5);
  EXPECT_EQ(rng.Next(3, 3), 3);
  EXPECT_EQ(rng.Next(10, -10), 10);
  EXPECT_EQ(rng.Next(INT_MAX, INT_MIN), INT_MAX);
  // The reference has drawn nothing. Equal words here mean the three calls above used up none, so
  // a peer that skips an empty range stays in step.
  EXPECT_EQ(rng.NextUInt(), reference.NextUInt());
}

TEST(SeededRandomTest, RangesStayInBounds) {
  SeededRandom rng(99);
  bool sawNegative = false, sawPositive = false, sawMin = false;
  for (int i = 0; i < 20000; ++i) {
    int full = rng.Next(INT_MIN, INT_MAX);
    // The upper bound is exclusive even at the end of the int range.
    EXPECT_LT(full, INT_MAX);
    sawNegative |= full < 0;
    sawPositive |= full > 0;

    int narrow = rng.Next(-3, 2);
    ASSERT_GE(narrow, -3);
    ASSERT_LT(narrow, 2);
    sawMin |= narrow == -3;

    EXPECT_GE(rng.Next(), 0);
    float f = rng.NextFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
    float r = rng.Range(-2.5f, 4.0f);
    ASSERT_GE(r, -2.5f);
    // Half-open as well: scaling a value just below 1 must not round up to 4.0.
    ASSERT_LT(r, 4.0f);
  }
  EXPECT_TRUE(sawNegative && sawPositive);
  EXPECT_TRUE(sawMin);
  // A range one wide has a single possible result.
  EXPECT_EQ(rng.Next(7, 8), 7);
}

TEST(SeededRandomTest, BucketsAreRoughlyEven) {
  SeededRandom rng(2024);
  std::array<int, 10> buckets{};
  const int draws = 100000;
  for (int i = 0; i < draws; ++i) ++buckets[static_cast<size_t>(rng.Next(0, 10))];
  // An even share is 10000, and each bucket may differ from it by less than 1000. The fixed seed
  // makes the counts the same on each run.
  for (int count : buckets) {
    EXPECT_GT(count, draws / 10 * 9 / 10);
    EXPECT_LT(count, draws / 10 * 11 / 10);
  }
}

TEST(SeededRandomTest, DifferentSeedsGiveDifferentSequences) {
  SeededRandom a(1), b(2);
  int same = 0;
  for (int i = 0; i < 64; ++i) same += a.NextUInt() == b.NextUInt();
  // Two unrelated 32-bit words hardly ever match, so even a few equal positions would point to
  // related sequences.
  EXPECT_LT(same, 4);
}

}  // namespace
}  // namespace corvel
