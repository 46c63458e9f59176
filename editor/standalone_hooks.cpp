// The process-wide standalone hooks pointer.
#include "editor/standalone_hooks.h"

namespace Tindral {

StandaloneHooks*& standaloneHooks() {
  static StandaloneHooks* hooks = nullptr;
  return hooks;
}

}  // namespace Tindral
