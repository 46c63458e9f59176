// A parameter reader over the editor's host: normalized values as the host holds them,
// plain values through the parameter table's mapping (the same one the host's parameters
// use). User-interface thread only.
#pragma once

#include "editor/editor_host.h"
#include "editor/param_reader.h"

namespace Tindral {

class HostReader final : public ParamReader {
 public:
  // The host is not owned and must outlive the reader.
  explicit HostReader(const EditorHost& host) : host_(host) {}

  double normalized(int32_t id) const override { return host_.parameterValue(id); }

 private:
  const EditorHost& host_;
};

}  // namespace Tindral
