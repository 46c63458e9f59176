// Lv2Synth: ports, the run, and the state the host keeps.
#include "lv2/lv2_synth.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include "engine/flush_denormals.h"
#include "engine/midi_message.h"
#include "lv2/lv2_uris.h"
#include "lv2/port_value.h"

namespace Tindral::lv2 {

namespace {

// A saved preset name longer than this comes from a damaged state (names are at most 40).
constexpr uint32_t kMaxPresetNameBytes = PresetNameSlot::kMaxBytes;

uint32_t bitsOf(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

Lv2Synth::Lv2Synth(double sampleRate, const LV2_URID_Map& map) : controls_(controlPorts()) {
  engine_.setSampleRate(sampleRate);
  const auto id = [&map](const char* uri) { return map.map(map.handle, uri); };
  urids_ = {id(LV2_ATOM__Sequence), id(LV2_ATOM__frameTime), id(LV2_ATOM__Int),    id(LV2_ATOM__Double),
            id(LV2_ATOM__String),   id(LV2_MIDI__MidiEvent), id(kStateVersionUri), id(kPresetNameUri),
            id(kPitchBendUri),      id(kModWheelUri),        id(kSustainPedalUri)};
  for (size_t i = 0; i < kPerformanceIds.size(); ++i)
    performance_[i].store(engine_.param(kPerformanceIds[i]), std::memory_order_relaxed);
  nameUrids_ = mapPresetNameUrids(map);
  lv2_atom_forge_init(&forge_, const_cast<LV2_URID_Map*>(&map));
}

void Lv2Synth::connect(uint32_t port, void* data) {
  switch (port) {
    case kMidiInPort:
      midiIn_ = static_cast<const LV2_Atom_Sequence*>(data);
      return;
    case kOutLeftPort:
      outLeft_ = static_cast<float*>(data);
      return;
    case kOutRightPort:
      outRight_ = static_cast<float*>(data);
      return;
    default:
      break;
  }
  if (port == notifyPort()) {
    notify_ = static_cast<LV2_Atom_Sequence*>(data);
    return;
  }
  const uint32_t k = port - kFirstControlPort;
  if (port >= kFirstControlPort && k < static_cast<uint32_t>(controls_.count))
    controlIn_[k] = static_cast<const float*>(data);
}

void Lv2Synth::activate() {}

void Lv2Synth::deactivate() {
  // Processing has stopped: performance values handed over after the last run are taken
  // now, then every voice and effect memory is cleared, as the VST 3 build does.
  pendingPerformance_.take([this](const PerformanceValues& values) { applyPerformance(values); });
  engine_.reset();
}

void Lv2Synth::applyControlPorts() {
  for (int32_t k = 0; k < controls_.count; ++k) {
    const float* port = controlIn_[static_cast<size_t>(k)];
    if (port == nullptr) continue;
    const float value = *port;
    const uint32_t bits = bitsOf(value);
    if (portsApplied_ && bits == appliedBits_[static_cast<size_t>(k)]) continue;
    appliedBits_[static_cast<size_t>(k)] = bits;
    const int32_t id = controls_.ids[static_cast<size_t>(k)];
    engine_.setParam(id, plainOfPortValue(paramSpec(id), value));
  }
  portsApplied_ = true;
}

void Lv2Synth::applyPerformance(const PerformanceValues& values) {
  for (size_t i = 0; i < kPerformanceIds.size(); ++i) engine_.setParam(kPerformanceIds[i], values[i]);
}

void Lv2Synth::publishPerformance() {
  for (size_t i = 0; i < kPerformanceIds.size(); ++i)
    performance_[i].store(engine_.param(kPerformanceIds[i]), std::memory_order_relaxed);
}

void Lv2Synth::renderRange(uint32_t from, uint32_t to) {
  if (outLeft_ != nullptr && outRight_ != nullptr) {
    // Pieces the engine's frame count holds, however long the host's block.
    constexpr uint32_t kMaxPiece = 1u << 30;
    while (from < to) {
      const uint32_t n = std::min(to - from, kMaxPiece);
      engine_.render(outLeft_ + from, outRight_ + from, static_cast<int32_t>(n));
      from += n;
    }
    return;
  }
  // An output the host left unconnected: the sound's timeline runs on all the same.
  while (from < to) {
    const uint32_t n = std::min(to - from, kScratchFrames);
    engine_.render(scratchLeft_.data(), scratchRight_.data(), static_cast<int32_t>(n));
    if (outLeft_ != nullptr) std::copy_n(scratchLeft_.data(), n, outLeft_ + from);
    if (outRight_ != nullptr) std::copy_n(scratchRight_.data(), n, outRight_ + from);
    from += n;
  }
}

void Lv2Synth::run(uint32_t frames) {
  // Flush-to-zero and denormals-are-zero stay set on the host's audio thread, as the VST 3
  // build sets them: denormal tails would cost many times the normal arithmetic.
  _mm_setcsr(_mm_getcsr() | kFlushDenormalsMask);

  // A restored state first; the ports' values and this block's events are newer.
  pendingPerformance_.take([this](const PerformanceValues& values) { applyPerformance(values); });
  applyControlPorts();

  // Render in pieces between MIDI events, so that each lands on its own frame.
  uint32_t position = 0;
  if (midiIn_ != nullptr && midiIn_->atom.type == urids_.atomSequence &&
      midiIn_->atom.size >= sizeof(LV2_Atom_Sequence_Body)) {
    // Events are dated in frames unless the host says otherwise; others play at the start.
    const bool framesTimed = midiIn_->body.unit == 0 || midiIn_->body.unit == urids_.atomFrameTime;
    const auto* end = reinterpret_cast<const uint8_t*>(&midiIn_->body) + midiIn_->atom.size;
    LV2_ATOM_SEQUENCE_FOREACH(midiIn_, event) {
      // An event that runs past the sequence's size is damaged, and so is all after it.
      const auto remaining = static_cast<size_t>(end - reinterpret_cast<const uint8_t*>(event));
      if (remaining < sizeof(LV2_Atom_Event) || event->body.size > remaining - sizeof(LV2_Atom_Event)) break;
      if (event->body.type == nameUrids_.atomObject || event->body.type == nameUrids_.atomBlank) {
        applyNameMessage(&event->body, static_cast<uint32_t>(sizeof(LV2_Atom)) + event->body.size);
        continue;
      }
      // Every message the engine acts on is three bytes long; a shorter one is damaged.
      if (event->body.type != urids_.midiEvent || event->body.size < 3) continue;
      const auto* message = reinterpret_cast<const uint8_t*>(event + 1);
      if (!isEngineMidiMessage(message[0])) continue;
      // An event dated before an earlier one, or beyond the block, is applied at the
      // nearest frame of the block that is still to come.
      if (framesTimed && event->time.frames > static_cast<int64_t>(position)) {
        const auto target = static_cast<uint32_t>(std::min<int64_t>(event->time.frames, frames));
        renderRange(position, target);
        position = target;
      }
      applyMidiMessage(engine_, message[0], message[1], message[2]);
    }
  }
  renderRange(position, frames);
  publishPerformance();
  writeNotify();
}

void Lv2Synth::applyNameMessage(const LV2_Atom* atom, uint32_t available) {
  std::string_view name;
  switch (readPresetNameMessage(atom, available, nameUrids_, name)) {
    case PresetNameMessage::Set:
      presetName_.write(name);  // an over-long name is refused and the old one kept
      return;
    case PresetNameMessage::Get:
      nameToTell_.store(true, std::memory_order_relaxed);
      return;
    case PresetNameMessage::None:
      return;
  }
}

void Lv2Synth::writeNotify() {
  if (notify_ == nullptr) return;
  // The host sets the buffer's capacity as the atom's size before each run; the sequence
  // written there is empty unless the name is to be told and fits.
  const uint32_t capacity = notify_->atom.size;
  lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(notify_), capacity);
  LV2_Atom_Forge_Frame sequence;
  if (!lv2_atom_forge_sequence_head(&forge_, &sequence, urids_.atomFrameTime)) return;
  if (nameToTell_.load(std::memory_order_relaxed)) {
    std::array<char, PresetNameSlot::kMaxBytes> text{};
    const size_t length = presetName_.readInto(text.data());
    if (capacity >= sizeof(LV2_Atom_Sequence) + presetNameEventBytes(length)) {
      lv2_atom_forge_frame_time(&forge_, 0);
      if (forgePresetNameSet(forge_, nameUrids_, std::string_view(text.data(), length)))
        nameToTell_.store(false, std::memory_order_relaxed);
    }
  }
  lv2_atom_forge_pop(&forge_, &sequence);
}

LV2_State_Status Lv2Synth::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
  const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
  const int32_t version = kStateVersion;
  LV2_State_Status status =
      store(handle, urids_.stateVersion, &version, sizeof version, urids_.atomInt, flags);
  if (status != LV2_STATE_SUCCESS) return status;
  // An atom string holds its terminating null.
  const std::string name = presetName_.read();
  status = store(handle, urids_.presetName, name.c_str(), name.size() + 1, urids_.atomString, flags);
  if (status != LV2_STATE_SUCCESS) return status;
  const LV2_URID keys[] = {urids_.pitchBend, urids_.modWheel, urids_.sustainPedal};
  for (size_t i = 0; i < kPerformanceIds.size(); ++i) {
    const double value = performance_[i].load(std::memory_order_relaxed);
    status = store(handle, keys[i], &value, sizeof value, urids_.atomDouble, flags);
    if (status != LV2_STATE_SUCCESS) return status;
  }
  return LV2_STATE_SUCCESS;
}

LV2_State_Status Lv2Synth::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
  // What a state lacks, or holds in a form not understood, keeps its current value: a
  // preset carries the name but not the performance controls.
  size_t size = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  // The version tells later formats this one apart; every version so far reads alike, and
  // a later one may only add keys, so it is not looked at here.
  const void* data = retrieve(handle, urids_.presetName, &size, &type, &flags);
  if (data != nullptr && type == urids_.atomString && size >= 1 && size <= kMaxPresetNameBytes + 1) {
    const auto* text = static_cast<const char*>(data);
    presetName_.write(std::string_view(text, strnlen(text, size)));
  }
  // The UI shows the restored name (a host's preset, a reopened session) at the next run.
  nameToTell_.store(true, std::memory_order_relaxed);

  PerformanceValues values{};
  bool any = false;
  const LV2_URID keys[] = {urids_.pitchBend, urids_.modWheel, urids_.sustainPedal};
  for (size_t i = 0; i < kPerformanceIds.size(); ++i) {
    values[i] = performance_[i].load(std::memory_order_relaxed);
    data = retrieve(handle, keys[i], &size, &type, &flags);
    if (data == nullptr || type != urids_.atomDouble || size != sizeof(double)) continue;
    double value = 0.0;
    std::memcpy(&value, data, sizeof value);
    if (std::isnan(value)) continue;
    // Kept as saved, within the row's range; the pedal is up or down.
    const ParamSpec& spec = paramSpec(kPerformanceIds[i]);
    value = std::clamp(value, spec.minValue, spec.maxValue);
    values[i] = spec.kind == ParamKind::Choice ? std::round(value) : value;
    any = true;
  }
  if (any) {
    for (size_t i = 0; i < kPerformanceIds.size(); ++i)
      performance_[i].store(values[i], std::memory_order_relaxed);
    pendingPerformance_.publish(values);
  }
  return LV2_STATE_SUCCESS;
}

}  // namespace Tindral::lv2
