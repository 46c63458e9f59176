// The module initialisation registry, the entry count and the module's own location.
#include "sdk/module_init.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace Tindral::sdk {
namespace {

struct Registered {
  ModuleFunction function;
  uint32_t order;
};

// Function-local statics: the registering objects may be constructed during static
// initialisation of any translation unit, before this one's namespace-scope objects.
std::vector<Registered>& initializers() {
  static std::vector<Registered> list;
  return list;
}
std::vector<Registered>& terminators() {
  static std::vector<Registered> list;
  return list;
}

void add(std::vector<Registered>& list, ModuleFunction function, uint32_t order) {
  // Keeps the list sorted by order; equal orders stay in registration order.
  auto at = std::upper_bound(list.begin(), list.end(), order,
                             [](uint32_t o, const Registered& r) { return o < r.order; });
  list.insert(at, Registered{std::move(function), order});
}

void runAll(const std::vector<Registered>& list) {
  for (const Registered& r : list) {
    if (r.function) r.function();
  }
}

int32_t gEntryCount = 0;
void* gHandle = nullptr;
std::string gFolder;

// Any address inside this library: dladdr names the file that contains it, which is the
// plug-in's shared object when linked into one, else the program.
void locationAnchor() {}

std::string folderOfThisModule() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&locationAnchor), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  // The name is as the module was loaded (or the program started), possibly relative.
  std::string path = info.dli_fname;
  if (char* resolved = realpath(info.dli_fname, nullptr)) {
    path = resolved;
    std::free(resolved);
  }
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

ModuleInitializer::ModuleInitializer(ModuleFunction function, uint32_t order) {
  add(initializers(), std::move(function), order);
}

ModuleTerminator::ModuleTerminator(ModuleFunction function, uint32_t order) {
  add(terminators(), std::move(function), order);
}

bool initModule() {
  if (++gEntryCount == 1) {
    if (gFolder.empty()) gFolder = folderOfThisModule();
    runAll(initializers());
  }
  return true;
}

bool exitModule() {
  // An unmatched exit is refused rather than counted below zero, so that a later entry
  // still runs the initialisers.
  if (gEntryCount <= 0) return false;
  if (--gEntryCount == 0) {
    runAll(terminators());
    gHandle = nullptr;
  }
  return true;
}

int32_t moduleEntryCount() {
  return gEntryCount;
}

void setModuleHandle(void* handle) {
  gHandle = handle;
}
void* moduleHandle() {
  return gHandle;
}

const std::string& moduleFolder() {
  if (gFolder.empty()) gFolder = folderOfThisModule();
  return gFolder;
}

}  // namespace Tindral::sdk
