// Pass-through until the stage is written.
#include "engine/heat.h"

#include <cmath>

namespace Tindral {

double heatCurve(int32_t, double drive, double x) { return std::tanh(drive * x); }

void Heat::process(float*, float*, int32_t, const double*, double) {}
void Heat::clear() {}

}  // namespace Tindral
