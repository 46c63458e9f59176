// The module's one entry point, lv2_descriptor, and the C functions a host calls on an
// instance, each forwarding to Lv2Synth. Nothing here throws into the host.
#include <cstring>
#include <new>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include "lv2/lv2_synth.h"
#include "lv2/lv2_uris.h"

namespace Tindral::lv2 {

namespace {

Lv2Synth* synth(LV2_Handle instance) {
  return static_cast<Lv2Synth*>(instance);
}

LV2_Handle instantiate(const LV2_Descriptor* /*descriptor*/, double sampleRate, const char* /*bundlePath*/,
                       const LV2_Feature* const* features) {
  const LV2_URID_Map* map = nullptr;
  const LV2_Worker_Schedule* schedule = nullptr;
  for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
    if (std::strcmp((*f)->URI, LV2_URID__map) == 0) map = static_cast<const LV2_URID_Map*>((*f)->data);
    if (std::strcmp((*f)->URI, LV2_WORKER__schedule) == 0)
      schedule = static_cast<const LV2_Worker_Schedule*>((*f)->data);
  }
  // Without the host's worker the tuning files are not read (the rest plays as ever).
  if (schedule != nullptr && schedule->schedule_work == nullptr) schedule = nullptr;
  // The description requires urid:map; a host without it gets no instance.
  if (map == nullptr || map->map == nullptr) return nullptr;
  try {
    return new Lv2Synth(sampleRate, *map, schedule);
  } catch (...) {
    return nullptr;
  }
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) {
  synth(instance)->connect(port, data);
}

void activate(LV2_Handle instance) {
  synth(instance)->activate();
}

void run(LV2_Handle instance, uint32_t frames) {
  synth(instance)->run(frames);
}

void deactivate(LV2_Handle instance) {
  synth(instance)->deactivate();
}

void cleanup(LV2_Handle instance) {
  delete synth(instance);
}

LV2_State_Status save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle,
                      uint32_t /*flags*/, const LV2_Feature* const* /*features*/) {
  if (store == nullptr) return LV2_STATE_ERR_UNKNOWN;
  return synth(instance)->save(store, handle);
}

LV2_State_Status restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                         uint32_t /*flags*/, const LV2_Feature* const* /*features*/) {
  if (retrieve == nullptr) return LV2_STATE_ERR_UNKNOWN;
  try {
    return synth(instance)->restore(retrieve, handle);
  } catch (...) {
    return LV2_STATE_ERR_UNKNOWN;  // out of memory while keeping the name
  }
}

const LV2_State_Interface kStateInterface = {save, restore};

LV2_Worker_Status work(LV2_Handle instance, LV2_Worker_Respond_Function /*respond*/,
                       LV2_Worker_Respond_Handle /*handle*/, uint32_t size, const void* data) {
  try {
    return synth(instance)->work(size, data);
  } catch (...) {
    return LV2_WORKER_ERR_UNKNOWN;  // out of memory while reading the file
  }
}

// The worker hands its table over through the instance's own slot: nothing to answer.
LV2_Worker_Status workResponse(LV2_Handle /*instance*/, uint32_t /*size*/, const void* /*body*/) {
  return LV2_WORKER_SUCCESS;
}

const LV2_Worker_Interface kWorkerInterface = {work, workResponse, nullptr};

const void* extensionData(const char* uri) {
  if (uri != nullptr && std::strcmp(uri, LV2_STATE__interface) == 0) return &kStateInterface;
  if (uri != nullptr && std::strcmp(uri, LV2_WORKER__interface) == 0) return &kWorkerInterface;
  return nullptr;
}

const LV2_Descriptor kDescriptor = {kPluginUri, instantiate, connectPort, activate,
                                    run,        deactivate,  cleanup,     extensionData};

}  // namespace

}  // namespace Tindral::lv2

// Index 0 is Tindral; the module holds no other plug-in.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &Tindral::lv2::kDescriptor : nullptr;
}
