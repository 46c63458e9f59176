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
#include "presets/tuning_library.h"

namespace Tindral::lv2 {

namespace {

// A saved preset name longer than this comes from a damaged state (names are at most 40).
constexpr uint32_t kMaxPresetNameBytes = PresetNameSlot::kMaxBytes;
constexpr int32_t kSlideController = 74;
constexpr double kMaxPerNoteBendRange = 96.0;

// The name cut to fit the array (at a character's start), null-terminated.
void copyName(const std::string& name, std::array<char, 256>& out) {
  size_t n = std::min(name.size(), out.size() - 1);
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out.data(), name.data(), n);
  out[n] = '\0';
}

// A string value the state holds, or nothing when absent or damaged.
bool retrieveText(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, LV2_URID key,
                  LV2_URID stringType, size_t limit, std::string& out) {
  size_t size = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  const void* data = retrieve(handle, key, &size, &type, &flags);
  if (data == nullptr || type != stringType || size < 1 || size > limit + 1) return false;
  const auto* text = static_cast<const char*>(data);
  out.assign(text, strnlen(text, size));
  return true;
}

uint32_t bitsOf(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

Lv2Synth::Lv2Synth(double sampleRate, const LV2_URID_Map& map, const LV2_Worker_Schedule* schedule)
    : controls_(controlPorts()), playingUrids_(map), schedule_(schedule) {
  lv2_atom_forge_init(&forge_, const_cast<LV2_URID_Map*>(&map));
  copyName(kStandardTuningName, tuningName_);
  engine_.setSampleRate(sampleRate);
  const auto id = [&map](const char* uri) { return map.map(map.handle, uri); };
  urids_ = {id(LV2_ATOM__Sequence), id(LV2_ATOM__frameTime),  id(LV2_ATOM__Int),    id(LV2_ATOM__Double),
            id(LV2_ATOM__String),   id(LV2_MIDI__MidiEvent),  id(kStateVersionUri), id(kPresetNameUri),
            id(kPitchBendUri),      id(kModWheelUri),         id(kSustainPedalUri), id(LV2_ATOM__Bool),
            id(kTuningScaleUri),    id(kTuningKeyboardMapUri)};
  for (size_t i = 0; i < kPerformanceIds.size(); ++i)
    performance_[i].store(engine_.param(kPerformanceIds[i]), std::memory_order_relaxed);
  nameUrids_ = mapPresetNameUrids(map);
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
  pendingMpe_.take([this](const MpeValues& values) {
    setMpe(values.on, 15);
    setPerNoteBendRange(values.range);
  });
  pendingTuning_.take([this](const TuningHandOver& tuning) {
    engine_.setTuning(tuning.table);
    tuningName_ = tuning.name;
    tellTuning_ = true;
  });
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
      if (event->body.type != urids_.midiEvent) {
        applyPatchMessage(&event->body, static_cast<uint32_t>(sizeof(LV2_Atom)) + event->body.size);
        continue;
      }
      // An event dated before an earlier one, or beyond the block, is applied at the
      // nearest frame of the block that is still to come.
      if (framesTimed && event->time.frames > static_cast<int64_t>(position)) {
        const auto target = static_cast<uint32_t>(std::min<int64_t>(event->time.frames, frames));
        renderRange(position, target);
        position = target;
      }
      applyMidi(reinterpret_cast<const uint8_t*>(event + 1), event->body.size);
    }
  }
  renderRange(position, frames);
  publishPerformance();
  writeNotify();
}

void Lv2Synth::applyMidi(const uint8_t* message, uint32_t size) {
  // Channel pressure is two bytes long, every other message the engine acts on three; a
  // shorter one is damaged.
  if (size < 2) return;
  const auto kind = static_cast<uint8_t>(message[0] & 0xF0);
  if (kind != 0xD0 && (size < 3 || !isEngineMidiMessage(message[0]))) return;
  const int32_t channel = message[0] & 0x0F;
  const uint8_t d1 = message[1] & 0x7F;
  const uint8_t d2 = size >= 3 ? message[2] & 0x7F : 0;
  const bool member = mpeOn_ && channel >= 1 && channel <= members_;
  constexpr float kVelocityScale = 0.007874016f;             // 1/127 as a float
  constexpr double kControllerScale = 0.007874015748031496;  // 1/127
  switch (kind) {
    case 0x90:
    case 0x80:
      if (!member) break;
      if (kind == 0x90 && d2 > 0)
        engine_.noteOn(d1, static_cast<float>(d2) * kVelocityScale, -1, channel);
      else
        engine_.noteOff(d1, -1, channel);  // the same note on another member plays on
      return;
    case 0xB0:
      if (const std::optional<RpnParser::Message> rpn = rpn_.controlChange(channel, d1, d2)) {
        if (rpn->parameter == RpnParser::kMpeConfiguration && channel == 0) {
          setMpe(rpn->value > 0, std::min(rpn->value, 15));
        } else if (rpn->parameter == RpnParser::kPitchBendSensitivity && member) {
          setPerNoteBendRange(rpn->value);
        }
        return;
      }
      if (member && d1 == kSlideController) {
        engine_.setChannelSlide(channel, std::clamp((d2 - 64) / 63.0, -1.0, 1.0));
        return;
      }
      break;
    case 0xD0:
      if (member) engine_.setChannelPressure(channel, d1 * kControllerScale);
      return;
    case 0xE0:
      if (!member) break;
      engine_.setChannelBend(channel,
                             std::clamp(static_cast<double>((d2 << 7) | d1) / 8192.0 - 1.0, -1.0, 1.0));
      return;
    default:
      break;
  }
  applyMidiMessage(engine_, message[0], d1, d2);
}

void Lv2Synth::applyPatchMessage(const LV2_Atom* atom, uint32_t available) {
  if (atom->type != nameUrids_.atomObject && atom->type != nameUrids_.atomBlank) return;
  std::string_view name;
  switch (readPresetNameMessage(atom, available, nameUrids_, name)) {
    case PresetNameMessage::Set:
      presetName_.write(name);  // an over-long name is refused and the old one kept
      return;
    case PresetNameMessage::Get:
      tellEverything();
      return;
    case PresetNameMessage::None:
      break;
  }
  applyPlayingMessage(atom);
}

void Lv2Synth::tellEverything() {
  nameToTell_.store(true, std::memory_order_relaxed);
  tellMpe_ = tellRange_ = tellTuning_ = true;
}

void Lv2Synth::applyPlayingMessage(const LV2_Atom* atom) {
  const PlayingMessage message = readPlayingMessage(playingUrids_, atom);
  switch (message.kind) {
    case PlayingMessage::Kind::kGet:
      tellEverything();  // a Get of one setting is answered with all
      break;
    case PlayingMessage::Kind::kMpe:
      setMpe(message.on, 15);
      break;
    case PlayingMessage::Kind::kPerNoteBendRange:
      setPerNoteBendRange(message.range);
      break;
    case PlayingMessage::Kind::kTuningFile:
      // The worker copies the path, terminating null included.
      if (schedule_ != nullptr)
        schedule_->schedule_work(schedule_->handle, message.textSize + 1, message.text);
      break;
    case PlayingMessage::Kind::kTuningName:
    case PlayingMessage::Kind::kNone:
      break;
  }
}

void Lv2Synth::setMpe(bool on, int32_t members) {
  if (on) members_ = members;
  if (on != mpeOn_) engine_.resetChannels();  // the member channels start afresh
  mpeOn_ = on;
  mpeOnShared_.store(on, std::memory_order_relaxed);
}

void Lv2Synth::setPerNoteBendRange(double range) {
  range_ = std::clamp(range, 0.0, kMaxPerNoteBendRange);
  engine_.setPerNoteBendRange(range_);
  rangeShared_.store(range_, std::memory_order_relaxed);
}

void Lv2Synth::writeNotify() {
  if (notify_ == nullptr) return;
  // The host sets the buffer's capacity as the atom's size before each run; the sequence
  // always goes back whole, empty when there is nothing to tell.
  const uint32_t capacity = notify_->atom.size;
  lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(notify_), capacity);
  LV2_Atom_Forge_Frame sequence;
  if (capacity < sizeof(LV2_Atom_Sequence) ||
      !lv2_atom_forge_sequence_head(&forge_, &sequence, urids_.atomFrameTime))
    return;
  // Each message goes behind its time stamp only when the whole event fits: the forge
  // leaves a half-written object in the sequence otherwise. What does not fit is told by a
  // later run.
  const auto stamp = [this](uint32_t eventBytes) {
    if (forge_.size - forge_.offset < eventBytes) return false;
    lv2_atom_forge_frame_time(&forge_, 0);
    return true;
  };
  if (nameToTell_.load(std::memory_order_relaxed)) {
    std::array<char, PresetNameSlot::kMaxBytes> text{};
    const size_t length = presetName_.readInto(text.data());
    if (stamp(presetNameEventBytes(length)) &&
        forgePresetNameSet(forge_, nameUrids_, std::string_view(text.data(), length)))
      nameToTell_.store(false, std::memory_order_relaxed);
  }
  // A playing setting's event: time stamp, object head and property, then its value.
  constexpr uint32_t kPlayingEventBytes = sizeof(int64_t) + 64 + 16;
  // A setting is told when asked for or when it changed since it was last told; each
  // stays owed until it fits.
  if ((tellMpe_ || mpeOn_ != sentOn_) && stamp(kPlayingEventBytes) &&
      forgeMpe(forge_, playingUrids_, mpeOn_)) {
    sentOn_ = mpeOn_;
    tellMpe_ = false;
  }
  if ((tellRange_ || range_ != sentRange_) && stamp(kPlayingEventBytes) &&
      forgePerNoteBendRange(forge_, playingUrids_, range_)) {
    sentRange_ = range_;
    tellRange_ = false;
  }
  const auto nameSize = static_cast<uint32_t>(strnlen(tuningName_.data(), tuningName_.size()));
  if (tellTuning_ && stamp(kPlayingEventBytes + nameSize) &&
      forgeText(forge_, playingUrids_, playingUrids_.tuningName, tuningName_.data(), nameSize))
    tellTuning_ = false;
  lv2_atom_forge_pop(&forge_, &sequence);
}

LV2_Worker_Status Lv2Synth::work(uint32_t size, const void* data) {
  const auto* text = static_cast<const char*>(data);
  if (text == nullptr || size < 1 || text[size - 1] != '\0') return LV2_WORKER_ERR_UNKNOWN;
  TuningSource source;
  const std::string path(text);
  if (!path.empty()) {
    const TuningFile file{std::filesystem::path(path).stem().string(), path};
    std::string message;
    if (!readTuningFile(file, source, message)) return LV2_WORKER_ERR_UNKNOWN;
  }
  TuningTable table;
  std::string error;
  if (!buildTuning(source, table, error)) return LV2_WORKER_ERR_UNKNOWN;
  std::lock_guard<std::mutex> lock(tuningLock_);
  offerTuning(source, table);
  return LV2_WORKER_SUCCESS;
}

void Lv2Synth::offerTuning(const TuningSource& source, const TuningTable& table) {
  tuning_ = source;
  TuningHandOver handOver;
  handOver.table = table;
  copyName(source.shownName(), handOver.name);
  pendingTuning_.publish(handOver);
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
  // The playing settings belong to the instance: a session keeps them, presets do not.
  const int32_t on = mpeOn() ? 1 : 0;
  status = store(handle, playingUrids_.mpe, &on, sizeof on, urids_.atomBool, flags);
  if (status != LV2_STATE_SUCCESS) return status;
  const double range = perNoteBendRange();
  status = store(handle, playingUrids_.perNoteBendRange, &range, sizeof range, urids_.atomDouble, flags);
  if (status != LV2_STATE_SUCCESS) return status;
  std::lock_guard<std::mutex> lock(tuningLock_);
  const std::pair<LV2_URID, const std::string*> texts[] = {{playingUrids_.tuningName, &tuning_.name},
                                                           {urids_.tuningScale, &tuning_.scaleText},
                                                           {urids_.tuningKeyboardMap, &tuning_.mapText}};
  for (const auto& [key, text] : texts) {
    status = store(handle, key, text->c_str(), text->size() + 1, urids_.atomString, flags);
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
  restorePlaying(retrieve, handle);
  return LV2_STATE_SUCCESS;
}

void Lv2Synth::restorePlaying(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
  // A preset holds none of them: what is missing stays as it is.
  size_t size = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  MpeValues mpe{mpeOn(), perNoteBendRange()};
  bool anyMpe = false;
  const void* data = retrieve(handle, playingUrids_.mpe, &size, &type, &flags);
  if (data != nullptr && type == urids_.atomBool && size == sizeof(int32_t)) {
    int32_t on = 0;
    std::memcpy(&on, data, sizeof on);
    mpe.on = on != 0;
    anyMpe = true;
  }
  data = retrieve(handle, playingUrids_.perNoteBendRange, &size, &type, &flags);
  if (data != nullptr && type == urids_.atomDouble && size == sizeof(double)) {
    double range = 0.0;
    std::memcpy(&range, data, sizeof range);
    if (range >= 0.0 && range <= kMaxPerNoteBendRange) {
      mpe.range = range;
      anyMpe = true;
    }
  }
  if (anyMpe) {
    mpeOnShared_.store(mpe.on, std::memory_order_relaxed);
    rangeShared_.store(mpe.range, std::memory_order_relaxed);
    pendingMpe_.publish(mpe);
  }

  // The tuning from its texts, as saved; texts that are refused leave the tuning as it was.
  TuningSource source;
  if (!retrieveText(retrieve, handle, urids_.tuningScale, urids_.atomString, kMaxTuningFileBytes,
                    source.scaleText))
    return;
  retrieveText(retrieve, handle, playingUrids_.tuningName, urids_.atomString, kMaxTuningFileBytes,
               source.name);
  retrieveText(retrieve, handle, urids_.tuningKeyboardMap, urids_.atomString, kMaxTuningFileBytes,
               source.mapText);
  TuningTable table;
  std::string error;
  if (!buildTuning(source, table, error)) return;
  std::lock_guard<std::mutex> lock(tuningLock_);
  offerTuning(source, table);
}

}  // namespace Tindral::lv2
