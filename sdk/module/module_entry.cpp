// The module entry points a Linux VST 3 host calls right after loading the shared object
// (ModuleEntry, with the handle it loaded the module with) and right before unloading it
// (ModuleExit). Entries are counted; the first runs the module initialisers, the last exit
// the terminators. Compiled straight into the plug-in so that these exports are always
// linked; everything else of the module stays hidden.
#include "pluginterfaces/base/fplatform.h"
#include "sdk/module_init.h"

extern "C" {

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle) {
  Tindral::sdk::setModuleHandle(sharedLibraryHandle);
  return Tindral::sdk::initModule();
}

SMTG_EXPORT_SYMBOL bool ModuleExit() {
  return Tindral::sdk::exitModule();
}

}  // extern "C"
