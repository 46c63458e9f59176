// ALSA's library prints its errors on standard error by default; the program reports
// device trouble in its status line instead, so the back ends silence the library.
#pragma once

namespace Tindral::platform {

// Idempotent; process-wide.
void silenceAlsaErrors();

}  // namespace Tindral::platform
