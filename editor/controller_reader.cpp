// Reading parameter values from an edit controller.
#include "editor/controller_reader.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace Tindral {

// Reads a parameter from the edit controller; with a null controller, normalized() gives the
// table's default in normalized form and plain() defers to the base reader.
double ControllerReader::normalized(int32_t id) const {
  const ParamSpec& spec = paramSpec(id);
  if (!controller_) return toNormalized(spec, spec.defaultValue);
  return controller_->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id));
}

double ControllerReader::plain(int32_t id) const {
  if (!controller_) return ParamReader::plain(id);
  return controller_->normalizedParamToPlain(static_cast<Steinberg::Vst::ParamID>(id), normalized(id));
}

}  // namespace Tindral
