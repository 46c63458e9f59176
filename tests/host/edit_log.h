// The host's side of a controller's edits, as a host's component handler sees them.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace Tindral::test {

// Every begin, perform and end in order, as "b24", "p24", "e24", and the last value
// performed per id. Host-owned, so reference counting is a no-op.
class EditLog : public Steinberg::Vst::IComponentHandler {
 public:
  using ParamID = Steinberg::Vst::ParamID;
  Steinberg::tresult PLUGIN_API beginEdit(ParamID id) override { return add('b', id); }
  Steinberg::tresult PLUGIN_API performEdit(ParamID id, Steinberg::Vst::ParamValue value) override {
    last[id] = value;
    return add('p', id);
  }
  Steinberg::tresult PLUGIN_API endEdit(ParamID id) override { return add('e', id); }
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IComponentHandler::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid)) {
      *obj = this;
      return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

  bool has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
  void clear() {
    log.clear();
    last.clear();
  }

  std::vector<std::string> log;
  std::map<ParamID, double> last;

 private:
  Steinberg::tresult add(char kind, ParamID id) {
    log.push_back(kind + std::to_string(id));
    return Steinberg::kResultOk;
  }
};

}  // namespace Tindral::test
