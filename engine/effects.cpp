// Pass-through until the effects are written.
#include "engine/effects.h"

namespace Tindral {

Effects::Effects() { prepare(44100.0); }
void Effects::prepare(double sampleRate) { sampleRate_ = sampleRate; clear(); }
void Effects::clear() {}
void Effects::process(float*, float*, int32_t, const double*) {}

}  // namespace Tindral
