// The ALSA playback devices as the output menu lists them, from a configuration the test
// writes: "default" first, the announced devices each once.
#include "platform/alsa_devices.h"
#include "tests/platform/alsa_test_config.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Tindral::platform {
namespace {

TEST(AlsaDevices, DefaultFirstThenEveryAnnouncedPlaybackDeviceOnce) {
  // "default" is announced too (as the system's configuration may): it stays first, once.
  test::AlsaTestConfig config(
      "{ type null hint { show on description \"Default\" } }\n"
      "pcm.tindral_speakers { type null hint { show on description \"Speakers\" } }\n"
      "pcm.tindral_plain { type null }\n"
      "pcm.tindral_hidden { type null hint.show off }\n");
  const std::vector<std::string> names = alsaPlaybackDevices();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "default");
  EXPECT_EQ(std::count(names.begin(), names.end(), "default"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "tindral_speakers"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "tindral_plain"), 1) << "a device of the user's own";
  EXPECT_EQ(std::count(names.begin(), names.end(), "tindral_hidden"), 0) << "hidden by its hint";
  for (const std::string& name : names) EXPECT_FALSE(name.empty());
}

}  // namespace
}  // namespace Tindral::platform
