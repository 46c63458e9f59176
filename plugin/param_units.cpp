// Which section each parameter id belongs to.
#include "plugin/param_units.h"

#include "model/params.h"

namespace Tindral {

int32_t unitOfParam(int32_t id) {
  using namespace ParamId;
  if (id >= OscAOn && id < OscBOn) return 1;
  if (id >= OscBOn && id < SubLevel) return 2;
  if ((id >= SubLevel && id < FilterType) || id == Fm) return 3;
  if (id >= FilterType && id < AmpAttack) return 4;
  if (id >= AmpAttack && id < ModAttack) return 5;
  if (id >= ModAttack && id < LfoShape) return 6;
  if (id >= LfoShape && id < Glide) return 7;
  if (id >= HeatMix && id <= HeatHighLevel) return 8;
  if (id == ChorusMix) return 9;
  if (id >= DelayTime && id <= DelayMix) return 10;
  if (id == ReverbSize || id == ReverbMix) return 11;
  return 12;  // glide, velocity, bend range, volume and the performance controls
}

}  // namespace Tindral
