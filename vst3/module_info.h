// The bundle's Contents/Resources/moduleinfo.json: the factory and its classes as JSON, so
// a host can list the plug-in without loading it.
#pragma once

#include <string>

namespace Tindral {

// The whole file, from the data the factory registers (vst3/factory_classes.h).
std::string moduleInfoJson();

}  // namespace Tindral
