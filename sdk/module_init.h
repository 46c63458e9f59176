// Module initialisation: a registry of functions that run once when the module is first
// entered (initialisers) and once when it is left for the last time (terminators), with
// the entry counting that hosts rely on. The plug-in's exported entry points and the
// standalone program both go through initModule / exitModule. Host main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Tindral::sdk {

using ModuleFunction = std::function<void()>;

// Registering objects, meant as namespace-scope statics: the function is added to the
// registry when the static is constructed. Functions run by ascending `order`, those of
// equal order in registration order.
struct ModuleInitializer {
  explicit ModuleInitializer(ModuleFunction function, uint32_t order = 0);
};
struct ModuleTerminator {
  explicit ModuleTerminator(ModuleFunction function, uint32_t order = 0);
};

// Counts one more entry; the first runs the initialisers. Always true.
bool initModule();
// Counts one entry down; when the count reaches zero runs the terminators. False (and
// nothing done) for an exit without a matching entry.
bool exitModule();
// Number of entries not yet matched by an exit.
int32_t moduleEntryCount();

// The handle the host loaded the module with (null in the standalone program or before
// the first entry), and the folder that holds the module file (or the program), without
// a trailing slash. Both are set by the module entry.
void setModuleHandle(void* handle);
void* moduleHandle();
const std::string& moduleFolder();

}  // namespace Tindral::sdk
