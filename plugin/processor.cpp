// Processor: block processing, buses, setup and the component state stream.
#include "plugin/processor.h"

#include <xmmintrin.h>

#include <algorithm>
#include <thread>

#include "engine/flush_denormals.h"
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
  // Flush-to-zero and denormals-are-zero stay set on the host's audio thread: denormal
  // samples in filter and reverb tails would otherwise cost many times the normal arithmetic.
  _mm_setcsr(_mm_getcsr() | kFlushDenormalsMask);

  // A state restored since the last block comes first; this block's changes are newer.
  takePendingState();
  takePendingTuning();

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
            engine_.noteOn(event.noteOn.pitch, event.noteOn.velocity, event.noteOn.noteId);
          } else {
            engine_.noteOff(event.noteOn.pitch, event.noteOn.noteId);
          }
          break;
        case Event::kNoteOffEvent:
          engine_.noteOff(event.noteOff.pitch, event.noteOff.noteId);
          break;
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
  return kResultOk;
}

tresult PLUGIN_API Processor::getState(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  std::array<double, kParamCount> values{};
  for (int32_t id = 0; id < kParamCount; ++id) values[id] = normalized_[id].load(std::memory_order_relaxed);
  // A stream that refuses the bytes is reported, so the host doesn't keep a cut state.
  const bool written = writeComponentState(state, values) && writeTuningState(state, tuning_);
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
  TuningSource restored;
  if (readTuningState(state, restored) == TuningStateRead::Damaged) return kResultFalse;
  std::string error;
  return setTuning(restored, error) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Processor::notify(IMessage* message) {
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
