// Pitch by resampling: the copy is 1/pitch as long and traces the same waveform.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioResample.h"

namespace corvel {
namespace {

TEST(AudioResampleTest, LengthScalesWithOneOverPitchAndTheWaveKeepsItsShape) {
  // A stereo ramp: left rises, right falls, so mixed-up channels show.
  constexpr size_t kFrames = 1000;
  std::vector<int16_t> in(kFrames * 2);
  for (size_t i = 0; i < kFrames; ++i) {
    in[2 * i] = static_cast<int16_t>(i * 10);
    in[2 * i + 1] = static_cast<int16_t>(-static_cast<int>(i) * 10);
  }
  for (float pitch : {0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f}) {
    SCOPED_TRACE(pitch);
    const std::vector<int16_t> out = ResamplePitch(in.data(), kFrames, 2, pitch);
    const auto frames = static_cast<size_t>(std::floor(kFrames / pitch));
    ASSERT_EQ(out.size(), frames * 2);
    for (size_t i = 0; i < frames; i += 37) {
      const double at = static_cast<double>(i) * pitch;  // where in the original this frame is
      EXPECT_NEAR(out[2 * i], at * 10, 1.0);
      EXPECT_NEAR(out[2 * i + 1], -at * 10, 1.0);
    }
  }
}

TEST(AudioResampleTest, NothingComesOfNoSamplesOrAPitchThatIsNotPositive) {
  const int16_t one[2] = {100, -100};
  EXPECT_TRUE(ResamplePitch(one, 0, 2, 1.0f).empty());
  EXPECT_TRUE(ResamplePitch(one, 1, 2, 0.0f).empty());
  EXPECT_TRUE(ResamplePitch(one, 1, 2, -1.0f).empty());
  EXPECT_TRUE(ResamplePitch(one, 1, 2, std::nanf("")).empty());
  EXPECT_EQ(ResamplePitch(one, 1, 2, 0.5f), (std::vector<int16_t>{100, -100, 100, -100}));
}

}  // namespace
}  // namespace corvel
