// tindral-plugin-create: a fresh process that does what a host's scan does with the
// plug-in, timed from inside: load the module, enter it, get the factory, create and
// initialise the processor and the controller. Then it repeats the creation (without the
// load) a number of times. Prints "<first ns> <warm ns per creation>" on stdout.
// Usage: tindral-plugin-create BUNDLE_BINARY [WARM_COUNT]
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Holds one reference to each object. Null means not created, which is how destroy() knows what to
// skip.
struct Pair {
  IComponent* component = nullptr;
  IEditController* controller = nullptr;
};

// Takes the factory's first class as the processor, then asks that processor which controller
// class belongs to it. `out` is filled step by step, so a failure at the controller leaves the
// component set.
bool create(IPluginFactory* factory, FUnknown* host, Pair& out) {
  PClassInfo info;
  if (factory->getClassInfo(0, &info) != kResultOk) return false;
  void* obj = nullptr;
  if (factory->createInstance(info.cid, IComponent::iid, &obj) != kResultOk) return false;
  out.component = static_cast<IComponent*>(obj);
  if (out.component->initialize(host) != kResultOk) return false;
  TUID controllerId;
  if (out.component->getControllerClassId(controllerId) != kResultTrue) return false;
  if (factory->createInstance(controllerId, IEditController::iid, &obj) != kResultOk) return false;
  out.controller = static_cast<IEditController*>(obj);
  return out.controller->initialize(host) == kResultOk;
}

// Undoes create() in reverse order. terminate() has to precede release(), which may free the
// object; the final reset makes a second call harmless.
void destroy(Pair& pair) {
  if (pair.controller != nullptr) {
    pair.controller->terminate();
    pair.controller->release();
  }
  if (pair.component != nullptr) {
    pair.component->terminate();
    pair.component->release();
  }
  pair = Pair{};
}

long long nanosecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s BUNDLE_BINARY [WARM_COUNT]\n", argv[0]);
    return 2;
  }
  // Text that is no number gives 0, which skips the warm loop.
  const int warmCount = argc > 2 ? std::atoi(argv[2]) : 10;
  HostApplication host;

  // The clock starts after the host object exists and before dlopen, so loading counts but host
  // setup does not.
  const auto start = std::chrono::steady_clock::now();
  void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
  auto exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
  auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
  // The module's entry must succeed before the factory is requested.
  if (entry == nullptr || exit == nullptr || getFactory == nullptr || !entry(handle)) return 1;
  IPluginFactory* factory = getFactory();
  Pair first;
  if (factory == nullptr || !create(factory, &host, first)) return 1;
  // Read before destroy(), keeping teardown out of the figure.
  const long long firstNs = nanosecondsSince(start);
  destroy(first);

  long long warmNs = 0;
  for (int i = 0; i < warmCount; ++i) {
    Pair pair;
    // Timed per creation for the same reason: 10 creations totalling 25,000,000 ns print as
    // 2,500,000.
    const auto t = std::chrono::steady_clock::now();
    if (!create(factory, &host, pair)) return 1;
    warmNs += nanosecondsSince(t);
    destroy(pair);
  }

  // The factory's code lives in the module, so it is released before ModuleExit, and unloading
  // comes last.
  factory->release();
  exit();
  dlclose(handle);
  // The benchmark's sscanf expects exactly these two integers; the check avoids dividing by zero.
  std::printf("%lld %lld\n", firstNs, warmCount > 0 ? warmNs / warmCount : 0);
  return 0;
}
