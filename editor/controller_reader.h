// A parameter reader over an edit controller: normalized values through its
// getParamNormalized, plain values through its normalizedParamToPlain, which the
// controller's parameters map with the parameter table.
#pragma once

#include "editor/param_reader.h"

namespace Steinberg::Vst {
class IEditController;
}

namespace Tindral {

class ControllerReader final : public ParamReader {
 public:
  // The controller is not owned and must outlive the reader; null reads every
  // parameter as its default.
  explicit ControllerReader(Steinberg::Vst::IEditController* controller) : controller_(controller) {}

  double normalized(int32_t id) const override;
  double plain(int32_t id) const override;

 private:
  Steinberg::Vst::IEditController* controller_;
};

}  // namespace Tindral
