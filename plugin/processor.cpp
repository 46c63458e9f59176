// Processor: block processing, buses, setup and the component state stream.
#include "plugin/processor.h"

#include <xmmintrin.h>

#include <algorithm>
#include <thread>

#include "engine/flush_denormals.h"
#include "plugin/plugin_ids.h"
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

  if (IParameterChanges* changes = data.inputParameterChanges) {
    const int32 queueCount = changes->getParameterCount();
    for (int32 i = 0; i < queueCount; ++i) {
      IParamValueQueue* queue = changes->getParameterData(i);
      if (queue == nullptr) continue;
      const ParamID id = queue->getParameterId();
      if (id >= static_cast<ParamID>(kParamCount)) continue;
      // Changes are block-accurate: the last point of the block is the one that counts.
      int32 offset = 0;
      ParamValue value = 0.0;
      if (queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk) continue;
      setParameter(static_cast<int32_t>(id), value);
    }
  }

  if (data.numOutputs < 1 || data.outputs == nullptr || data.numSamples < 1) return kResultOk;

  AudioBusBuffers& out = data.outputs[0];
  float* left = nullptr;
  float* right = nullptr;
  if (data.symbolicSampleSize == kSample32 && out.numChannels >= 2 && out.channelBuffers32 != nullptr) {
    left = out.channelBuffers32[0];
    right = out.channelBuffers32[1];
  }

  // Render in pieces between note events so that notes start and stop at their offsets.
  const int32 frames = data.numSamples;
  // A damaged negative count must not skip the rendering and leave the host's buffers as they were.
  const int32 eventCount =
      data.inputEvents != nullptr ? std::max<int32>(data.inputEvents->getEventCount(), 0) : 0;
  int32 position = 0;
  for (int32 k = 0; k <= eventCount; ++k) {
    const bool last = k == eventCount;
    Event event{};
    int32 target = frames;
    if (!last) {
      if (data.inputEvents->getEvent(k, event) != kResultOk) continue;
      target = std::clamp(event.sampleOffset, position, frames);
    }
    if (target > position) {
      renderRange(left, right, position, target);
      position = target;
    }
    if (last) break;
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
  }

  out.silenceFlags = engine_.isIdle() ? 3 : 0;
  return kResultOk;
}

tresult PLUGIN_API Processor::getState(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  std::array<double, kParamCount> values{};
  for (int32_t id = 0; id < kParamCount; ++id) values[id] = normalized_[id].load(std::memory_order_relaxed);
  // A stream that refuses the bytes is reported, so the host doesn't keep a cut state.
  return writeComponentState(state, values) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Processor::setState(IBStream* state) {
  if (state == nullptr) return kResultFalse;
  // Decoded completely first: a cut stream still applies the entries before the cut.
  ComponentStateValues decoded;
  const bool complete = readComponentState(state, decoded);
  applyState(decoded);
  return complete ? kResultOk : kResultFalse;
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
