// What the display views read: the current value of a parameter, normalized or plain.
// The editor hands its views a reader over its host (HostReader); tests, the
// gallery and the benchmarks hand them a table of values (ParamValues). Views keep a
// pointer to their reader, which must outlive them. User-interface thread only.
#pragma once

#include <cstdint>

#include "model/params.h"

namespace Tindral {

class ParamReader {
 public:
  virtual ~ParamReader() = default;

  // The normalized value 0..1 of a parameter; 0 <= id < kParamCount is the caller's
  // guarantee.
  virtual double normalized(int32_t id) const = 0;

  // The plain value in the parameter's own unit and range. By default the parameter
  // table's mapping of normalized(id).
  virtual double plain(int32_t id) const { return toPlain(paramSpec(id), normalized(id)); }
};

}  // namespace Tindral
