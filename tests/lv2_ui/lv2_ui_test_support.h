// Test support for the LV2 UI: what a host receives from the UI (port writes and touches),
// recorded in order.
#pragma once

#include <lv2/ui/ui.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Tindral::lv2::test {

struct HostRecord {
  struct Write {
    uint32_t port;
    uint32_t size;
    uint32_t protocol;
    float value;
    std::vector<uint8_t> bytes;  // the buffer as written
  };
  std::vector<Write> writes;
  // "t5+ w5 t5-" style: touches and writes in the order they came.
  std::string log;

  static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                    const void* buffer) {
    auto* self = static_cast<HostRecord*>(controller);
    float value = 0;
    if (size == sizeof value && buffer) std::memcpy(&value, buffer, sizeof value);
    const auto* data = static_cast<const uint8_t*>(buffer);
    self->writes.push_back({port, size, protocol, value,
                            data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>{}});
    self->add('w', port, "");
  }
  static void touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
    static_cast<HostRecord*>(handle)->add('t', port, grabbed ? "+" : "-");
  }
  void add(char kind, uint32_t port, const char* suffix) {
    if (!log.empty()) log.push_back(' ');
    log.push_back(kind);
    log.append(std::to_string(port));
    log.append(suffix);
  }
  void clear() {
    writes.clear();
    log.clear();
  }
};

}  // namespace Tindral::lv2::test
