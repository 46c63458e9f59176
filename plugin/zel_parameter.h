// One host parameter bound to its row of the parameter table: the row decides the
// plain-value mapping and the display and typed text, the SDK base keeps the value.
#pragma once

#include "model/params.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace Tindral {

class ZelParameter : public Steinberg::Vst::Parameter {
 public:
  // Fills in the host-facing information (titles, units, steps, default, flags) from the
  // row and starts at the row's default value.
  explicit ZelParameter(const ParamSpec& spec);

  void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
  bool fromString(const Steinberg::Vst::TChar* string,
                  Steinberg::Vst::ParamValue& valueNormalized) const override;
  Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
  Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

  const ParamSpec& spec() const { return spec_; }

 private:
  const ParamSpec& spec_;
};

}  // namespace Tindral
