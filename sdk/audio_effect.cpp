// AudioEffect: buses, process setup and the processor defaults.
#include "sdk/audio_effect.h"

namespace Tindral::sdk {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Keeps the buses and the process setup of a processor and answers the host's queries with
// defaults. Buses are added first; the arrangement calls then reach them by index through
// audioBus. The constructor fills in a 32-bit real-time setup, 44.1 kHz with blocks of up to 1024
// samples, which stands until setupProcessing accepts the host's own.
AudioEffect::AudioEffect() {
  processSetup_.processMode = kRealtime;
  processSetup_.symbolicSampleSize = kSample32;
  processSetup_.maxSamplesPerBlock = 1024;
  processSetup_.sampleRate = 44100.0;
}

AudioBus* AudioEffect::addAudioInput(const TChar* name, SpeakerArrangement arrangement, BusType busType,
                                     int32 flags) {
  auto* bus = new AudioBus(name, busType, flags, arrangement);
  // The false makes the list take over the reference that new created instead of adding a second,
  // which would keep the bus alive for good. The returned pointer carries no reference of its own.
  audioInputs.push_back(IPtr<Bus>(bus, false));
  return bus;
}

AudioBus* AudioEffect::addAudioOutput(const TChar* name, SpeakerArrangement arrangement, BusType busType,
                                      int32 flags) {
  auto* bus = new AudioBus(name, busType, flags, arrangement);
  audioOutputs.push_back(IPtr<Bus>(bus, false));
  return bus;
}

EventBus* AudioEffect::addEventInput(const TChar* name, int32 channels, BusType busType, int32 flags) {
  auto* bus = new EventBus(name, busType, flags, channels);
  eventInputs.push_back(IPtr<Bus>(bus, false));
  return bus;
}

EventBus* AudioEffect::addEventOutput(const TChar* name, int32 channels, BusType busType, int32 flags) {
  auto* bus = new EventBus(name, busType, flags, channels);
  eventOutputs.push_back(IPtr<Bus>(bus, false));
  return bus;
}

AudioBus* AudioEffect::audioBus(BusDirection direction, int32 index) {
  BusList* list = getBusList(kAudio, direction);
  if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size())) return nullptr;
  // Every bus in an audio list was added as an AudioBus.
  return static_cast<AudioBus*>(list->at(static_cast<size_t>(index)).get());
}

tresult PLUGIN_API AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts) {
  // Counts and pointers are all checked before the first bus changes, so a refused call leaves
  // every arrangement as it was. A null array is accepted when its count is 0. With the counts
  // equal, audioBus finds a bus for each index in the loops below.
  if (numIns != static_cast<int32>(audioInputs.size()) ||
      numOuts != static_cast<int32>(audioOutputs.size())) {
    return kResultFalse;
  }
  if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr)) {
    return kInvalidArgument;
  }
  for (int32 i = 0; i < numIns; ++i) audioBus(kInput, i)->setArrangement(inputs[i]);
  for (int32 i = 0; i < numOuts; ++i) audioBus(kOutput, i)->setArrangement(outputs[i]);
  return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
  AudioBus* bus = audioBus(dir, index);
  if (bus == nullptr) return kInvalidArgument;
  arr = bus->getArrangement();
  return kResultTrue;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API AudioEffect::getLatencySamples() {
  return 0;
}

tresult PLUGIN_API AudioEffect::setupProcessing(ProcessSetup& setup) {
  // A virtual call: a derived class that accepts 64-bit samples there has them accepted here too.
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
  processSetup_ = setup;
  return kResultOk;
}

tresult PLUGIN_API AudioEffect::setProcessing(TBool /*state*/) {
  return kResultOk;
}

tresult PLUGIN_API AudioEffect::process(ProcessData& /*data*/) {
  // Touches no buffers; a derived class has to override this to make sound.
  return kNotImplemented;
}

uint32 PLUGIN_API AudioEffect::getTailSamples() {
  return kNoTail;
}

uint32 PLUGIN_API AudioEffect::getProcessContextRequirements() {
  return 0;
}

}  // namespace Tindral::sdk
