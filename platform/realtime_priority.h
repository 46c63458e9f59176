// Real-time scheduling for the calling thread, where the system allows it.
#pragma once

namespace Tindral::platform {

// Asks for round-robin-free FIFO scheduling at a priority within the user's limit; true
// when granted. A refusal leaves the thread as it was and is not an error.
bool raiseToRealtimePriority();

}  // namespace Tindral::platform
