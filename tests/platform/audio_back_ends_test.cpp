// The table of sound back ends: the default comes first, every row can be found by its
// name and makes an output that starts and stops (here against a null device).
#include "platform/audio_back_ends.h"
#include "tests/platform/alsa_test_config.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Tindral::platform {
namespace {

class SilentRenderer : public AudioRenderer {
 public:
  void prepareToRender(int32_t, uint32_t) override {}
  void render(float* left, float* right, uint32_t frames) override {
    for (uint32_t i = 0; i < frames; ++i) left[i] = right[i] = 0.0f;
  }
  void outputStateChanged(OutputState, int32_t) override {}
};

TEST(AudioBackEnds, EveryRowIsFoundByItsNameAndMakesAnOutput) {
  test::AlsaTestConfig config("{ type null }");
  EXPECT_STREQ(defaultAudioBackEnd().name, "alsa");
  EXPECT_EQ(&defaultAudioBackEnd(), &audioBackEnds().front());
  std::set<std::string> names;
  for (const AudioBackEnd& row : audioBackEnds()) {
    EXPECT_TRUE(names.insert(row.name).second) << "two rows named " << row.name;
    EXPECT_EQ(findAudioBackEnd(row.name), &row);
    ASSERT_NE(row.create, nullptr) << row.name;
    std::unique_ptr<AudioOutput> output = row.create();
    ASSERT_NE(output, nullptr) << row.name;
    SilentRenderer renderer;
    EXPECT_TRUE(output->start(renderer)) << row.name;
    output->stop();
  }
  EXPECT_EQ(findAudioBackEnd("no such back end"), nullptr);
}

}  // namespace
}  // namespace Tindral::platform
