// The DSP through its LV2 entry points, linked in: instantiation, the run (sample-accurate
// MIDI, port changes, no allocation, no lock), and the state it saves and restores.
#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lv2/lv2_uris.h"
#include "lv2/playing_messages.h"
#include "lv2/port_layout.h"
#include "lv2/port_value.h"
#include "lv2/preset_name_message.h"
#include "model/params.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/urid_map.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace Tindral::test {
namespace {

struct Midi {
  int64_t frame;
  uint8_t status, data1, data2;
};

// One instance with every port connected: controls at their defaults, outputs of 4096.
class Instance {
 public:
  explicit Instance(double rate = 48000.0) {
    mapFeature_ = {LV2_URID__map, urids_.mapFeature()};
    features_[0] = &mapFeature_;
    handle_ = descriptor()->instantiate(descriptor(), rate, "/nowhere/", features_);
    if (handle_ == nullptr) return;
    const lv2::ControlPorts& ports = lv2::controlPorts();
    for (int32_t k = 0; k < ports.count; ++k) {
      const ParamSpec& spec = paramSpec(ports.ids[k]);
      controls_[k] = static_cast<float>(lv2::portValueOf(spec, spec.defaultValue));
      descriptor()->connect_port(handle_, lv2::kFirstControlPort + k, &controls_[k]);
    }
    connectOutputs(left_.data(), right_.data());
    descriptor()->connect_port(handle_, lv2::kMidiInPort, atom_.data());
    descriptor()->connect_port(handle_, lv2::notifyPort(), notify_.data());
    descriptor()->activate(handle_);
  }
  ~Instance() {
    if (handle_ == nullptr) return;
    descriptor()->deactivate(handle_);
    descriptor()->cleanup(handle_);
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  static const LV2_Descriptor* descriptor() { return lv2_descriptor(0); }
  LV2_Handle handle() const { return handle_; }
  UridMap& urids() { return urids_; }

  void connectOutputs(float* left, float* right) {
    descriptor()->connect_port(handle_, lv2::kOutLeftPort, left);
    descriptor()->connect_port(handle_, lv2::kOutRightPort, right);
  }
  // The control port of a parameter id.
  float& control(int32_t id) {
    const lv2::ControlPorts& ports = lv2::controlPorts();
    for (int32_t k = 0; k < ports.count; ++k)
      if (ports.ids[k] == id) return controls_[k];
    return controls_[0];
  }

  // Writes the block's events into the atom port (outside any watch: forging is the host's
  // work), or a sequence of another type when `type` is given.
  // The MIDI events, after the editor's Set of `name` and its Get when a name is given.
  void setEvents(const std::vector<Midi>& events, LV2_URID type = 0, const char* name = nullptr) {
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, urids_.mapFeature());
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(atom_.data()),
                              atom_.size() * sizeof(uint64_t));
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_sequence_head(&forge, &frame, 0);
    if (name != nullptr) {
      const lv2::PresetNameUrids names = lv2::mapPresetNameUrids(*urids_.mapFeature());
      lv2_atom_forge_frame_time(&forge, 0);
      lv2::forgePresetNameSet(forge, names, name);
      lv2_atom_forge_frame_time(&forge, 0);
      lv2::forgePresetNameGet(forge, names);
    }
    for (const Midi& m : events) {
      const uint8_t bytes[3] = {m.status, m.data1, m.data2};
      lv2_atom_forge_frame_time(&forge, m.frame);
      lv2_atom_forge_atom(&forge, 3, type != 0 ? type : urids_.map(LV2_MIDI__MidiEvent));
      lv2_atom_forge_write(&forge, bytes, 3);
    }
    lv2_atom_forge_pop(&forge, &frame);
  }
  // The sequence's size cut by `bytes`, as a damaged one may say.
  void shortenSequence(uint32_t bytes) { reinterpret_cast<LV2_Atom*>(atom_.data())->size -= bytes; }
  // The notify port's capacity is set before each run, as a host does: the whole buffer,
  // or `notifyRoom` bytes when that is set.
  void run(uint32_t frames) {
    auto* notify = reinterpret_cast<LV2_Atom_Sequence*>(notify_.data());
    notify->atom.type = 0;
    notify->atom.size = notifyRoom != 0
                            ? notifyRoom
                            : static_cast<uint32_t>(notify_.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
    descriptor()->run(handle_, frames);
  }
  uint32_t notifyRoom = 0;
  // What the last run told on the notify port: each name, and [setting] for each playing
  // setting. A sequence that is not one, or an event past the room, fails the test.
  std::vector<std::string> told() {
    const lv2::PresetNameUrids names = lv2::mapPresetNameUrids(*urids_.mapFeature());
    const lv2::PlayingUrids playing(*urids_.mapFeature());
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(notify_.data());
    std::vector<std::string> said;
    EXPECT_EQ(sequence->atom.type, urids_.map(LV2_ATOM__Sequence));
    const uint32_t room = notifyRoom != 0 ? notifyRoom : static_cast<uint32_t>(notify_.size() * 8 - 8);
    EXPECT_LE(sequence->atom.size, room);
    if (sequence->atom.type != urids_.map(LV2_ATOM__Sequence) || sequence->atom.size > room) return said;
    const auto* end = reinterpret_cast<const uint8_t*>(&sequence->body) + sequence->atom.size;
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
      const auto* body = reinterpret_cast<const uint8_t*>(&event->body);
      EXPECT_LE(body + sizeof(LV2_Atom) + event->body.size, end);
      std::string_view name;
      if (lv2::readPresetNameMessage(&event->body, sizeof(LV2_Atom) + event->body.size, names, name) ==
          lv2::PresetNameMessage::Set) {
        said.emplace_back(name);
        continue;
      }
      const lv2::PlayingMessage::Kind kind = lv2::readPlayingMessage(playing, &event->body).kind;
      said.emplace_back(kind == lv2::PlayingMessage::Kind::kMpe                ? "[mpe]"
                        : kind == lv2::PlayingMessage::Kind::kPerNoteBendRange ? "[range]"
                        : kind == lv2::PlayingMessage::Kind::kTuningName       ? "[tuning]"
                                                                               : "[damaged]");
    }
    return said;
  }
  // A second of silence: a new engine's master gain fades in over it.
  void settle() {
    setEvents({});
    for (int i = 0; i < 12; ++i) run(4000);
  }
  // One block with events, its samples copied out.
  std::vector<float> block(uint32_t frames, const std::vector<Midi>& events = {}) {
    setEvents(events);
    run(frames);
    return std::vector<float>(left_.begin(), left_.begin() + frames);
  }

  const LV2_State_Interface* state() const {
    return static_cast<const LV2_State_Interface*>(descriptor()->extension_data(LV2_STATE__interface));
  }

 private:
  UridMap urids_;
  LV2_Feature mapFeature_{};
  const LV2_Feature* features_[2] = {&mapFeature_, nullptr};
  LV2_Handle handle_ = nullptr;
  std::array<float, kParamCount> controls_{};
  std::vector<float> left_ = std::vector<float>(4096), right_ = std::vector<float>(4096);
  std::vector<uint64_t> atom_ = std::vector<uint64_t>(8192);
  std::vector<uint64_t> notify_ = std::vector<uint64_t>(1024);
};

// A host's state store: key to (type, bytes).
struct StateStore {
  std::map<LV2_URID, std::pair<LV2_URID, std::string>> values;

  static LV2_State_Status store(LV2_State_Handle h, uint32_t key, const void* value, size_t size,
                                uint32_t type, uint32_t /*flags*/) {
    static_cast<StateStore*>(h)->values[key] = {type, std::string(static_cast<const char*>(value), size)};
    return LV2_STATE_SUCCESS;
  }
  static const void* retrieve(LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
                              uint32_t* flags) {
    auto& values = static_cast<StateStore*>(h)->values;
    const auto it = values.find(key);
    if (it == values.end()) return nullptr;
    *size = it->second.second.size();
    *type = it->second.first;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return it->second.second.data();
  }
  template <typename T>
  void put(UridMap& urids, const char* key, const char* type, const T& value) {
    values[urids.map(key)] = {urids.map(type),
                              std::string(reinterpret_cast<const char*>(&value), sizeof value)};
  }
};

TEST(Lv2Synth, DescriptorNeedsTheUridMapAndHoldsOnePlugin) {
  const LV2_Descriptor* d = lv2_descriptor(0);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->URI, lv2::kPluginUri);
  EXPECT_EQ(lv2_descriptor(1), nullptr);
  const LV2_Feature* none[] = {nullptr};
  EXPECT_EQ(d->instantiate(d, 48000.0, "/nowhere/", none), nullptr);
  EXPECT_EQ(d->instantiate(d, 48000.0, "/nowhere/", nullptr), nullptr);
  EXPECT_NE(d->extension_data(LV2_STATE__interface), nullptr);
  EXPECT_EQ(d->extension_data("urn:nothing"), nullptr);
}

TEST(Lv2Synth, NoteStartsExactlyAtItsFrame) {
  for (const auto& [block, frame] : {std::pair{256, 100}, {64, 63}, {7, 3}, {512, 0}}) {
    SCOPED_TRACE(::testing::Message() << block << "/" << frame);
    Instance late, early;
    late.settle();
    early.settle();
    const auto l = late.block(block, {{frame, 0x90, 60, 127}});
    const auto e = early.block(block, {{0, 0x90, 60, 127}});
    for (int i = 0; i < frame; ++i) ASSERT_EQ(l[i], 0.0f) << i;
    for (int i = frame; i < block; ++i) ASSERT_EQ(l[i], e[i - frame]) << i;
  }
}

TEST(Lv2Synth, EventsOutOfOrderOrBeyondTheBlockStillPlay) {
  Instance a, b;
  // Beyond the block: applied at its end, so the next block sounds as one begun with it.
  a.block(64, {{500, 0x90, 60, 127}});
  b.block(64);
  const auto fromLate = a.block(64);
  const auto fromNext = b.block(64, {{0, 0x90, 60, 127}});
  EXPECT_EQ(fromLate, fromNext);
  // Dated before an earlier event: applied where the block has got to; other event types
  // and system messages change nothing.
  Instance c, d;
  c.setEvents({{10, 0x90, 64, 100}}, c.urids().map("urn:not-midi"));
  c.run(64);
  const auto unsorted = c.block(64, {{30, 0x90, 62, 100}, {5, 0x90, 65, 100}, {40, 0xF8, 0, 0}});
  d.block(64);
  const auto sorted = d.block(64, {{30, 0x90, 62, 100}, {30, 0x90, 65, 100}});
  EXPECT_EQ(unsorted, sorted);
}

TEST(Lv2Synth, EventRunningPastTheSequencesEndIsIgnored) {
  // A note whose message the sequence's size cuts off, in front of bytes that still hold it.
  Instance cut, silent;
  // The event's 5 bytes of padding and then: the message's last byte, all of it, part of
  // the event's header.
  for (const uint32_t shortBy : {6u, 8u, 12u}) {
    cut.setEvents({{0, 0x90, 60, 127}});
    cut.shortenSequence(shortBy);
    cut.run(64);
  }
  EXPECT_EQ(cut.block(256), silent.block(256));
}

// The notify port carries the name and the playing settings in one sequence per run. However
// little room the host gives, the sequence stays whole: a message that does not fit waits
// for a later run, none is told twice, and with room for one event at a time all arrive.
TEST(Lv2Synth, NotifySequenceStaysWholeAndTellsEachMessageOnceWhateverItsRoom) {
  using Said = std::vector<std::string>;
  const Said everything = {"Bell Keys", "[mpe]", "[range]", "[tuning]"};
  // Room: none past the sequence's head; a setting without a text, not the sound's or the
  // tuning's name; any one event; all at once.
  const struct {
    uint32_t room;
    Said expected;
  } cases[] = {{16, {}}, {112, {"[mpe]", "[range]"}}, {160, everything}, {0, everything}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    Instance synth;
    synth.notifyRoom = c.room;
    synth.setEvents({}, 0, "Bell Keys");  // the editor naming the sound, then its Get
    synth.run(64);
    Said all = synth.told();
    if (c.room == 0) {
      EXPECT_EQ(all, everything);  // room enough: all in the first run
    }
    synth.setEvents({});
    for (int i = 0; i < 6; ++i) {
      synth.run(64);
      const Said more = synth.told();
      all.insert(all.end(), more.begin(), more.end());
    }
    EXPECT_EQ(all, c.expected);
  }
}

TEST(Lv2Synth, UnconnectedOutputsKeepTheSoundsTimeline) {
  Instance a, b;
  a.connectOutputs(nullptr, nullptr);
  a.setEvents({{0, 0x90, 60, 127}});
  a.run(1000);  // longer than the scratch memory
  std::vector<float> l(4096), r(4096);
  a.connectOutputs(l.data(), r.data());
  a.setEvents({});
  a.run(128);
  b.block(1000, {{0, 0x90, 60, 127}});
  const auto expected = b.block(128);
  EXPECT_EQ(std::vector<float>(l.begin(), l.begin() + 128), expected);
}

TEST(Lv2Synth, RunAllocatesNothingAndTakesNoLock) {
  Instance synth;
  ASSERT_NE(synth.handle(), nullptr);
  std::vector<Midi> events;
  for (uint8_t k = 0; k < 20; ++k) events.push_back({k * 10, 0x90, static_cast<uint8_t>(40 + k), 110});
  events.push_back({300, 0x80, 41, 0});
  events.push_back({310, 0xB0, 1, 64});
  events.push_back({320, 0xB0, 64, 127});
  events.push_back({330, 0xE0, 0, 0x60});
  events.push_back({340, 0xB0, 123, 0});
  // MPE: the zone's message, a member's bend range, its note, bend, pressure, slide and end.
  for (const Midi& m : std::vector<Midi>{{350, 0xB0, 101, 0},
                                         {350, 0xB0, 100, 6},
                                         {350, 0xB0, 6, 15},
                                         {360, 0xB1, 101, 0},
                                         {360, 0xB1, 100, 0},
                                         {360, 0xB1, 6, 24},
                                         {370, 0x91, 60, 100},
                                         {380, 0xE1, 0, 80},
                                         {390, 0xD1, 90, 0},
                                         {400, 0xB1, 74, 100},
                                         {410, 0x81, 60, 0}})
    events.push_back(m);
  // A restored state waits in the hand-over slots for the first counted run: the
  // performance controls, MPE and a tuning (whose table restore builds).
  StateStore state;
  state.put(synth.urids(), lv2::kModWheelUri, LV2_ATOM__Double, 0.5);
  state.put(synth.urids(), lv2::kMpeUri, LV2_ATOM__Bool, int32_t{1});
  const std::string scale = "fifths\n2\n701.955\n2/1\n";
  state.values[synth.urids().map(lv2::kTuningScaleUri)] = {synth.urids().map(LV2_ATOM__String),
                                                           std::string(scale.c_str(), scale.size() + 1)};
  ASSERT_EQ(synth.state()->restore(synth.handle(), StateStore::retrieve, &state, 0, nullptr),
            LV2_STATE_SUCCESS);
  // The editor naming the sound and asking for the name: the run keeps and tells it.
  synth.setEvents(events, 0, "Bell Keys");

  int64_t probeAllocations = 0;
  {
    AllocationWatch watch;
    std::string probe(100, 'x');
    probeAllocations = watch.allocations();
  }
  ASSERT_EQ(probeAllocations, 1);

  int64_t allocations = 0, frees = 0, locks = 0;
  {
    AllocationWatch watch;
    for (uint32_t frames : {512u, 1u, 7u, 64u, 4096u, 0u}) {
      synth.control(ParamId::FilterCutoff) += 100.0f;  // a port change every run
      synth.control(ParamId::OscALevel) = frames % 2 ? 30.0f : 70.0f;
      synth.run(frames);
    }
    allocations = watch.allocations();
    frees = watch.frees();
    locks = watch.locks();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(frees, 0);
  EXPECT_EQ(locks, 0);
  StateStore saved;
  synth.state()->save(synth.handle(), StateStore::store, &saved, 0, nullptr);
  EXPECT_EQ(saved.values.at(synth.urids().map(lv2::kPresetNameUri)).second, std::string("Bell Keys\0", 10));
}

TEST(Lv2Synth, StateKeepsTheNameAndThePerformanceControls) {
  Instance original;
  original.block(64, {{0, 0xB0, 1, 100}, {0, 0xE0, 0, 0x30}, {0, 0xB0, 64, 127}});
  StateStore saved;
  ASSERT_EQ(original.state()->save(original.handle(), StateStore::store, &saved, 0, nullptr),
            LV2_STATE_SUCCESS);
  UridMap& urids = original.urids();
  const auto& version = saved.values.at(urids.map(lv2::kStateVersionUri));
  EXPECT_EQ(version.first, urids.map(LV2_ATOM__Int));
  EXPECT_EQ(version.second, std::string("\1\0\0\0", 4));
  EXPECT_EQ(saved.values.at(urids.map(lv2::kPresetNameUri)).second, std::string("Init\0", 5));

  // Into an instance with its own URIDs, as another session of the host would.
  Instance restored;
  StateStore moved;
  for (const auto& [key, value] : saved.values)
    moved.values[restored.urids().map(urids.unmap(key))] = {restored.urids().map(urids.unmap(value.first)),
                                                            value.second};
  moved.values[restored.urids().map(lv2::kPresetNameUri)].second = std::string("Glass Pad\0", 10);
  ASSERT_EQ(restored.state()->restore(restored.handle(), StateStore::retrieve, &moved, 0, nullptr),
            LV2_STATE_SUCCESS);
  Instance reference;
  reference.block(64, {{0, 0xB0, 1, 100}, {0, 0xE0, 0, 0x30}, {0, 0xB0, 64, 127}});
  restored.block(64);
  // The pedal is down in both: the released note rings on alike.
  const std::vector<Midi> notes = {{3, 0x90, 60, 100}, {40, 0x80, 60, 0}};
  EXPECT_EQ(restored.block(256, notes), reference.block(256, notes));

  StateStore again;
  restored.state()->save(restored.handle(), StateStore::store, &again, 0, nullptr);
  EXPECT_EQ(again.values.at(restored.urids().map(lv2::kPresetNameUri)).second,
            std::string("Glass Pad\0", 10));
  for (const char* key : {lv2::kPitchBendUri, lv2::kModWheelUri, lv2::kSustainPedalUri})
    EXPECT_EQ(again.values.at(restored.urids().map(key)), moved.values.at(restored.urids().map(key))) << key;
}

TEST(Lv2Synth, DamagedStateChangesOnlyWhatItHoldsUsably) {
  Instance synth;
  UridMap& urids = synth.urids();
  StateStore damaged;
  damaged.values[urids.map(lv2::kPresetNameUri)] = {urids.map(LV2_ATOM__Int), "Bass"};  // wrong type
  damaged.put(urids, lv2::kModWheelUri, LV2_ATOM__Double, std::numeric_limits<double>::quiet_NaN());
  damaged.put(urids, lv2::kPitchBendUri, LV2_ATOM__Double, 7.0);     // beyond the range
  damaged.put(urids, lv2::kSustainPedalUri, LV2_ATOM__Double, 0.7);  // down
  ASSERT_EQ(synth.state()->restore(synth.handle(), StateStore::retrieve, &damaged, 0, nullptr),
            LV2_STATE_SUCCESS);
  StateStore tooLong;
  tooLong.values[urids.map(lv2::kPresetNameUri)] = {urids.map(LV2_ATOM__String),
                                                    std::string(300, 'x') + '\0'};
  synth.state()->restore(synth.handle(), StateStore::retrieve, &tooLong, 0, nullptr);
  synth.run(16);

  StateStore saved;
  synth.state()->save(synth.handle(), StateStore::store, &saved, 0, nullptr);
  const auto number = [&](const char* key) {
    double v = -99.0;
    std::memcpy(&v, saved.values.at(urids.map(key)).second.data(), sizeof v);
    return v;
  };
  EXPECT_EQ(saved.values.at(urids.map(lv2::kPresetNameUri)).second, std::string("Init\0", 5));
  EXPECT_EQ(number(lv2::kModWheelUri), 0.0);
  EXPECT_EQ(number(lv2::kPitchBendUri), 1.0);
  EXPECT_EQ(number(lv2::kSustainPedalUri), 1.0);
}

}  // namespace
}  // namespace Tindral::test
