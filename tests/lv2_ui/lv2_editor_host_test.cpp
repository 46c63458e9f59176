// The LV2 UI's editor host without a window: edits as port writes in touch gestures, port
// events as values and notices, the port map, and the preset bar's list, load and save.
#include "lv2/ui/lv2_editor_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "lv2/port_map.h"
#include "lv2/preset_name_message.h"
#include "model/factory_presets.h"
#include "model/preset_format.h"
#include "presets/sound_text.h"
#include "tests/lv2_ui/lv2_ui_test_support.h"
#include "tests/plugin/controller_test_support.h"
#include "tests/support/urid_map.h"

namespace Tindral::lv2 {
namespace {

using test::HostRecord;

struct CountingListener : EditorHost::Listener {
  void parameterChanged(int32_t id) override { changed.push_back(id); }
  void presetsChanged() override { ++presets; }
  std::vector<int32_t> changed;
  int presets = 0;
};

// The host under test gets the addresses of record_, touch_ and listener_. They are declared
// before host_, and TearDown resets host_ first, so none of them dies while the host could still
// call it.
class Lv2EditorHostTest : public Tindral::test::TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    host_ = std::make_unique<Lv2EditorHost>(&HostRecord::write, &record_, &touch_);
    host_->addListener(&listener_);
  }
  void TearDown() override {
    host_.reset();
    TempHomeTest::TearDown();
  }
  void portEvent(uint32_t port, float value) { host_->portEvent(port, sizeof value, 0, &value); }

  HostRecord record_;
  LV2UI_Touch touch_{&record_, &HostRecord::touch};
  CountingListener listener_;
  std::unique_ptr<Lv2EditorHost> host_;
};

// Walks the parameter table while counting ports by hand. A performance row does not advance the
// count, so the next row must take the very next port, and each port must map back to the same id.
TEST(Lv2PortMap, ControlPortsFollowTheFixedPortsInIdOrderWithoutPerformanceControls) {
  EXPECT_EQ(portCount(), kFirstControlPort + 69);
  uint32_t expected = kFirstControlPort;
  for (const ParamSpec& spec : kParamSpecs) {
    if (spec.performance) {
      EXPECT_EQ(portIndexOfParam(spec.id), kNoPort) << spec.id;
      continue;
    }
    EXPECT_EQ(portIndexOfParam(spec.id), expected) << spec.id;
    EXPECT_EQ(paramOfPortIndex(expected), spec.id);
    ++expected;
  }
  for (uint32_t index : {kMidiInPort, kOutLeftPort, kOutRightPort, portCount(), kNoPort})
    EXPECT_EQ(paramOfPortIndex(index), kNoParam) << index;
  EXPECT_EQ(portIndexOfParam(-1), kNoPort);
  EXPECT_EQ(portIndexOfParam(kParamCount), kNoPort);
  // After the performance controls (53..55) the ports close up.
  EXPECT_EQ(portIndexOfParam(ParamId::Fm), kFirstControlPort + ParamId::Fm - 3);
}

// One gesture per case, with the log proving the order: for port 5 it must read "t5+ w5 t5-",
// which is grab, write, release.
TEST_F(Lv2EditorHostTest, AnEditIsAFloatWriteOfThePlainValueInsideTheHostsTouch) {
  struct Case {
    int32_t id;
    double normalized;
    float port;  // the row's plain value, percentages in percent
  };
  // Cutoff is logarithmic from 20 to 20000, so 0.5 gives 20 * 1000^0.5, about 632.46. Chorus mix
  // 0.25 leaves as 25 because ports carry percent, and the bipolar envelope amount at 0.0 leaves
  // as -100.
  const Case cases[] = {
      {ParamId::FilterCutoff, 0.5, static_cast<float>(20.0 * std::sqrt(1000.0))},
      {ParamId::Volume, 1.0, 6.0f},
      {ParamId::ChorusMix, 0.25, 25.0f},
      {ParamId::FilterEnvAmount, 0.0, -100.0f},
      {ParamId::OscAWavetable, 1.0, static_cast<float>(paramSpec(ParamId::OscAWavetable).maxValue)},
  };
  for (const Case& c : cases) {
    record_.clear();
    listener_.changed.clear();
    const uint32_t port = portIndexOfParam(c.id);
    host_->beginGesture(c.id);
    host_->performGesture(c.id, c.normalized);
    host_->endGesture(c.id);
    const std::string p = std::to_string(port);
    EXPECT_EQ(record_.log, "t" + p + "+ w" + p + " t" + p + "-") << c.id;
    ASSERT_EQ(record_.writes.size(), 1u);
    EXPECT_EQ(record_.writes[0].size, sizeof(float));
    EXPECT_EQ(record_.writes[0].protocol, 0u);
    EXPECT_FLOAT_EQ(record_.writes[0].value, c.port) << c.id;
    EXPECT_DOUBLE_EQ(host_->parameterValue(c.id), c.normalized);
    EXPECT_EQ(listener_.changed, std::vector<int32_t>{c.id});
  }
}

// Of the four edits just the first is written. The mod wheel has no port, so its value is kept
// without a write; NaN is dropped and leaves Volume at 0.5; kParamCount is one past the last id
// and is ignored.
TEST_F(Lv2EditorHostTest, WithoutTouchEditsStillWriteAndPerformanceControlsWriteNothing) {
  Lv2EditorHost plain(&HostRecord::write, &record_, nullptr);
  plain.beginGesture(ParamId::Volume);
  plain.performGesture(ParamId::Volume, 0.5);
  plain.endGesture(ParamId::Volume);
  plain.performGesture(ParamId::ModWheel, 0.5);
  plain.performGesture(ParamId::Volume, std::nan(""));
  plain.performGesture(kParamCount, 0.5);
  EXPECT_EQ(record_.log, "w" + std::to_string(portIndexOfParam(ParamId::Volume)));
  EXPECT_DOUBLE_EQ(plain.parameterValue(ParamId::ModWheel), 0.5);
  EXPECT_DOUBLE_EQ(plain.parameterValue(ParamId::Volume), 0.5);
}

TEST_F(Lv2EditorHostTest, PortEventsSetTheValueAndTellTheListenersWhileForeignEventsAreIgnored) {
  const uint32_t cutoff = portIndexOfParam(ParamId::FilterCutoff);
  portEvent(cutoff, 200.0f);
  // Normalized cutoff is log(200 / 20) / log(1000), which is 1/3. The tolerance allows for the
  // float port.
  EXPECT_NEAR(host_->parameterValue(ParamId::FilterCutoff), 1.0 / 3.0, 1e-6);
  portEvent(portIndexOfParam(ParamId::HeatMix), 50.0f);
  EXPECT_NEAR(host_->parameterValue(ParamId::HeatMix), 0.5, 1e-7);
  portEvent(cutoff, 1e9f);  // beyond the range: clamped
  EXPECT_DOUBLE_EQ(host_->parameterValue(ParamId::FilterCutoff), 1.0);
  EXPECT_EQ(listener_.changed,
            (std::vector<int32_t>{ParamId::FilterCutoff, ParamId::HeatMix, ParamId::FilterCutoff}));

  listener_.changed.clear();
  const float value = 300.0f;
  // 300 would land near 0.392, while the clamped event above left the cutoff at 1.0, so an event
  // wrongly accepted below would show in the value as well as in the listener.
  const double before = host_->parameterValue(ParamId::FilterCutoff);
  host_->portEvent(cutoff, sizeof value, 7, &value);       // another protocol
  host_->portEvent(cutoff, 2, 0, &value);                  // short buffer
  host_->portEvent(cutoff, sizeof value, 0, nullptr);      // no buffer
  host_->portEvent(kMidiInPort, sizeof value, 0, &value);  // not a control
  host_->portEvent(portCount(), sizeof value, 0, &value);  // no such port
  EXPECT_TRUE(listener_.changed.empty());
  EXPECT_DOUBLE_EQ(host_->parameterValue(ParamId::FilterCutoff), before);
  EXPECT_EQ(record_.log, "");  // a port event is never written back
}

// A host may send a written value back as a port event. The float for 0.123456789, about 46.9,
// cannot carry the full double, so converting it again would shift the value; an echo of what was
// written must therefore change nothing and notify nobody.
TEST_F(Lv2EditorHostTest, TheHostEchoingAnEditKeepsTheExactValue) {
  host_->performGesture(ParamId::FilterCutoff, 0.123456789);
  listener_.changed.clear();
  portEvent(portIndexOfParam(ParamId::FilterCutoff), record_.writes.back().value);
  EXPECT_DOUBLE_EQ(host_->parameterValue(ParamId::FilterCutoff), 0.123456789);
  EXPECT_TRUE(listener_.changed.empty());
}

TEST_F(Lv2EditorHostTest, TextsAreTheTablesDisplayTexts) {
  for (const ParamSpec& spec : kParamSpecs)
    EXPECT_EQ(host_->parameterText(spec.id, 0.3), formatParamValue(spec, toPlain(spec, 0.3))) << spec.id;
  EXPECT_EQ(host_->parameterText(-1, 0.3), "");
}

TEST_F(Lv2EditorHostTest, LoadingAPresetWritesEveryControlPortAsAnEditAndNamesIt) {
  const auto& entries = host_->presetEntries();
  ASSERT_EQ(entries.size(), factoryPresets().size());
  const int32_t index = 3;
  NormalizedValues expected{};
  // A separate PresetList reads the same entry as the reference, so the writes are not checked
  // against the host's own copy.
  PresetList list;
  list.rescan();
  ASSERT_TRUE(list.readSound(index, expected));

  host_->loadPreset(index);
  // The record was not cleared since SetUp, so this count also shows that building the host wrote
  // nothing.
  ASSERT_EQ(record_.writes.size(), portCount() - kFirstControlPort);
  for (size_t k = 0; k < record_.writes.size(); ++k) {
    const int32_t id = paramOfPortIndex(record_.writes[k].port);
    ASSERT_NE(id, kNoParam);
    EXPECT_EQ(record_.writes[k].port, kFirstControlPort + k);
    EXPECT_FLOAT_EQ(record_.writes[k].value,
                    portValueOfNormalized(paramSpec(id), expected[static_cast<size_t>(id)]));
    EXPECT_DOUBLE_EQ(host_->parameterValue(id), expected[static_cast<size_t>(id)]);
  }
  const std::string first = std::to_string(kFirstControlPort);
  // Three port numbers plus seven other characters (t, +, space, w, space, t, -) make up the first
  // touch group; with a one-digit port that is 10 characters.
  EXPECT_EQ(record_.log.substr(0, 3 * first.size() + 7), "t" + first + "+ w" + first + " t" + first + "-");
  EXPECT_EQ(host_->currentPreset(), index);
  EXPECT_EQ(host_->currentPresetName(), entries[index].name);
  EXPECT_EQ(listener_.presets, 1);

  record_.clear();
  host_->loadPreset(static_cast<int32_t>(entries.size()));  // outside the list
  host_->loadPreset(-1);
  EXPECT_TRUE(record_.writes.empty());
}

// With the host's map the sound's name is the DSP's: the editor sends each name it gives
// the sound as a patch:Set to the atom input, asks with a patch:Get, and shows what the
// notify port tells.
TEST_F(Lv2EditorHostTest, TheNameGoesToTheDspAndComesBackFromItsNotifyPort) {
  // The host and the test must share one URID map: message types and the transfer protocol are
  // compared as numbers, and those are sure to agree just within one map.
  Tindral::test::UridMap urids;
  const PresetNameUrids names = mapPresetNameUrids(*urids.mapFeature());
  const LV2_URID transfer = urids.map(LV2_ATOM__eventTransfer);
  Lv2EditorHost host(&HostRecord::write, &record_, nullptr, urids.mapFeature());
  CountingListener listener;
  host.addListener(&listener);
  const auto lastMessage = [&](std::string_view& name) {
    const HostRecord::Write& w = record_.writes.back();
    EXPECT_EQ(w.port, kMidiInPort);
    EXPECT_EQ(w.protocol, transfer);
    return readPresetNameMessage(reinterpret_cast<const LV2_Atom*>(w.bytes.data()), w.size, names, name);
  };
  std::string_view name;

  host.requestDspState();
  ASSERT_EQ(record_.writes.size(), 1u);
  EXPECT_EQ(lastMessage(name), PresetNameMessage::Get);

  host.loadPreset(3);  // every port, then the name
  // Two more than the control ports: the earlier Get, and the Set that follows the port writes.
  // The check on the last message proves that the name is sent after the values.
  ASSERT_EQ(record_.writes.size(), 2 + portCount() - kFirstControlPort);
  EXPECT_EQ(lastMessage(name), PresetNameMessage::Set);
  EXPECT_EQ(name, host.presetEntries()[3].name);

  // The DSP telling a host's preset; a float or a foreign atom there changes nothing.
  std::vector<uint64_t> buffer(128);
  LV2_Atom_Forge forge;
  // Initialising the forge clears its buffer, so the buffer is set afterwards. The storage is
  // uint64_t because atoms need 8-byte alignment: 128 words give 1024 bytes.
  lv2_atom_forge_init(&forge, urids.mapFeature());
  lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(buffer.data()), buffer.size() * 8);
  ASSERT_TRUE(forgePresetNameSet(forge, names, "Glass Pad"));
  const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer.data());
  const int before = listener.presets;
  const float value = 1;
  host.portEvent(notifyPort(), sizeof value, 0, &value);
  // atom->size counts the body without its header, hence the added sizeof(LV2_Atom). Here the size
  // is right and the protocol wrong; next the protocol is right, but 4 bytes cannot hold even the
  // 8-byte header.
  host.portEvent(notifyPort(), sizeof(LV2_Atom) + atom->size, transfer + 1000, atom);
  host.portEvent(notifyPort(), 4, transfer, atom);  // cut short
  EXPECT_EQ(host.currentPresetName(), host.presetEntries()[3].name);
  host.portEvent(notifyPort(), sizeof(LV2_Atom) + atom->size, transfer, atom);
  EXPECT_EQ(host.currentPresetName(), "Glass Pad");
  // The message carries a name and no index, so the host has to look it up in its list. Reordering
  // the factory presets changes this number.
  EXPECT_EQ(host.currentPreset(), 18);
  EXPECT_EQ(listener.presets, before + 1);
  // Locals are destroyed in reverse order, listener before host, so the listener is removed while
  // it still exists.
  host.removeListener(&listener);
}

TEST_F(Lv2EditorHostTest, SavingWritesAUserFileThatListsAndLoadsBack) {
  host_->performGesture(ParamId::Volume, 0.75);
  std::string message;
  ASSERT_TRUE(host_->savePreset("Night Bass", message)) << message;
  EXPECT_TRUE(std::filesystem::is_regular_file(presetDir() / "Night Bass.tdp"));
  EXPECT_EQ(host_->currentPresetName(), "Night Bass");
  EXPECT_EQ(listener_.presets, 1);
  const int32_t saved = host_->currentPreset();
  ASSERT_GE(saved, 0);
  EXPECT_EQ(host_->presetEntries()[static_cast<size_t>(saved)].category, kUserPresetCategory);

  // Another instance's UI finds it in the same folder.
  HostRecord other;
  // A fresh host must list the entries in the same order, because the index the first host
  // reported is used to load here.
  Lv2EditorHost second(&HostRecord::write, &other, nullptr);
  ASSERT_EQ(second.presetEntries().size(), host_->presetEntries().size());
  second.loadPreset(saved);
  EXPECT_NEAR(second.parameterValue(ParamId::Volume), 0.75, 1e-6);

  EXPECT_FALSE(host_->savePreset("   ", message));
  EXPECT_FALSE(message.empty());
}

}  // namespace
}  // namespace Tindral::lv2

namespace Tindral::lv2 {
namespace {

TEST_F(Lv2EditorHostTest, UndoABAndPasteWriteTheirValuesAsTouchedEditsAndHostEventsAreNoStep) {
  const int32_t id = ParamId::FilterCutoff;
  const std::string p = std::to_string(portIndexOfParam(id));
  const double start = host_->parameterValue(id);
  // Both moves belong to one gesture and make one undo step, so undo skips 0.3 and returns to the
  // start. The resonance event comes later but is the host's, so undo still targets the cutoff and
  // afterwards nothing is left to undo.
  host_->beginGesture(id);
  host_->performGesture(id, 0.3);
  host_->performGesture(id, 0.2);
  host_->endGesture(id);
  portEvent(portIndexOfParam(ParamId::FilterResonance), 50.0f);  // the host's automation
  record_.clear();
  host_->undo();
  EXPECT_EQ(record_.log, "t" + p + "+ w" + p + " t" + p + "-");
  EXPECT_DOUBLE_EQ(host_->parameterValue(id), start);
  EXPECT_FALSE(host_->canUndo());
  host_->redo();
  EXPECT_DOUBLE_EQ(host_->parameterValue(id), 0.2);

  // The other slot starts out as the same sound, so 0.9 is an edit to B alone; switching back must
  // bring A's 0.2 and slot 0.
  host_->switchSlots();  // B, the same sound
  host_->performGesture(id, 0.9);
  host_->switchSlots();
  EXPECT_DOUBLE_EQ(host_->parameterValue(id), 0.2);
  EXPECT_EQ(host_->shownSlot(), 0);

  record_.clear();
  EXPECT_FALSE(host_->loadSoundText("no sound here"));
  EXPECT_TRUE(record_.writes.empty());
  NormalizedValues values = defaultNormalizedValues();
  values[static_cast<size_t>(id)] = 0.625;
  ASSERT_TRUE(host_->loadSoundText(writePresetText("Pasted", values)));
  EXPECT_NEAR(host_->parameterValue(id), 0.625, 1e-9);
  EXPECT_EQ(host_->currentPresetName(), "Pasted");
  EXPECT_EQ(readSoundText(host_->soundText())->name, "Pasted");
}

}  // namespace
}  // namespace Tindral::lv2
