// What the module's factory announces: the vendor, and the two classes with their ids,
// categories, names, flags and version. Read by the factory and by the build step that
// writes the bundle's moduleinfo.json, so the two can never disagree.
#pragma once

#include <array>

#include "model/vendor.h"
#include "plugin/plugin_ids.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace Tindral {

// The module's name (the bundle is <name>.vst3) and the version of both classes.
inline constexpr const char* kModuleName = "Tindral";
inline constexpr const char* kPluginVersion = "0.5";

enum class FactoryClassKind { kProcessor, kController };

struct FactoryClass {
  FactoryClassKind kind;
  const Steinberg::FUID& id;
  const char* category;
  const char* name;
  Steinberg::uint32 flags;
  const char* subCategories;  // '|'-separated, as PClassInfo2 carries them
};

// In registration order.
inline std::array<FactoryClass, 2> factoryClasses() {
  return {{
      {FactoryClassKind::kProcessor, kProcessorUID, kVstAudioEffectClass, "Tindral",
       Steinberg::Vst::kDistributable, Steinberg::Vst::PlugType::kInstrumentSynth},
      {FactoryClassKind::kController, kControllerUID, kVstComponentControllerClass, "Tindral Controller", 0,
       ""},
  }};
}

// The PClassInfo2 the factory registers for one class (many instances, the factory's
// vendor, this SDK's version string).
inline Steinberg::PClassInfo2 classInfoOf(const FactoryClass& entry) {
  Steinberg::TUID id;
  entry.id.toTUID(id);
  return Steinberg::PClassInfo2(id, Steinberg::PClassInfo::kManyInstances, entry.category, entry.name,
                                static_cast<Steinberg::int32>(entry.flags), entry.subCategories, "",
                                kPluginVersion, kVstVersionString);
}

inline Steinberg::PFactoryInfo factoryInfo() {
  return Steinberg::PFactoryInfo(kVendorName, kVendorUrl, "", Steinberg::PFactoryInfo::kUnicode);
}

}  // namespace Tindral
