// The run-loop interface's out-of-line destructor.
#include "ui/run_loop.h"

namespace Tindral::ui {

RunLoop::~RunLoop() = default;

}  // namespace Tindral::ui
