// GetPluginFactory: the module's class factory with its vendor information and the two
// classes of the plug-in (vst3/factory_classes.h), the processor and the controller.
// Compiled straight into the plug-in module (not a static library), so the export is always
// linked. This is where the
// headless controller meets the editor: each controller is given a view creator that makes
// the editor over it (the controller is the editor's host) in the plug-in's context.
#include "editor/editor_context.h"
#include "editor/zel_editor.h"
#include "plugin/controller.h"
#include "plugin/processor.h"
#include "sdk/plugin_factory.h"
#include "vst3/factory_classes.h"

namespace Tindral {
namespace {

using namespace Steinberg;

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
  auto* factory = new sdk::CPluginFactory(factoryInfo());
  for (const FactoryClass& entry : factoryClasses()) {
    const bool processor = entry.kind == FactoryClassKind::kProcessor;
    factory->registerClass(classInfoOf(entry), processor ? &Processor::createInstance : &createController);
  }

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
