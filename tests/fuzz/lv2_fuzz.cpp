// Fuzz target: Tindral.lv2's DSP through its descriptor, as a host drives it, given a
// state to restore with arbitrary values, types and sizes for its keys, arbitrary control
// port values, and an arbitrary atom sequence in the MIDI input for each run. The input:
//   byte 0      the sample rate (one of five), bit 7: the outputs share one buffer
//   bytes 1-2   the block's frame count (0 to 2047)
//   byte 3      bit 0/1: left/right output connected, bit 2: the input's atom type is not
//               a sequence, bit 3: restore, bit 4: run twice, bit 5: the sequence's unit
//               is beats, bit 6: the notify port connected, bit 7: with a small buffer
//   then, when restoring, for each state key: a type (0 absent, 1 string, 2 double,
//   3 int, else that URID), a size and that many bytes
//   then a count of control port values, each a port (byte) and a float (4 bytes)
//   the rest: the sequence's body (unit, pad, events), exactly as long as the input
// Besides the sanitizers: the output stays finite, the restored name stays a bounded text
// without a null, the performance controls saved stay within their rows' ranges, and the
// notify port's sequence stays within its buffer, each event inside it.
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lv2/lv2_uris.h"
#include "lv2/port_layout.h"
#include "lv2/port_value.h"
#include "model/params.h"
#include "tests/support/urid_map.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace {

using namespace Tindral;

// Reads the input front to back; past its end every read is zero.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  std::string bytes(size_t n) {
    const size_t take = std::min(n, size - std::min(at, size));
    std::string out(reinterpret_cast<const char*>(data + at), take);
    at += take;
    return out;
  }
};

// The host's side of restore: key to (type, bytes).
struct State {
  std::map<LV2_URID, std::pair<LV2_URID, std::string>> values;
  static const void* retrieve(LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
                              uint32_t* flags) {
    const auto& values = static_cast<State*>(h)->values;
    const auto it = values.find(key);
    if (it == values.end()) return nullptr;
    *size = it->second.second.size();
    *type = it->second.first;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return it->second.second.data();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr double kRates[] = {8000.0, 44100.0, 48000.0, 96000.0, 384000.0};
  Reader in{data, size};
  const uint8_t rateByte = in.byte();
  const double rate = kRates[(rateByte & 0x7F) % 5];
  const bool sharedOutput = (rateByte & 0x80) != 0;
  const uint32_t frames = (in.byte() | uint32_t{in.byte()} << 8) & 2047;
  const uint8_t flags = in.byte();

  test::UridMap urids;
  LV2_Feature mapFeature{LV2_URID__map, urids.mapFeature()};
  const LV2_Feature* features[] = {&mapFeature, nullptr};
  const LV2_Descriptor* descriptor = lv2_descriptor(0);
  LV2_Handle handle = descriptor->instantiate(descriptor, rate, "/nowhere/", features);
  if (handle == nullptr) std::abort();

  // Controls at their defaults, then the input's values.
  const lv2::ControlPorts& ports = lv2::controlPorts();
  std::array<float, kParamCount> controls{};
  for (int32_t k = 0; k < ports.count; ++k) {
    const ParamSpec& spec = paramSpec(ports.ids[static_cast<size_t>(k)]);
    controls[static_cast<size_t>(k)] = static_cast<float>(lv2::portValueOf(spec, spec.defaultValue));
    descriptor->connect_port(handle, lv2::kFirstControlPort + static_cast<uint32_t>(k),
                             &controls[static_cast<size_t>(k)]);
  }
  std::vector<float> left(frames + 1), right(frames + 1);
  if (flags & 1) descriptor->connect_port(handle, lv2::kOutLeftPort, left.data());
  if (flags & 2)
    descriptor->connect_port(handle, lv2::kOutRightPort, sharedOutput ? left.data() : right.data());
  // The notify port's buffer, its capacity set before each run as a host does; a small one
  // holds the sequence's head and not every message.
  std::vector<uint64_t> notify((flags & 128) ? 16 : 1024);
  const auto notifyCapacity = static_cast<uint32_t>(notify.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
  if (flags & 64) descriptor->connect_port(handle, lv2::notifyPort(), notify.data());
  descriptor->activate(handle);

  if (flags & 8) {
    State state;
    const LV2_URID keys[] = {urids.map(lv2::kStateVersionUri), urids.map(lv2::kPresetNameUri),
                             urids.map(lv2::kPitchBendUri), urids.map(lv2::kModWheelUri),
                             urids.map(lv2::kSustainPedalUri)};
    const LV2_URID types[] = {0, urids.map(LV2_ATOM__String), urids.map(LV2_ATOM__Double),
                              urids.map(LV2_ATOM__Int)};
    for (const LV2_URID key : keys) {
      const uint8_t type = in.byte();
      const size_t length = in.byte();
      std::string bytes = in.bytes(length);
      if (type != 0) state.values[key] = {type < 4 ? types[type] : type, std::move(bytes)};
    }
    const auto* interface =
        static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE__interface));
    if (interface->restore(handle, State::retrieve, &state, 0, nullptr) != LV2_STATE_SUCCESS) std::abort();
    // Saved again: the name a bounded text with its one null at its end, the performance
    // controls within their rows' ranges.
    struct Saved {
      LV2_URID presetName, atomString, atomDouble;
      std::map<LV2_URID, int32_t> performance;
      bool ok = true;
    } saved{keys[1],
            types[1],
            types[2],
            {{keys[2], ParamId::PitchBend}, {keys[3], ParamId::ModWheel}, {keys[4], ParamId::SustainPedal}}};
    const auto store = [](LV2_State_Handle h, uint32_t key, const void* value, size_t length, uint32_t type,
                          uint32_t) {
      auto* s = static_cast<Saved*>(h);
      if (key == s->presetName)
        s->ok = s->ok && type == s->atomString && length >= 1 && length <= 201 &&
                std::memchr(value, 0, length) == static_cast<const char*>(value) + length - 1;
      if (const auto it = s->performance.find(key); it != s->performance.end()) {
        double v = 0.0;
        if (type != s->atomDouble || length != sizeof v) {
          s->ok = false;
        } else {
          std::memcpy(&v, value, sizeof v);
          const ParamSpec& spec = paramSpec(it->second);
          s->ok = s->ok && v >= spec.minValue && v <= spec.maxValue;
        }
      }
      return LV2_STATE_SUCCESS;
    };
    if (interface->save(handle, store, &saved, 0, nullptr) != LV2_STATE_SUCCESS || !saved.ok) std::abort();
  }

  const size_t portValues = in.byte() % 8;
  for (size_t i = 0; i < portValues; ++i) {
    const size_t k = in.byte() % static_cast<size_t>(ports.count);
    const std::string bits = in.bytes(4);
    float value = 0.0f;
    std::memcpy(&value, bits.data(), bits.size());
    controls[k] = value;
  }

  // The sequence in a buffer exactly its size (or its header's, when shorter), so that a
  // read past its end is seen.
  const std::string body = in.bytes(size);
  std::vector<uint8_t> sequence(sizeof(LV2_Atom) + std::max(body.size(), sizeof(LV2_Atom_Sequence_Body)));
  auto* atom = reinterpret_cast<LV2_Atom*>(sequence.data());
  atom->size = static_cast<uint32_t>(body.size());
  atom->type = (flags & 4) ? urids.map(LV2_ATOM__Chunk) : urids.map(LV2_ATOM__Sequence);
  std::memcpy(sequence.data() + sizeof(LV2_Atom), body.data(), body.size());
  if ((flags & 32) && body.size() >= 4) {
    const LV2_URID beats = urids.map(LV2_ATOM__beatTime);
    std::memcpy(sequence.data() + sizeof(LV2_Atom), &beats, sizeof beats);
  }
  descriptor->connect_port(handle, lv2::kMidiInPort, sequence.data());
  // Every URID the DSP might map is mapped by now, so the events' body types that name the
  // MIDI event URID can be found by the fuzzer among small numbers.
  (void)urids.map(LV2_MIDI__MidiEvent);

  const int runs = (flags & 16) ? 2 : 1;
  const LV2_URID sequenceType = urids.map(LV2_ATOM__Sequence);
  for (int r = 0; r < runs; ++r) {
    auto* told = reinterpret_cast<LV2_Atom_Sequence*>(notify.data());
    told->atom = {notifyCapacity, 0};
    descriptor->run(handle, frames);
    if (flags & 64) {
      if (told->atom.type != sequenceType || told->atom.size > notifyCapacity) std::abort();
      const auto* end = reinterpret_cast<const uint8_t*>(&told->body) + told->atom.size;
      LV2_ATOM_SEQUENCE_FOREACH(told, event) {
        if (reinterpret_cast<const uint8_t*>(&event->body + 1) + event->body.size > end) std::abort();
      }
    }
    for (uint32_t i = 0; i < frames; ++i)
      if (((flags & 1) && !std::isfinite(left[i])) || ((flags & 2) && !std::isfinite(right[i]))) std::abort();
  }
  descriptor->deactivate(handle);
  descriptor->cleanup(handle);
  return 0;
}
