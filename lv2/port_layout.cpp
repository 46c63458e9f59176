// The control ports' parameter ids, taken from the table once.
#include "lv2/port_layout.h"

namespace Tindral::lv2 {

namespace {

ControlPorts makeControlPorts() {
  ControlPorts ports;
  for (const ParamSpec& spec : kParamSpecs) {
    if (!spec.performance) ports.ids[static_cast<size_t>(ports.count++)] = spec.id;
  }
  return ports;
}

}  // namespace

const ControlPorts& controlPorts() {
  static const ControlPorts ports = makeControlPorts();
  return ports;
}

}  // namespace Tindral::lv2
