// Tindral.lv2 as LV2 hosts load it: installed into an LV2 folder, scanned and instantiated
// through lilv, MIDI through the atom port, presets and states applied and saved as hosts
// do, and the sound compared sample for sample with the VST 3 build and tindral-render.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>

#include <dlfcn.h>

#include <cstring>
#include <set>

#include "engine/engine.h"
#include "engine/flush_denormals.h"
#include "lv2/playing_messages.h"
#include "lv2/port_layout.h"
#include "lv2/port_symbol.h"
#include "lv2/port_value.h"
#include "lv2/preset_name_message.h"
#include "model/factory_presets.h"
#include "model/params.h"
#include "offline/note_render.h"
#include "tests/host/host_fixture.h"
#include "tests/host/lv2_host.h"
#include "tools/render/note_render.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The desktop libraries the VST 3 module needs stay loaded across its unloads, as they do
// in a host whose own toolkit uses them (this program uses none of them itself, and what
// their initialisers allocate would otherwise be lost with them at each unload).
class DesktopLibraries : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const char* library : {"libcairo.so.2", "libfontconfig.so.1", "libxkbcommon-x11.so.0"})
      dlopen(library, RTLD_NOW | RTLD_NODELETE);
  }
};
const auto* const kDesktopLibraries = ::testing::AddGlobalTestEnvironment(new DesktopLibraries);

constexpr double kRate = 48000.0;
constexpr const char* kPresetPrefix = "https://brellic.example/plugins/tindral/presets/";

// A scene of notes and performance controls laid out on a block size: controllers and
// bend at block starts (where the VST 3 build's host hands them over as parameter
// changes), notes anywhere inside blocks, a chord, a velocity-0 note-on, the pedal.
std::vector<MidiAt> scene(int64_t block) {
  return {
      {0, 0xB0, 1, 40},                      // mod wheel
      {block / 3, 0x90, 60, 100},            // note inside the first block
      {block + block / 2, 0x91, 64, 90},     // another channel plays too
      {block + block / 2, 0x90, 67, 127},    // a chord on one frame
      {3 * block, 0xE0, 0x00, 0x50},         // pitch bend up
      {4 * block, 0xB0, 64, 127},            // pedal down
      {4 * block + 5, 0x80, 60, 0},          // held by the pedal
      {6 * block, 0xB0, 64, 0},              // pedal up: 60 releases
      {6 * block + block - 1, 0x90, 64, 0},  // velocity 0: a note-off
      {7 * block, 0xB0, 1, 127},
      {8 * block + 1, 0x80, 67, 64},
  };
}

// The VST 3 build playing the same scene: notes as note events at their offsets,
// controllers and bend as the normalized parameter values a host sends at a block start.
Stereo renderVst3(PluginInstance& instance, int64_t frames, int32_t block, const std::vector<MidiAt>& midi) {
  Stereo out{std::vector<float>(static_cast<size_t>(frames)),
             std::vector<float>(static_cast<size_t>(frames))};
  EventList events;
  ParameterChanges changes;
  for (int64_t start = 0; start < frames; start += block) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(block, frames - start));
    events.clear();
    changes.clear();
    for (const MidiAt& m : midi) {
      if (m.frame < start || m.frame >= start + n) continue;
      const auto offset = static_cast<int32_t>(m.frame - start);
      const int kind = m.status & 0xF0;
      if (kind == 0x90 && m.data2 > 0)
        events.noteOn(offset, m.data1, static_cast<float>(m.data2) * 0.007874016f);
      if (kind == 0x80 || (kind == 0x90 && m.data2 == 0)) events.noteOff(offset, m.data1);
      if (kind != 0xB0 && kind != 0xE0) continue;
      EXPECT_EQ(offset, 0) << "the VST 3 build takes controllers at block starts only";
      if (kind == 0xB0 && m.data1 == 1) changes.add(ParamId::ModWheel, 0, m.data2 * 0.007874015748031496);
      if (kind == 0xB0 && m.data1 == 64) changes.add(ParamId::SustainPedal, 0, m.data2 >= 64 ? 1.0 : 0.0);
      if (kind == 0xE0) changes.add(ParamId::PitchBend, 0, ((m.data2 << 7) | m.data1) / 16384.0);
    }
    instance.process(out.left.data() + start, out.right.data() + start, n, &changes, &events);
  }
  return out;
}

// The index of the first sample where the two renders differ, or -1.
int64_t firstDifference(const Stereo& a, const Stereo& b, size_t length) {
  if (a.left.size() < length || b.left.size() < length) return 0;
  for (size_t i = 0; i < length; ++i) {
    if (std::memcmp(&a.left[i], &b.left[i], sizeof(float)) != 0 ||
        std::memcmp(&a.right[i], &b.right[i], sizeof(float)) != 0)
      return static_cast<int64_t>(i);
  }
  return -1;
}

double peak(const Stereo& s) {
  double p = 0.0;
  for (float v : s.left) p = std::max(p, static_cast<double>(std::fabs(v)));
  return p;
}

class Lv2Host : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(world_.plugin(), nullptr) << "Tindral not found by lilv"; }

  // Strings of a node lilv hands out, freed after use.
  static std::string text(LilvNode* node) {
    std::string value = node != nullptr ? lilv_node_as_string(node) : "";
    lilv_node_free(node);
    return value;
  }

  Lv2World world_;
};

TEST_F(Lv2Host, DescriptionHasEveryPortOfTheTable) {
  const LilvPlugin* plugin = world_.plugin();
  EXPECT_EQ(text(lilv_plugin_get_name(plugin)), "Tindral");
  EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin))),
               LV2_CORE__InstrumentPlugin);
  EXPECT_TRUE(lilv_plugin_verify(plugin));
  const lv2::ControlPorts& controls = lv2::controlPorts();
  // The controls, then the notify port that tells the editor the sound's name and the
  // playing settings.
  ASSERT_EQ(lilv_plugin_get_num_ports(plugin),
            lv2::kFirstControlPort + static_cast<uint32_t>(controls.count) + 1);
  EXPECT_EQ(controls.count, 69);
  {
    const LilvPort* notify = lilv_plugin_get_port_by_index(plugin, lv2::notifyPort());
    LilvNode* output = world_.uri(LV2_CORE__OutputPort);
    LilvNode* atom = world_.uri(LV2_ATOM__AtomPort);
    EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, notify)), "notify");
    EXPECT_TRUE(lilv_port_is_a(plugin, notify, output) && lilv_port_is_a(plugin, notify, atom));
    lilv_node_free(output);
    lilv_node_free(atom);
  }

  std::vector<float> minimum(lilv_plugin_get_num_ports(plugin)), maximum(minimum.size()),
      fallback(minimum.size());
  lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), fallback.data());
  LilvNode* integer = world_.uri(LV2_CORE__integer);
  LilvNode* toggled = world_.uri(LV2_CORE__toggled);
  LilvNode* enumeration = world_.uri(LV2_CORE__enumeration);
  LilvNode* logarithmic = world_.uri(LV2_PORT_PROPS__logarithmic);
  for (int32_t k = 0; k < controls.count; ++k) {
    const ParamSpec& spec = paramSpec(controls.ids[static_cast<size_t>(k)]);
    SCOPED_TRACE(spec.name);
    const uint32_t index = lv2::kFirstControlPort + static_cast<uint32_t>(k);
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
    EXPECT_EQ(text(lilv_port_get_name(plugin, port)), spec.name);
    EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), lv2::portSymbol(spec).c_str());
    EXPECT_EQ(minimum[index], static_cast<float>(lv2::portValueOf(spec, spec.minValue)));
    EXPECT_EQ(maximum[index], static_cast<float>(lv2::portValueOf(spec, spec.maxValue)));
    EXPECT_EQ(fallback[index], static_cast<float>(lv2::portValueOf(spec, spec.defaultValue)));
    const bool whole = spec.kind == ParamKind::Integer || spec.kind == ParamKind::Choice;
    EXPECT_EQ(lilv_port_has_property(plugin, port, integer), whole);
    EXPECT_EQ(lilv_port_has_property(plugin, port, logarithmic), spec.kind == ParamKind::Log);
    const bool onOff = spec.kind == ParamKind::Choice && std::strcmp(spec.choices[0], "Off") == 0;
    EXPECT_EQ(lilv_port_has_property(plugin, port, toggled), onOff);
    EXPECT_EQ(lilv_port_has_property(plugin, port, enumeration), spec.kind == ParamKind::Choice && !onOff);
    if (spec.kind == ParamKind::Choice && !onOff) {
      LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
      std::set<std::pair<float, std::string>> got, expected;
      LILV_FOREACH(scale_points, i, points) {
        const LilvScalePoint* point = lilv_scale_points_get(points, i);
        got.insert({lilv_node_as_float(lilv_scale_point_get_value(point)),
                    lilv_node_as_string(lilv_scale_point_get_label(point))});
      }
      lilv_scale_points_free(points);
      for (int32_t c = 0; c < spec.choiceCount; ++c)
        expected.insert({static_cast<float>(c), spec.choices[c]});
      EXPECT_EQ(got, expected);
    }
  }
  for (LilvNode* node : {integer, toggled, enumeration, logarithmic}) lilv_node_free(node);
}

TEST_F(Lv2Host, EveryFactoryPresetIsListedWithItsBank) {
  LilvNode* presetClass = world_.uri(LV2_PRESETS__Preset);
  LilvNode* bankProperty = world_.uri(LV2_PRESETS__bank);
  LilvNode* label = world_.uri("http://www.w3.org/2000/01/rdf-schema#label");
  LilvNodes* presets = lilv_plugin_get_related(world_.plugin(), presetClass);
  std::set<std::pair<std::string, std::string>> got;  // (bank, name)
  LILV_FOREACH(nodes, i, presets) {
    const LilvNode* preset = lilv_nodes_get(presets, i);
    lilv_world_load_resource(world_.world(), preset);
    LilvNode* bank = lilv_world_get(world_.world(), preset, bankProperty, nullptr);
    got.insert({bank != nullptr ? text(lilv_world_get(world_.world(), bank, label, nullptr)) : "",
                text(lilv_world_get(world_.world(), preset, label, nullptr))});
    lilv_node_free(bank);
  }
  lilv_nodes_free(presets);
  for (LilvNode* node : {presetClass, bankProperty, label}) lilv_node_free(node);
  std::set<std::pair<std::string, std::string>> expected;
  for (const FactoryPreset& p : factoryPresets()) expected.insert({p.category, p.name});
  EXPECT_EQ(got.size(), 27u);
  EXPECT_EQ(got, expected);
}

// The default sound, through the VST 3 build's host interfaces and through lilv, block
// sizes from one frame to 4096: the same samples, to the bit.
TEST_F(Lv2Host, PlaysTheSameSamplesAsTheVst3Build) {
  PluginModule module;
  ASSERT_TRUE(module.loaded()) << module.error();
  for (const int32_t block : {1, 64, 256, 1000, 4096}) {
    SCOPED_TRACE(block);
    const int64_t frames = std::max<int64_t>(10 * block, 24000);
    const std::vector<MidiAt> midi = scene(block);

    Lv2Instance lv2(world_, kRate);
    ASSERT_TRUE(lv2.valid());
    const Stereo got = lv2.render(frames, block, midi);

    PluginInstance vst3(module.factory());
    ASSERT_TRUE(vst3.valid()) << vst3.error();
    vst3.setup(kRate, 4096);
    // As a host restores a session: every value set, as the LV2 build's first run sets every port.
    vst3.restore(fullStateBytes(defaultNormalizedValues()));
    vst3.start();
    const Stereo expected = renderVst3(vst3, frames, block, midi);
    vst3.stop();

    EXPECT_GT(peak(got), 0.01);  // the notes sound (a fresh engine fades in)
    EXPECT_EQ(firstDifference(got, expected, static_cast<size_t>(frames)), -1);
  }
}

// A factory preset chosen in the host's preset menu and the same preset in tindral-render,
// with a MIDI sequence on the block grid (where the renderer's pieces fall too): equal.
TEST_F(Lv2Host, PresetPlaysAsTindralRenderPlaysIt) {
  for (const char* name : {"Acid Line", "Glass Heat Pad", "Fold Siren"}) {
    for (const int32_t block : {64, 480}) {
      SCOPED_TRACE(::testing::Message() << name << " / " << block);
      // 200 ms apart: a multiple of both block sizes, as is the renderer's 200 ms tail step.
      constexpr int64_t kStep = 9600;
      const std::vector<MidiEvent> events = {{0, 0x90, 48, 110},         {kStep, 0x90, 55, 80},
                                             {2 * kStep, 0xB0, 1, 90},   {3 * kStep, 0x80, 48, 0},
                                             {4 * kStep, 0xE0, 0, 0x30}, {5 * kStep, 0x80, 55, 0}};

      RenderOptions options;
      options.sampleRate = static_cast<int32_t>(kRate);
      options.blockSize = block;
      options.preset = name;
      const SoundResult sound = loadSound(name);
      ASSERT_TRUE(sound.normalized);
      std::vector<float> interleaved;
      {
        const ScopedFlushDenormals flushDenormals;
        Engine engine;
        prepareOfflineEngine(engine, soundPlainValues(*sound.normalized, {}), noteRenderSettings(options));
        renderMidi(engine, options, events, interleaved);
      }
      const size_t frames = interleaved.size() / 2;
      ASSERT_GT(frames, 5u * 9600u);
      Stereo expected{std::vector<float>(frames), std::vector<float>(frames)};
      for (size_t i = 0; i < frames; ++i) {
        expected.left[i] = interleaved[2 * i];
        expected.right[i] = interleaved[2 * i + 1];
      }

      Lv2Instance lv2(world_, kRate);
      ASSERT_TRUE(lv2.loadPreset(std::string(kPresetPrefix) + lv2::uriSlug(name)));
      lv2.render(4800, block);  // the renderer's lead-in
      std::vector<MidiAt> midi;
      for (const MidiEvent& e : events) midi.push_back({e.frame, e.status, e.data1, e.data2});
      const Stereo got = lv2.render(static_cast<int64_t>(frames), block, midi);
      EXPECT_GT(peak(got), 0.05);
      // The renderer fades its last 50 ms where its ring-out cap cuts a long tail (Glass
      // Heat Pad's reverb); a host plays on, so only the frames before that fade compare.
      const size_t fade = static_cast<size_t>(kTailCutFadeSeconds * kRate);
      EXPECT_EQ(firstDifference(got, expected, frames - fade), -1);
    }
  }
}

// A preset from the host's menu sounds as the VST 3 build's state of the same preset; a
// session saved after playing comes back with the preset's name and the performance
// controls, and plays on as the original would.
TEST_F(Lv2Host, PresetAndSavedStateComeBackWhole) {
  PluginModule module;
  ASSERT_TRUE(module.loaded()) << module.error();
  const FactoryPreset& preset = factoryPresets().at(18);  // Glass Pad
  const std::string uri = std::string(kPresetPrefix) + lv2::uriSlug(preset.name);
  const int32_t block = 256;
  const std::vector<MidiAt> performance = {{0, 0xB0, 1, 100}, {0, 0xE0, 0x00, 0x30}, {0, 0xB0, 64, 127}};
  std::vector<MidiAt> notes = {{block / 2, 0x90, 57, 100}, {5L * block, 0x80, 57, 0}};

  Lv2Instance original(world_, kRate);
  ASSERT_TRUE(original.loadPreset(uri));
  original.render(block, block, performance);
  const std::string saved = original.saveState();
  EXPECT_NE(saved.find("Glass Pad"), std::string::npos) << saved;

  Lv2Instance restored(world_, kRate);
  ASSERT_TRUE(restored.restoreState(saved));
  for (const ParamSpec& spec : kParamSpecs) {
    if (spec.performance) continue;
    EXPECT_EQ(restored.port(lv2::portSymbol(spec)), original.port(lv2::portSymbol(spec))) << spec.name;
  }
  // The reference: the preset, then the same controllers, then nothing more.
  Lv2Instance reference(world_, kRate);
  ASSERT_TRUE(reference.loadPreset(uri));
  reference.render(block, block, performance);
  restored.render(block, block);

  PluginInstance vst3(module.factory());
  ASSERT_TRUE(vst3.valid()) << vst3.error();
  vst3.setup(kRate, 4096);
  vst3.restore(fullStateBytes(factoryPresetValues(preset)));
  vst3.start();
  renderVst3(vst3, block, block, performance);

  const Stereo fromState = restored.render(24000, block, notes);
  const Stereo fromPreset = reference.render(24000, block, notes);
  const Stereo fromVst3 = renderVst3(vst3, 24000, block, notes);
  vst3.stop();
  EXPECT_GT(peak(fromPreset), 0.01);
  EXPECT_EQ(firstDifference(fromState, fromPreset, 24000), -1);
  EXPECT_EQ(firstDifference(fromPreset, fromVst3, 24000), -1);

  // Saved again, the restored instance names the same preset.
  EXPECT_NE(restored.saveState().find("Glass Pad"), std::string::npos);
}

// The editor names the sound through patch messages on the atom input; the DSP keeps the
// name in its state and tells it on the notify port after each restore and when asked. The
// same port carries the playing settings: the editor's one Get as it opens is answered with
// the name and all of them in one run.
TEST_F(Lv2Host, TheSoundsNameTravelsBetweenEditorStateAndNotifyPort) {
  const lv2::PresetNameUrids urids = lv2::mapPresetNameUrids(*world_.urids().mapFeature());
  const lv2::PlayingUrids playing(*world_.urids().mapFeature());
  std::vector<uint64_t> buffer(1024);
  LV2_Atom_Forge forge;
  lv2_atom_forge_init(&forge, world_.urids().mapFeature());
  const auto start = [&] {
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(buffer.data()), buffer.size() * 8);
    return reinterpret_cast<const LV2_Atom*>(buffer.data());
  };
  const auto nameSet = [&](std::string_view name) {
    const LV2_Atom* atom = start();
    EXPECT_TRUE(lv2::forgePresetNameSet(forge, urids, name));
    return atom;
  };
  // What the last run told, in order: each name, and [setting] for each playing setting.
  const auto told = [&](const Lv2Instance& instance) {
    std::vector<std::string> said;
    for (const LV2_Atom* atom : instance.notified()) {
      std::string_view name;
      if (lv2::readPresetNameMessage(atom, sizeof(LV2_Atom) + atom->size, urids, name) ==
          lv2::PresetNameMessage::Set) {
        said.emplace_back(name);
        continue;
      }
      switch (lv2::readPlayingMessage(playing, atom).kind) {
        case lv2::PlayingMessage::Kind::kMpe:
          said.emplace_back("[mpe]");
          break;
        case lv2::PlayingMessage::Kind::kPerNoteBendRange:
          said.emplace_back("[range]");
          break;
        case lv2::PlayingMessage::Kind::kTuningName:
          said.emplace_back("[tuning]");
          break;
        default:
          ADD_FAILURE() << "an event that is neither the name nor a playing setting";
      }
    }
    return said;
  };
  float left[64], right[64];
  using Said = std::vector<std::string>;
  const Said settings = {"[mpe]", "[range]", "[tuning]"};

  Lv2Instance instance(world_, kRate);
  instance.run(64, {}, left, right);
  EXPECT_EQ(told(instance), settings);  // no name before a restore or a question
  ASSERT_TRUE(instance.loadPreset(std::string(kPresetPrefix) + "glass-pad"));
  instance.run(64, {}, left, right);
  EXPECT_EQ(told(instance), Said{"Glass Pad"});  // the host's preset menu; it holds no setting
  instance.run(64, {}, left, right);
  EXPECT_EQ(told(instance), Said{});  // told once

  instance.sendMessage(nameSet("Bell Keys"));  // the editor's preset bar
  instance.run(64, {}, left, right);
  EXPECT_EQ(told(instance), Said{});
  instance.sendMessage(nameSet(std::string(300, 'x')));  // damaged: too long, refused
  const LV2_Atom* get = start();
  ASSERT_TRUE(lv2::forgeGet(forge, playing));
  instance.sendMessage(get);  // the editor opening
  instance.run(64, {}, left, right);
  EXPECT_EQ(told(instance), (Said{"Bell Keys", "[mpe]", "[range]", "[tuning]"}));
  // A Get of the name alone, as an editor of the name alone asks, is answered the same.
  const LV2_Atom* nameGet = start();
  ASSERT_TRUE(lv2::forgePresetNameGet(forge, urids));
  instance.sendMessage(nameGet);
  instance.run(64, {}, left, right);
  EXPECT_EQ(told(instance), (Said{"Bell Keys", "[mpe]", "[range]", "[tuning]"}));
  const std::string saved = instance.saveState();
  EXPECT_NE(saved.find("Bell Keys"), std::string::npos) << saved;

  Lv2Instance reopened(world_, kRate);
  ASSERT_TRUE(reopened.restoreState(saved));
  reopened.run(64, {}, left, right);
  EXPECT_EQ(told(reopened), (Said{"Bell Keys", "[mpe]", "[range]", "[tuning]"}));
}

}  // namespace
}  // namespace Tindral::test
