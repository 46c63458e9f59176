// A small VST 3 host for the tests: loads the built bundle the way a Linux host does
// (dlopen, ModuleEntry, GetPluginFactory ... ModuleExit, dlclose) and holds plug-in
// instances (processor + controller from the factory, initialised, connected) with helpers
// to process blocks, render notes and move state streams.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/params.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/host/host_objects.h"

namespace Tindral::test {

// Tindral.vst3/Contents/x86_64-linux/Tindral.so of the build folder (TINDRAL_BUILD_DIR,
// else the folder the tests were configured in).
std::string bundleBinaryPath();

class PluginModule {
 public:
  explicit PluginModule(const std::string& path = bundleBinaryPath());
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  bool loaded() const { return factory_ != nullptr; }
  const std::string& error() const { return error_; }
  Steinberg::IPluginFactory* factory() const { return factory_; }
  void* handle() const { return handle_; }
  void* symbol(const char* name) const;

  // Releases the factory (a host done with its scan) and asks for it again.
  void releaseFactory();
  bool acquireFactory();

  // Releases the factory, calls ModuleExit and closes the library now.
  void unload();

 private:
  void* handle_ = nullptr;
  Steinberg::IPluginFactory* factory_ = nullptr;
  bool entered_ = false;
  std::string error_;
};

struct Stereo {
  std::vector<float> left;
  std::vector<float> right;
};

// A note event at an absolute frame of a render.
struct NoteEvent {
  int32_t frame;
  int16_t pitch;
  float velocity;  // 0 with on = false: a note-off
  bool on;
  int32_t noteId = -1;
};

Steinberg::IPtr<Steinberg::MemoryStream> streamOf(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> bytesOf(Steinberg::MemoryStream& stream);

// A component state stream: version, count, then (id, value) pairs.
std::vector<uint8_t> stateBytes(int32_t version, int32_t count,
                                const std::vector<std::pair<int32_t, double>>& entries);
// All ids with the given normalized values, version 2.
std::vector<uint8_t> fullStateBytes(const std::array<double, kParamCount>& values);

class PluginInstance {
 public:
  // Creates both halves through the factory, initialises them with a host context,
  // connects their connection points and hands the processor's state to the controller.
  explicit PluginInstance(Steinberg::IPluginFactory* factory);
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  bool valid() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  Steinberg::Vst::IComponent* component() const { return component_; }
  Steinberg::Vst::IAudioProcessor* processor() const { return processor_; }
  Steinberg::Vst::IEditController* controller() const { return controller_; }
  Steinberg::FUnknown* hostContext() const { return host_.get(); }

  // setupProcessing (realtime) with the rate, block size and sample size.
  Steinberg::tresult setup(double sampleRate, int32_t maxBlock = 4096,
                           int32_t sampleSize = Steinberg::Vst::kSample32);
  // setActive(true) + setProcessing(true), and the reverse.
  void start();
  void stop();
  bool running() const { return running_; }

  // One process call on the given output arrays (null left: no output bus at all).
  Steinberg::tresult process(float* left, float* right, int32_t frames,
                             Steinberg::Vst::IParameterChanges* changes = nullptr,
                             Steinberg::Vst::IEventList* events = nullptr, uint64_t* silenceFlags = nullptr);
  // From now on every process call hands the processor this list for its output
  // parameter changes (null: none), cleared of points before each call, and afterwards
  // passes each queue's last value to the controller, as hosts pass meters on.
  void takeOutputChanges(ParameterChanges* changes) { outputChanges_ = changes; }
  // Renders `frames` frames in blocks of `block` with the given notes.
  Stereo render(int32_t frames, int32_t block, const std::vector<NoteEvent>& notes = {});

  std::vector<uint8_t> componentState();
  // The state to the processor (setState) and to the controller (setComponentState).
  void restore(const std::vector<uint8_t>& state);
  std::array<double, kParamCount> controllerValues();

 private:
  // Not reference counted (its addRef and release do nothing): owned here, outlives both halves.
  std::unique_ptr<Steinberg::Vst::HostApplication> host_;
  Steinberg::IPtr<Steinberg::Vst::IComponent> component_;
  Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor_;
  Steinberg::IPtr<Steinberg::Vst::IEditController> controller_;
  Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentPoint_;
  Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> controllerPoint_;
  bool componentInitialized_ = false;
  bool controllerInitialized_ = false;
  bool running_ = false;
  std::string error_;
  EventList events_;
  ParameterChanges* outputChanges_ = nullptr;
};

}  // namespace Tindral::test
