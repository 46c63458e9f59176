// The UI library's one export, lv2ui_descriptor: Tindral's X11 UI, its idle and options
// interfaces. Each entry checks what the host hands it; nothing throws into the host.
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <new>

#include "lv2/ui/lv2_editor.h"
#include "lv2/ui/ui_uris.h"

namespace Tindral::lv2 {
namespace {

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char* /*bundlePath*/,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
  // A host may offer this UI for another plug-in; null refuses it.
  if (!pluginUri || std::strcmp(pluginUri, kUiPluginUri) != 0) return nullptr;
  try {
    // Ownership passes to the host as the opaque handle and comes back in cleanup. An empty result
    // releases as null, which the host reads as failure.
    return Lv2Editor::create(write, controller, widget, features).release();
  } catch (...) {
    return nullptr;  // out of memory: the host shows its own controls
  }
}

void cleanup(LV2UI_Handle handle) {
  // The cast must name the type instantiate released; deleting null does nothing.
  delete static_cast<Lv2Editor*>(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
  if (handle) static_cast<Lv2Editor*>(handle)->portEvent(port, bufferSize, format, buffer);
}

int idle(LV2UI_Handle handle) {
  // Nonzero tells the host that the UI is closed, so a null handle ends the idle calls.
  return handle ? static_cast<Lv2Editor*>(handle)->idle() : 1;
}

// For a UI's options interface the host passes the UI handle here, not the plug-in instance.
uint32_t getOptions(LV2_Handle handle, LV2_Options_Option* options) {
  return handle ? static_cast<Lv2Editor*>(handle)->getOptions(options) : uint32_t{LV2_OPTIONS_ERR_UNKNOWN};
}

uint32_t setOptions(LV2_Handle handle, const LV2_Options_Option* options) {
  return handle ? static_cast<Lv2Editor*>(handle)->setOptions(options) : uint32_t{LV2_OPTIONS_ERR_UNKNOWN};
}

const LV2UI_Idle_Interface kIdleInterface{idle};
const LV2_Options_Interface kOptionsInterface{getOptions, setOptions};

// Both results point to constants that live as long as the library, so the host may keep them.
const void* extensionData(const char* uri) {
  if (!uri) return nullptr;
  if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdleInterface;
  if (std::strcmp(uri, LV2_OPTIONS__interface) == 0) return &kOptionsInterface;
  return nullptr;
}

const LV2UI_Descriptor kDescriptor{kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace
}  // namespace Tindral::lv2

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  // Hosts count up from 0 until they get null, so index 1 ends the search.
  return index == 0 ? &Tindral::lv2::kDescriptor : nullptr;
}
