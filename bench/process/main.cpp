// tindral-bench-process SCENARIO BLOCKS: the processor as a host drives it, in 256-frame
// blocks at 48 kHz with an output parameter list for the meters (cleared before each
// block, as a host does): "idle" (no note: the block's own overhead stands out) or
// "voices" (a note held on every voice of the default sound). Renders 40 untimed blocks,
// then BLOCKS blocks, and exits. Counting its instructions at two block counts gives the
// cost per frame of process in the steady state.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugin/processor.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/host/host_objects.h"

int main(int argc, char** argv) {
  using namespace Steinberg;
  using namespace Steinberg::Vst;
  if (argc != 3 || (std::strcmp(argv[1], "idle") != 0 && std::strcmp(argv[1], "voices") != 0)) {
    std::fprintf(stderr, "usage: %s idle|voices BLOCKS\n", argv[0]);
    return 2;
  }
  const bool voices = std::strcmp(argv[1], "voices") == 0;
  const long blocks = std::strtol(argv[2], nullptr, 10);
  constexpr int32 kBlock = 256;

  HostApplication host;
  auto processor = owned(new Tindral::Processor());
  processor->initialize(&host);
  ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
  processor->setupProcessing(setup);
  processor->setActive(true);
  processor->setProcessing(true);

  std::vector<float> left(kBlock), right(kBlock);
  float* channels[2] = {left.data(), right.data()};
  AudioBusBuffers out;
  out.numChannels = 2;
  out.channelBuffers32 = channels;
  Tindral::test::EventList events;
  Tindral::test::ParameterChanges outputs;
  ProcessData data;
  data.numSamples = kBlock;
  data.numOutputs = 1;
  data.outputs = &out;
  data.outputParameterChanges = &outputs;
  float sum = 0.0f;
  for (long i = 0; i < 40 + blocks; ++i) {
    events.clear();
    if (i == 0 && voices)
      for (int16 k = 0; k < 16; ++k) events.noteOn(0, static_cast<int16>(36 + 3 * k), 0.8f);
    data.inputEvents = &events;
    outputs.clearPoints();
    processor->process(data);
    sum += left[0];
  }
  std::printf("%g\n", static_cast<double>(sum));  // keeps the work observable
  processor->setProcessing(false);
  processor->setActive(false);
  processor->terminate();
  return 0;
}
