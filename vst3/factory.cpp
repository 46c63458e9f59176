// GetPluginFactory: the module's class factory with its vendor information and the two
// classes of the plug-in, the processor and the controller. Compiled straight into the
// plug-in module (not a static library), so the export is always linked. This is where the
// headless controller meets the editor: each controller is given a view creator that makes
// the editor over it (the controller is the editor's host) in the plug-in's context.
#include "editor/editor_context.h"
#include "editor/zel_editor.h"
#include "plugin/controller.h"
#include "plugin/plugin_ids.h"
#include "plugin/processor.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vsttypes.h"
#include "sdk/plugin_factory.h"

namespace Tindral {
namespace {

using namespace Steinberg;

constexpr const char* kVersion = "0.5";

IPlugView* createEditor(Controller& controller) {
  return new ZelEditor(controller, EditorContext{}, &controller);
}

FUnknown* createController(void* /*context*/) {
  try {
    return static_cast<Vst::IEditController*>(new Controller(&createEditor));
  } catch (...) {
    return nullptr;
  }
}

// The one factory of the module, from the first GetPluginFactory until the host's last
// release (the factory clears this pointer as it goes). Host main thread only.
sdk::CPluginFactory* gFactory = nullptr;

sdk::CPluginFactory* makeFactory() {
  auto* factory = new sdk::CPluginFactory(PFactoryInfo(kVendorName, kVendorUrl, "", PFactoryInfo::kUnicode));

  TUID processorId;
  kProcessorUID.toTUID(processorId);
  const PClassInfo2 processorClass(processorId, PClassInfo::kManyInstances, kVstAudioEffectClass, "Tindral",
                                   Vst::kDistributable, Vst::PlugType::kInstrumentSynth, "", kVersion,
                                   kVstVersionString);
  factory->registerClass(processorClass, &Processor::createInstance);

  TUID controllerId;
  kControllerUID.toTUID(controllerId);
  const PClassInfo2 controllerClass(controllerId, PClassInfo::kManyInstances, kVstComponentControllerClass,
                                    "Tindral Controller", 0, "", "", kVersion, kVstVersionString);
  factory->registerClass(controllerClass, &createController);

  factory->clearOnDestruction(&gFactory);
  return factory;
}

}  // namespace
}  // namespace Tindral

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
  using Tindral::gFactory;
  if (gFactory == nullptr) {
    try {
      gFactory = Tindral::makeFactory();
    } catch (...) {
      return nullptr;
    }
  } else {
    gFactory->addRef();
  }
  return gFactory;
}
