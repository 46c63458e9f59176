// How MIDI file messages drive the engine's performance controls.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "model/params.h"
#include "tools/render/midi_input.h"

namespace Tindral {
namespace {

TEST(MidiInput, ControllersAndBendMapOntoThePerformanceParameters) {
  struct Case {
    const char* what;
    MidiEvent event;
    int32_t id;
    double expected;
  };
  // The bend is a 14-bit value, data2 * 128 + data1, centred on 8192. The centre is 64 * 128 =
  // 8192, giving 0; the top is 16383, giving 8191 / 8192 = 0.9998779296875, one step short of 1.
  // The wheel factor is 1/127.
  const Case cases[] = {
      {"bend centre", {0, 0xE0, 0, 64}, ParamId::PitchBend, 0.0},
      {"bend lowest", {0, 0xE0, 0, 0}, ParamId::PitchBend, -1.0},
      {"bend highest", {0, 0xE0, 127, 127}, ParamId::PitchBend, 0.9998779296875},
      {"mod wheel full", {0, 0xB0, 1, 127}, ParamId::ModWheel, 1.0},
      {"mod wheel 64", {0, 0xB0, 1, 64}, ParamId::ModWheel, 64 * 0.007874015748031496},
      {"pedal 63 is up", {0, 0xB0, 64, 63}, ParamId::SustainPedal, 0.0},
      {"pedal 64 is down", {0, 0xB0, 64, 64}, ParamId::SustainPedal, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    engine.setParam(c.id, 0.5);  // so that a message that is not applied shows
    applyMidiEvent(engine, c.event);
    EXPECT_EQ(engine.param(c.id), c.expected);
  }
}

TEST(MidiInput, OtherControllersChangeNothing) {
  Engine engine;
  for (uint8_t controller : {uint8_t{2}, uint8_t{7}, uint8_t{121}}) {
    applyMidiEvent(engine, {0, 0xB0, controller, 100});
  }
  // A program change has no parameter to drive either.
  applyMidiEvent(engine, {0, 0xC0, 5, 0});
  // A new engine starts at the defaults, so walking the whole table catches a change to any listed
  // parameter, not just the performance ones.
  for (const ParamSpec& spec : kParamSpecs) EXPECT_EQ(engine.param(spec.id), spec.defaultValue) << spec.name;
}

}  // namespace
}  // namespace Tindral
