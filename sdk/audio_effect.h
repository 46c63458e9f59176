// AudioEffect: the base of an audio processing component. A Steinberg::Vst::Component
// (buses, controller class, connection point) that is also the IAudioProcessor and
// IProcessContextRequirements, keeps the host's process setup and answers the processor
// queries with neutral defaults that a derived class overrides.
//
// Threads: setupProcessing, setBusArrangements and the bus helpers come from the host's
// control thread while processing is off; process (and usually setProcessing) from its
// audio thread.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "public.sdk/source/vst/vstcomponent.h"

namespace Tindral::sdk {

class AudioEffect : public Steinberg::Vst::Component,
                    public Steinberg::Vst::IAudioProcessor,
                    public Steinberg::Vst::IProcessContextRequirements {
 public:
  AudioEffect();

  // Bus helpers, for initialize. The new bus is owned by the component's bus list.
  Steinberg::Vst::AudioBus* addAudioInput(const Steinberg::Vst::TChar* name,
                                          Steinberg::Vst::SpeakerArrangement arrangement,
                                          Steinberg::Vst::BusType busType = Steinberg::Vst::kMain,
                                          Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
  Steinberg::Vst::AudioBus* addAudioOutput(const Steinberg::Vst::TChar* name,
                                           Steinberg::Vst::SpeakerArrangement arrangement,
                                           Steinberg::Vst::BusType busType = Steinberg::Vst::kMain,
                                           Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
  Steinberg::Vst::EventBus* addEventInput(const Steinberg::Vst::TChar* name, Steinberg::int32 channels = 16,
                                          Steinberg::Vst::BusType busType = Steinberg::Vst::kMain,
                                          Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
  Steinberg::Vst::EventBus* addEventOutput(const Steinberg::Vst::TChar* name, Steinberg::int32 channels = 16,
                                           Steinberg::Vst::BusType busType = Steinberg::Vst::kMain,
                                           Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);

  // Audio bus by direction and index, or null.
  Steinberg::Vst::AudioBus* audioBus(Steinberg::Vst::BusDirection direction, Steinberg::int32 index);

  const Steinberg::Vst::ProcessSetup& processSetup() const { return processSetup_; }

  // IAudioProcessor. setBusArrangements accepts any arrangement set that matches the
  // number of audio buses, one arrangement per bus.
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                   Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                  Steinberg::Vst::SpeakerArrangement& arr) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) SMTG_OVERRIDE;
  Steinberg::uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE;
  // Stores the setup; a sample size that canProcessSampleSize refuses is refused here too
  // and the previous setup stays.
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;
  Steinberg::uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE;

  // IProcessContextRequirements: no context information needed by default.
  Steinberg::uint32 PLUGIN_API getProcessContextRequirements() SMTG_OVERRIDE;

  OBJ_METHODS(Tindral::sdk::AudioEffect, Steinberg::Vst::Component)
  DEFINE_INTERFACES
  DEF_INTERFACE(Steinberg::Vst::IAudioProcessor)
  DEF_INTERFACE(Steinberg::Vst::IProcessContextRequirements)
  END_DEFINE_INTERFACES(Steinberg::Vst::Component)
  REFCOUNT_METHODS(Steinberg::Vst::Component)

 protected:
  Steinberg::Vst::ProcessSetup processSetup_;
};

}  // namespace Tindral::sdk
