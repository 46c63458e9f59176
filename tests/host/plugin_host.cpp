// The test host: module loading and plug-in instances.
#include "tests/host/plugin_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/source/fstreamer.h"

namespace Tindral::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

// TINDRAL_BUILD_DIR chooses the build to test. If it is unset or empty, the directory compiled in
// is used.
std::string bundleBinaryPath() {
  const char* dir = std::getenv("TINDRAL_BUILD_DIR");
  std::string build = dir != nullptr && *dir != 0 ? dir : TINDRAL_DEFAULT_BUILD_DIR;
  return build + "/Tindral.vst3/Contents/x86_64-linux/Tindral.so";
}

// Nothing is thrown on failure. The constructor stops at the first step that fails and leaves the
// reason in error_, and unload() undoes just the steps that were reached.
PluginModule::PluginModule(const std::string& path) {
  // RTLD_NOW resolves the functions at once, so a missing one fails here and not in the middle of
  // a test. RTLD_LOCAL keeps the plug-in's symbols out of later lookups by other libraries.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    // Read at once and copied into error_, because the next dl call may overwrite the message.
    const char* why = dlerror();
    error_ = why != nullptr ? why : "dlopen failed";
    return;
  }
  using EntryProc = bool (*)(void*);
  auto entry = reinterpret_cast<EntryProc>(symbol("ModuleEntry"));
  auto getFactory = reinterpret_cast<GetFactoryProc>(symbol("GetPluginFactory"));
  // ModuleExit is checked here as well, because unload() calls it without looking.
  if (entry == nullptr || getFactory == nullptr || symbol("ModuleExit") == nullptr) {
    error_ = "entry points missing";
    return;
  }
  if (!entry(handle_)) {
    error_ = "ModuleEntry failed";
    return;
  }
  // Set only after a successful entry, so that unload() calls ModuleExit exactly when there is an
  // entry to match.
  entered_ = true;
  // The returned reference belongs to this object, and releaseFactory() or unload() gives it back.
  factory_ = getFactory();
  if (factory_ == nullptr) error_ = "no factory";
}

PluginModule::~PluginModule() {
  unload();
}

void* PluginModule::symbol(const char* name) const {
  // Without the check, dlsym on Linux would take a null handle as RTLD_DEFAULT and search the
  // whole process.
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

void PluginModule::releaseFactory() {
  if (factory_ != nullptr) factory_->release();
  // Cleared so that unload() does not release the same reference again.
  factory_ = nullptr;
}

// Swaps the held reference for a new one. Returns false, with no factory held, if the module is
// not loaded or has no factory to give.
bool PluginModule::acquireFactory() {
  releaseFactory();
  auto getFactory = reinterpret_cast<GetFactoryProc>(symbol("GetPluginFactory"));
  factory_ = getFactory != nullptr ? getFactory() : nullptr;
  return factory_ != nullptr;
}

// The order is fixed: the factory's code lives in the library, so it is released before
// ModuleExit, and dlclose comes last. Each step clears its own mark, so a second call, such as the
// destructor's after an explicit unload, does nothing.
void PluginModule::unload() {
  if (factory_ != nullptr) {
    factory_->release();
    factory_ = nullptr;
  }
  if (entered_) {
    using ExitProc = bool (*)();
    reinterpret_cast<ExitProc>(symbol("ModuleExit"))();
    entered_ = false;
  }
  if (handle_ != nullptr) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}

IPtr<MemoryStream> streamOf(const std::vector<uint8_t>& bytes) {
  auto stream = owned(new MemoryStream());
  int32 written = 0;
  if (!bytes.empty()) {
    stream->write(const_cast<uint8_t*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
  }
  // Writing leaves the position at the end, where a reader would find nothing.
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  return stream;
}

// Copies the whole content, whatever the stream's current position, so the result does not depend
// on the stream.
std::vector<uint8_t> bytesOf(MemoryStream& stream) {
  const auto* data = reinterpret_cast<const uint8_t*>(stream.getData());
  return std::vector<uint8_t>(data, data + stream.getSize());
}

// Writes the layout little-endian: version and count with 4 bytes each, then 12 bytes per entry,
// an id and a double. The count is written as given and not taken from the entries, so a state
// whose count disagrees with its content can be built.
std::vector<uint8_t> stateBytes(int32_t version, int32_t count,
                                const std::vector<std::pair<int32_t, double>>& entries) {
  auto stream = owned(new MemoryStream());
  IBStreamer out(stream, kLittleEndian);
  out.writeInt32(version);
  out.writeInt32(count);
  for (const auto& [id, value] : entries) {
    out.writeInt32(id);
    out.writeDouble(value);
  }
  return bytesOf(*stream);
}

std::vector<uint8_t> fullStateBytes(const std::array<double, kParamCount>& values) {
  std::vector<std::pair<int32_t, double>> entries;
  for (int32_t id = 0; id < kParamCount; ++id) entries.emplace_back(id, values[static_cast<size_t>(id)]);
  // Version 2 with each id once, in ascending order. For 69 parameters that makes 8 + 69 * 12 =
  // 836 bytes.
  return stateBytes(2, kParamCount, entries);
}

// Goes through a host's steps in order: create and initialize both halves, connect them, then hand
// the processor's state to the controller. The first failure sets error_ and returns, and the two
// initialized flags tell the destructor how far it got.
PluginInstance::PluginInstance(IPluginFactory* factory) : host_(std::make_unique<HostApplication>()) {
  if (factory == nullptr) {
    error_ = "no factory";
    return;
  }
  PClassInfo processorInfo;
  PClassInfo controllerInfo;
  // The processor must be class 0. Class 1 only has to exist, since the controller is created from
  // the id the processor gives.
  if (factory->getClassInfo(0, &processorInfo) != kResultOk ||
      factory->getClassInfo(1, &controllerInfo) != kResultOk) {
    error_ = "class info missing";
    return;
  }

  void* obj = nullptr;
  if (factory->createInstance(processorInfo.cid, IComponent::iid, &obj) != kResultOk || obj == nullptr) {
    error_ = "processor not created";
    return;
  }
  // owned() takes over the reference that createInstance returned, without adding another.
  component_ = owned(static_cast<IComponent*>(obj));
  if (component_->initialize(host_.get()) != kResultOk) {
    error_ = "processor initialize failed";
    return;
  }
  componentInitialized_ = true;
  processor_ = FUnknownPtr<IAudioProcessor>(component_);
  if (!processor_) {
    error_ = "no IAudioProcessor";
    return;
  }

  // The controller class the processor names, as a host looks it up.
  TUID controllerId;
  if (component_->getControllerClassId(controllerId) != kResultTrue) {
    error_ = "no controller class";
    return;
  }
  // Cleared so that the processor's pointer is not mistaken for a controller if the call leaves it
  // untouched.
  obj = nullptr;
  if (factory->createInstance(controllerId, IEditController::iid, &obj) != kResultOk || obj == nullptr) {
    error_ = "controller not created";
    return;
  }
  controller_ = owned(static_cast<IEditController*>(obj));
  if (controller_->initialize(host_.get()) != kResultOk) {
    error_ = "controller initialize failed";
    return;
  }
  controllerInitialized_ = true;

  componentPoint_ = FUnknownPtr<IConnectionPoint>(component_);
  controllerPoint_ = FUnknownPtr<IConnectionPoint>(controller_);
  // Each side is told about the other, because one connect call covers a single direction.
  if (!componentPoint_ || !controllerPoint_ || componentPoint_->connect(controllerPoint_) != kResultOk ||
      controllerPoint_->connect(componentPoint_) != kResultOk) {
    error_ = "connection failed";
    return;
  }

  auto state = owned(new MemoryStream());
  if (component_->getState(state) != kResultOk) {
    error_ = "getState failed";
    return;
  }
  // Back to the start, or the controller would read from the end of what was just written.
  state->seek(0, IBStream::kIBSeekSet, nullptr);
  if (controller_->setComponentState(state) != kResultOk) error_ = "setComponentState failed";
}

// Takes down in reverse: processing stops, the two sides are disconnected, the extra interface
// references go, and only then are the halves terminated and released. Only a half whose
// initialize succeeded is terminated.
PluginInstance::~PluginInstance() {
  if (running_) stop();
  if (componentPoint_ && controllerPoint_) {
    componentPoint_->disconnect(controllerPoint_);
    controllerPoint_->disconnect(componentPoint_);
  }
  componentPoint_ = nullptr;
  controllerPoint_ = nullptr;
  processor_ = nullptr;
  if (controllerInitialized_) controller_->terminate();
  if (componentInitialized_) component_->terminate();
  controller_ = nullptr;
  component_ = nullptr;
}

// Has to come before start(), as VST 3 allows a new setup only while the component is inactive.
tresult PluginInstance::setup(double sampleRate, int32_t maxBlock, int32_t sampleSize) {
  ProcessSetup setup{kRealtime, sampleSize, maxBlock, sampleRate};
  return processor_->setupProcessing(setup);
}

void PluginInstance::start() {
  // Activation comes before processing, and stop() undoes the two in the opposite order.
  component_->setActive(true);
  processor_->setProcessing(true);
  running_ = true;
}

void PluginInstance::stop() {
  processor_->setProcessing(false);
  component_->setActive(false);
  running_ = false;
}

// Runs one block and then plays the host's part for output parameters. A null left pointer means a
// call without an output bus, and right is then ignored too.
tresult PluginInstance::process(float* left, float* right, int32_t frames, IParameterChanges* changes,
                                IEventList* events, uint64_t* silenceFlags) {
  float* channels[2] = {left, right};
  AudioBusBuffers out;
  out.numChannels = 2;
  out.silenceFlags = 0;
  out.channelBuffers32 = channels;
  ProcessData data;
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  data.numSamples = frames;
  data.numOutputs = left != nullptr ? 1 : 0;
  data.outputs = left != nullptr ? &out : nullptr;
  data.inputParameterChanges = changes;
  data.inputEvents = events;
  // Points from the previous block are dropped first, so afterwards the list holds this block's
  // changes alone.
  if (outputChanges_ != nullptr) outputChanges_->clearPoints();
  data.outputParameterChanges = outputChanges_;
  const tresult result = processor_->process(data);
  if (silenceFlags != nullptr) *silenceFlags = out.silenceFlags;
  if (outputChanges_ != nullptr) {
    for (int32 i = 0; i < outputChanges_->getParameterCount(); ++i) {
      const ParamID id = outputChanges_->getParameterData(i)->getParameterId();
      // The controller gets only the last value of each parameter that changed in the block.
      if (const std::optional<double> value = outputChanges_->last(id))
        controller_->setParamNormalized(id, *value);
    }
  }
  return result;
}

// Renders in blocks, the last one shorter: 1000 frames in blocks of 256 end with one of 232. The
// instance must already be running and set up for blocks of this size.
Stereo PluginInstance::render(int32_t frames, int32_t block, const std::vector<NoteEvent>& notes) {
  Stereo out;
  out.left.assign(static_cast<size_t>(frames), 0.0f);
  out.right.assign(static_cast<size_t>(frames), 0.0f);
  for (int32_t start = 0; start < frames; start += block) {
    const int32_t n = std::min(block, frames - start);
    events_.clear();
    for (const NoteEvent& e : notes) {
      // Each note goes to the one block that contains its frame. With blocks of 256, frame 600 is
      // sent at offset 88 of the block starting at 512, and a note at or beyond frames is never
      // sent.
      if (e.frame < start || e.frame >= start + n) continue;
      if (e.on) {
        events_.noteOn(e.frame - start, e.pitch, e.velocity, e.noteId);
      } else {
        events_.noteOff(e.frame - start, e.pitch, e.noteId);
      }
    }
    process(out.left.data() + start, out.right.data() + start, n, nullptr, &events_);
  }
  return out;
}

std::vector<uint8_t> PluginInstance::componentState() {
  auto stream = owned(new MemoryStream());
  component_->getState(stream);
  return bytesOf(*stream);
}

void PluginInstance::restore(const std::vector<uint8_t>& state) {
  // Each half gets a stream of its own, because reading the first moves its position. The
  // controller has to be told separately or it would keep showing the old values.
  component_->setState(streamOf(state));
  controller_->setComponentState(streamOf(state));
}

// Values are normalized, and the array index is the parameter id.
std::array<double, kParamCount> PluginInstance::controllerValues() {
  std::array<double, kParamCount> values{};
  for (int32_t id = 0; id < kParamCount; ++id) {
    values[static_cast<size_t>(id)] = controller_->getParamNormalized(static_cast<ParamID>(id));
  }
  return values;
}

}  // namespace Tindral::test
