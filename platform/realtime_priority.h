// Real-time scheduling for the calling thread, where the system allows it, and back.
#pragma once

namespace Tindral::platform {

// Asks for round-robin-free FIFO scheduling at a priority within the user's limit; true
// when granted. A refusal leaves the thread as it was and is not an error.
bool raiseToRealtimePriority();
// Returns the calling thread to normal scheduling (for a thread that only waits for a
// while); harmless when it never had real-time priority.
void releaseRealtimePriority();

}  // namespace Tindral::platform
