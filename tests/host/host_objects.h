// The host-side objects a process call carries: parameter-change queues (input, and output
// for what the plug-in reports) and an event list. Host-owned (the plug-in only reads them during the call),
// so reference counting is a no-op. Capacities are reserved up front so that reading them allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace Tindral::test {

class ParamValueQueue : public Steinberg::Vst::IParamValueQueue {
 public:
  explicit ParamValueQueue(Steinberg::Vst::ParamID id) : id_(id) { points_.reserve(64); }

  Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id_; }
  void clearPoints() { points_.clear(); }
  Steinberg::int32 PLUGIN_API getPointCount() override {
    return static_cast<Steinberg::int32>(points_.size());
  }
  Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                         Steinberg::Vst::ParamValue& value) override;
  Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                         Steinberg::int32& index) override;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

 private:
  Steinberg::Vst::ParamID id_;
  std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points_;
};

class ParameterChanges : public Steinberg::Vst::IParameterChanges {
 public:
  ParameterChanges() { queues_.reserve(128); }

  // Adds a point to the id's queue (made on first use).
  void add(Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value);
  void clear() { queues_.clear(); }
  // Empties every queue but keeps them, so a plug-in adding to them again allocates
  // nothing (a host's output list between two blocks).
  void clearPoints() {
    for (auto& queue : queues_) queue->clearPoints();
  }
  // The last value the list holds for id (nothing when it has none).
  std::optional<double> last(Steinberg::Vst::ParamID id) const;

  Steinberg::int32 PLUGIN_API getParameterCount() override {
    return static_cast<Steinberg::int32>(queues_.size());
  }
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                Steinberg::int32& index) override;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

 private:
  std::vector<std::unique_ptr<ParamValueQueue>> queues_;
};

class EventList : public Steinberg::Vst::IEventList {
 public:
  EventList() { events_.reserve(256); }

  void noteOn(Steinberg::int32 offset, Steinberg::int16 pitch, float velocity, Steinberg::int32 noteId = -1);
  void noteOff(Steinberg::int32 offset, Steinberg::int16 pitch, Steinberg::int32 noteId = -1);
  void clear() { events_.clear(); }

  Steinberg::int32 PLUGIN_API getEventCount() override {
    return static_cast<Steinberg::int32>(events_.size());
  }
  Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
  Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

 private:
  std::vector<Steinberg::Vst::Event> events_;
};

}  // namespace Tindral::test
