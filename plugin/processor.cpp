// Processor: block processing, buses, setup and the component state stream.
#include "plugin/processor.h"

#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/flush_denormals.h"
#include "plugin/midi_channel_params.h"
#include "plugin/note_expressions.h"
#include "plugin/plugin_ids.h"
#include "plugin/tuning_message.h"
#include "plugin/tuning_state.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace Tindral {

using namespace Steinberg;
using namespace Steinberg::Vst;

Processor::Processor() {
  setControllerClass(kControllerUID);
  for (int32_t id = 0; id < kParamCount; ++id) {
    const ParamSpec& spec = paramSpec(id);
    normalized_[id].store(toNormalized(spec, spec.defaultValue), std::memory_order_relaxed);
  }
}

FUnknown* Processor::createInstance(void* /*context*/) {
  try {
    return static_cast<IAudioProcessor*>(new Processor());
  } catch (...) {
    return nullptr;
  }
}

tresult PLUGIN_API Processor::initialize(FUnknown* context) {
  const tresult result = AudioEffect::initialize(context);
  if (result != kResultOk) return result;
  addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
  addEventInput(STR16("MIDI In"), 16);
  return kResultOk;
}

tresult PLUGIN_API Processor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts) {
  if (numIns != 0 || numOuts != 1 || outputs == nullptr || outputs[0] != SpeakerArr::kStereo) {
    return kResultFalse;
  }
  return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API Processor::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API Processor::getLatencySamples() {
  return 0;
}

uint32 PLUGIN_API Processor::getTailSamples() {
  return 0;
}

tresult PLUGIN_API Processor::setupProcessing(ProcessSetup& setup) {
  // The engine takes the rate even when the base refuses the sample size.
  engine_.setSampleRate(setup.sampleRate);
  return AudioEffect::setupProcessing(setup);
}

tresult PLUGIN_API Processor::setActive(TBool state) {
  if (state) {
    meters_.restart();
    mpeReported_ = false;
    active_.store(true, std::memory_order_release);
  } else {
    active_.store(false, std::memory_order_release);
    // Processing has stopped: a state handed over after the last block is applied here,
    // then every voice and effect memory is cleared.
    takePendingState();
    takePendingTuning();
    engine_.reset();
  }
  return AudioEffect::setActive(state);
}

void Processor::setParameter(int32_t id, double normalized) {
  normalized_[id].store(normalized, std::memory_order_relaxed);
  engine_.setParam(id, toPlain(paramSpec(id), normalized));
}

void Processor::renderRange(float* left, float* right, int32_t from, int32_t to) {
  if (left != nullptr && right != nullptr) {
    engine_.render(left + from, right + from, to - from);
    return;
  }
  while (from < to) {
    const int32_t frames = std::min(to - from, kScratchFrames);
    engine_.render(scratchLeft_.data(), scratchRight_.data(), frames);
    from += frames;
  }
}

tresult PLUGIN_API Processor::process(ProcessData& data) {
  const auto started = std::chrono::steady_clock::now();
  // Flush-to-zero and denormals-are-zero stay set on the host's audio thread: denormal
  // samples in filter and reverb tails would otherwise cost many times the normal arithmetic.
  _mm_setcsr(_mm_getcsr() | kFlushDenormalsMask);

  // A state restored since the last block comes first; this block's changes are newer.
  takePendingState();
  takePendingTuning();
  applyMidiChannels(data.inputParameterChanges, data.outputParameterChanges);

  // Automation: each queue's curve is read at the start of every voice chunk (16 frames)
  // while it moves; a queue of one point at offset 0, what most hosts send for a static
  // value, sets its value before the first frame and never splits the block.
  const auto before = [this](int32_t id) { return normalized_[id].load(std::memory_order_relaxed); };
  const auto set = [this](int32_t id, double value) { setParameter(id, value); };
  curves_.start(data.inputParameterChanges, before, set);

  if (data.numOutputs < 1 || data.outputs == nullptr || data.numSamples < 1) {
    curves_.finish(set);
    return kResultOk;
  }
  curves_.applyAt(0, set);

  AudioBusBuffers& out = data.outputs[0];
  float* left = nullptr;
  float* right = nullptr;
  if (data.symbolicSampleSize == kSample32 && out.numChannels >= 2 && out.channelBuffers32 != nullptr) {
    left = out.channelBuffers32[0];
    right = out.channelBuffers32[1];
  }

  // Render in pieces between note events so that notes start and stop at their offsets,
  // and, while a curve moves, at the chunk starts of the engine (every 16 frames from the
  // last note event), so that the engine's chunks stay where they would be without it.
  const int32 frames = data.numSamples;
  // A damaged negative count must not skip the rendering and leave the host's buffers as they were.
  const int32 eventCount =
      data.inputEvents != nullptr ? std::max<int32>(data.inputEvents->getEventCount(), 0) : 0;
  int32 position = 0;
  int32 k = 0;
  for (;;) {
    Event event{};
    bool haveEvent = false;
    int32 eventTarget = frames;
    for (; k < eventCount; ++k) {
      if (data.inputEvents->getEvent(k, event) == kResultOk) {
        haveEvent = true;
        eventTarget = std::clamp(event.sampleOffset, position, frames);
        break;
      }
    }
    int32 target = eventTarget;
    if (curves_.moving()) target = std::min(target, position + kChunkFrames);
    if (target > position) {
      renderRange(left, right, position, target);
      position = target;
    }
    if (haveEvent && position == eventTarget) {
      ++k;
      switch (event.type) {
        case Event::kNoteOnEvent:
          if (event.noteOn.velocity > 0.0f) {
            // A member channel's note takes that channel's expression; others none.
            const int32_t channel = isMember(event.noteOn.channel) ? event.noteOn.channel : 0;
            engine_.noteOn(event.noteOn.pitch, event.noteOn.velocity, event.noteOn.noteId, channel);
          } else {
            engine_.noteOff(event.noteOn.pitch, event.noteOn.noteId,
                            isMember(event.noteOn.channel) ? event.noteOn.channel : -1);
          }
          break;
        case Event::kNoteOffEvent:
          // Without a note id, a member channel's note-off ends that channel's note only.
          engine_.noteOff(event.noteOff.pitch, event.noteOff.noteId,
                          isMember(event.noteOff.channel) ? event.noteOff.channel : -1);
          break;
        case Event::kNoteExpressionValueEvent: {
          const NoteExpressionValueEvent& x = event.noteExpressionValue;
          if (const auto e = noteExpressionOf(x.typeId, x.value))
            engine_.setNoteExpression(x.noteId, e->kind, e->value);
          break;
        }
        default:
          break;
      }
    } else if (position >= frames) {
      break;
    }
    // A new chunk starts here (at a chunk boundary, or at the event that split the block).
    if (curves_.moving() && position < frames) curves_.applyAt(position, set);
  }
  curves_.finish(set);

  out.silenceFlags = engine_.isIdle() ? 3 : 0;

  const std::chrono::duration<double> work = std::chrono::steady_clock::now() - started;
  meters_.report(work.count(), frames, engine_.sampleRate(), engine_.soundingVoices(), engine_.voiceSteals(),
                 data.outputParameterChanges);
  return kResultOk;
}

tresult PLUGIN_API Processor::getState(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  std::array<double, kParamCount> values{};
  for (int32_t id = 0; id < kParamCount; ++id) values[id] = normalized_[id].load(std::memory_order_relaxed);
  // A stream that refuses the bytes is reported, so the host doesn't keep a cut state.
  const bool written = writeComponentState(state, values) && writeTuningState(state, tuning_) &&
                       writeMpeState(state, mpeSetting());
  return written ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Processor::setState(IBStream* state) {
  if (state == nullptr) return kResultFalse;
  // Decoded completely first: a cut stream still applies the entries before the cut.
  ComponentStateValues decoded;
  const bool complete = readComponentState(state, decoded);
  applyState(decoded);
  if (!complete) return kResultFalse;
  // The tuning follows the entries; a stream without it (every stream of the standard
  // tuning, and those written before tunings existed) restores the standard tuning. A
  // damaged or unreadable one leaves the tuning as it was.
  // The MPE part follows the tuning part, or the entries when there is none; a stream
  // without it is the default setting (MPE off).
  int64 afterEntries = 0;
  state->tell(&afterEntries);
  TuningSource restored;
  const TuningStateRead tuningRead = readTuningState(state, restored);
  if (tuningRead == TuningStateRead::Damaged) return kResultFalse;
  if (tuningRead == TuningStateRead::Absent) state->seek(afterEntries, IBStream::kIBSeekSet, nullptr);
  MpeSetting mpe;
  readMpeState(state, mpe);
  setMpeSetting(mpe);
  std::string error;
  return setTuning(restored, error) ? kResultOk : kResultFalse;
}

MpeSetting Processor::mpeSetting() const {
  return {mpeOn_.load(std::memory_order_relaxed), perNoteBendRange_.load(std::memory_order_relaxed)};
}

void Processor::setMpeSetting(const MpeSetting& setting) {
  mpeMembers_.store(15, std::memory_order_relaxed);
  perNoteBendRange_.store(setting.perNoteBendRange, std::memory_order_relaxed);
  mpeOn_.store(setting.on, std::memory_order_relaxed);
}

bool Processor::isMember(int32_t channel) const {
  return mpeApplied_ && channel >= 1 && channel <= mpeMembers_.load(std::memory_order_relaxed);
}

void Processor::applyMidiChannels(IParameterChanges* changes, IParameterChanges* out) {
  using midiChannelParams::Kind;
  const int32 count = changes != nullptr ? changes->getParameterCount() : 0;
  for (int32 i = 0; i < count; ++i) {
    IParamValueQueue* queue = changes->getParameterData(i);
    if (queue == nullptr) continue;
    const auto target = midiChannelParams::targetOf(queue->getParameterId());
    const int32 points = queue->getPointCount();
    int32 offset = 0;
    ParamValue value = 0.0;
    if (!target || points < 1 || queue->getPoint(points - 1, offset, value) != kResultOk) continue;
    if (std::isnan(value)) continue;
    value = std::clamp(value, 0.0, 1.0);
    const auto controllerValue = static_cast<int32_t>(std::lround(value * 127.0));
    const bool member = isMember(target->channel);
    switch (target->kind) {
      case Kind::kBend:
        // Without MPE every channel's bend is the one global bend, as before.
        if (member) {
          engine_.setChannelBend(target->channel, 2.0 * value - 1.0);
        } else {
          setParameter(ParamId::PitchBend, value);
        }
        break;
      case Kind::kPressure:
        if (member) engine_.setChannelPressure(target->channel, value);
        break;
      case Kind::kSlide:
        if (member)
          engine_.setChannelSlide(target->channel, std::clamp((controllerValue - 64) / 63.0, -1.0, 1.0));
        break;
      case Kind::kRpnMsb:
      case Kind::kRpnLsb:
      case Kind::kDataEntry:
        break;  // below, in the order they were sent
    }
  }
  applyRpnPoints(changes, out);
  const bool on = mpeOn_.load(std::memory_order_relaxed);
  if (on != mpeApplied_) {
    mpeApplied_ = on;
    engine_.resetChannels();  // the member channels start afresh
  }
  const double range = perNoteBendRange_.load(std::memory_order_relaxed);
  if (range != perNoteBendRangeApplied_) {
    perNoteBendRangeApplied_ = range;
    engine_.setPerNoteBendRange(range);
  }
  reportMpe(out);
}

void Processor::applyRpnPoints(IParameterChanges* changes, IParameterChanges* out) {
  using midiChannelParams::Kind;
  // The queues hold no order among themselves: every RPN point of the block is gathered
  // and sorted by offset, a selection before a data entry at the same offset (a message
  // sends its selection first). A block rarely holds more than one message; points past
  // the scratch array's size are dropped.
  struct Point {
    int32 offset;
    Kind kind;
    int32_t channel;
    int32_t value;
  };
  const int32 count = changes != nullptr ? changes->getParameterCount() : 0;
  if (count < 1) return;
  std::array<Point, 96> points;  // only the first `used` are read
  size_t used = 0;
  for (int32 i = 0; i < count; ++i) {
    IParamValueQueue* queue = changes->getParameterData(i);
    if (queue == nullptr) continue;
    const auto target = midiChannelParams::targetOf(queue->getParameterId());
    if (!target ||
        (target->kind != Kind::kRpnMsb && target->kind != Kind::kRpnLsb && target->kind != Kind::kDataEntry))
      continue;
    const int32 pointCount = queue->getPointCount();
    for (int32 k = 0; k < pointCount && used < points.size(); ++k) {
      int32 offset = 0;
      ParamValue value = 0.0;
      if (queue->getPoint(k, offset, value) != kResultOk || std::isnan(value)) continue;
      const auto controllerValue = static_cast<int32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 127.0));
      points[used++] = {offset, target->kind, target->channel, controllerValue};
    }
  }
  std::sort(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(used),
            [](const Point& a, const Point& b) {
              return a.offset != b.offset ? a.offset < b.offset : a.kind < b.kind;
            });
  constexpr int32_t kControllers[] = {101, 100, 6};  // by Kind, from kRpnMsb
  for (size_t i = 0; i < used; ++i) {
    const Point& p = points[i];
    const int32_t controller =
        kControllers[static_cast<int32_t>(p.kind) - static_cast<int32_t>(Kind::kRpnMsb)];
    const std::optional<RpnParser::Message> message = rpn_.controlChange(p.channel, controller, p.value);
    if (!message) continue;
    if (message->parameter == RpnParser::kMpeConfiguration && p.channel == 0) {
      // The lower zone's configuration: the number of member channels, 0 ends the zone.
      const int32_t members = std::min(message->value, 15);
      if (members > 0) mpeMembers_.store(members, std::memory_order_relaxed);
      mpeOn_.store(members > 0, std::memory_order_relaxed);
    } else if (message->parameter == RpnParser::kPitchBendSensitivity) {
      const bool zoneOn = mpeOn_.load(std::memory_order_relaxed);
      if (zoneOn && p.channel >= 1 && p.channel <= mpeMembers_.load(std::memory_order_relaxed)) {
        perNoteBendRange_.store(std::min<double>(message->value, MpeSetting::kMaxPerNoteBendRange),
                                std::memory_order_relaxed);
      } else if (p.channel == 0) {
        // The master channel's range is the sound's Pitch Bend Range; the controller
        // hears of it as of any change the processor makes.
        const ParamSpec& spec = paramSpec(ParamId::PitchBendRange);
        const double semitones = std::clamp<double>(message->value, spec.minValue, spec.maxValue);
        const double normalized = toNormalized(spec, semitones);
        setParameter(ParamId::PitchBendRange, normalized);
        int32 queueIndex = 0;
        int32 pointIndex = 0;
        if (out != nullptr) {
          if (IParamValueQueue* queue = out->addParameterData(ParamId::PitchBendRange, queueIndex))
            queue->addPoint(p.offset, normalized, pointIndex);
        }
      }
    }
  }
}

void Processor::reportMpe(IParameterChanges* out) {
  if (out == nullptr) return;
  const bool on = mpeOn_.load(std::memory_order_relaxed);
  const double range = perNoteBendRange_.load(std::memory_order_relaxed);
  const auto send = [out](int32_t id, double value) {
    int32 queueIndex = 0;
    int32 pointIndex = 0;
    IParamValueQueue* queue = out->addParameterData(static_cast<ParamID>(id), queueIndex);
    return queue != nullptr && queue->addPoint(0, value, pointIndex) == kResultOk;
  };
  const bool all = !mpeReported_;
  bool sent = true;
  if (all || on != mpeOnSent_) {
    if (send(MpeOutputId::On, on ? 1.0 : 0.0))
      mpeOnSent_ = on;
    else
      sent = false;
  }
  if (all || range != rangeSent_) {
    if (send(MpeOutputId::PerNoteBendRange, rangeToNormalized(range)))
      rangeSent_ = range;
    else
      sent = false;
  }
  if (all) mpeReported_ = sent;
}

tresult PLUGIN_API Processor::notify(IMessage* message) {
  MpeSetting mpe;
  if (readMpeMessage(message, mpe)) {
    setMpeSetting(mpe);
    return kResultOk;
  }
  TuningSource tuning;
  if (!readTuningMessage(message, tuning)) return AudioEffect::notify(message);
  std::string error;
  return setTuning(tuning, error) ? kResultOk : kResultFalse;
}

bool Processor::setTuning(const TuningSource& tuning, std::string& error) {
  TuningTable table;
  if (!buildTuning(tuning, table, error)) return false;
  tuning_ = tuning;
  tuningSlot_.offer(table);
  return true;
}

void Processor::takePendingTuning() {
  if (tuningSlot_.take(tuningTaken_)) engine_.setTuning(tuningTaken_);
}

void Processor::applyState(const ComponentStateValues& decoded) {
  if (active_.load(std::memory_order_acquire)) {
    handOver(decoded);
    return;
  }
  for (int32_t id = 0; id < kParamCount; ++id) {
    if (decoded.present[id]) setParameter(id, decoded.values[id]);
  }
}

void Processor::handOver(const ComponentStateValues& decoded) {
  // Claim the slot: empty, or ready but not yet taken (then the new values go on top).
  uint32_t seen = slot_.load(std::memory_order_acquire);
  for (;;) {
    if (seen == kSlotApplying) {
      std::this_thread::yield();
      seen = slot_.load(std::memory_order_acquire);
      continue;
    }
    if (slot_.compare_exchange_weak(seen, kSlotWriting, std::memory_order_acquire)) break;
  }
  if (seen == kSlotEmpty) pending_.present.fill(false);
  for (int32_t id = 0; id < kParamCount; ++id) {
    if (!decoded.present[id]) continue;
    pending_.values[id] = decoded.values[id];
    pending_.present[id] = true;
    // getState reports the restored values at once; the engine gets them next block.
    // Stored only now that the slot is ours: a block still applying an older state
    // could otherwise overwrite them.
    normalized_[id].store(decoded.values[id], std::memory_order_relaxed);
  }
  slot_.store(kSlotReady, std::memory_order_release);
}

void Processor::takePendingState() {
  uint32_t expected = kSlotReady;
  if (!slot_.compare_exchange_strong(expected, kSlotApplying, std::memory_order_acquire)) return;
  for (int32_t id = 0; id < kParamCount; ++id) {
    if (pending_.present[id]) setParameter(id, pending_.values[id]);
  }
  slot_.store(kSlotEmpty, std::memory_order_release);
}

}  // namespace Tindral
