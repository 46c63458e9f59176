// Parameter-change queues and the event list of the test host.
#include "tests/host/host_objects.h"

namespace Tindral::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
  // An index outside the list leaves both output arguments as the caller had them.
  if (index < 0 || index >= getPointCount()) return kResultFalse;
  sampleOffset = points_[static_cast<size_t>(index)].first;
  value = points_[static_cast<size_t>(index)].second;
  return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
  // Taken before the append, the count is the new point's index: 0 for the first. Points stay in
  // the order they were added and are not sorted by offset.
  index = getPointCount();
  points_.emplace_back(sampleOffset, value);
  return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface(const TUID iid, void** obj) {
  // The macro returns from the function on a match, after adding a reference. The lines below it
  // are reached only for an unknown interface.
  QUERY_INTERFACE(iid, obj, FUnknown::iid, IParamValueQueue)
  QUERY_INTERFACE(iid, obj, IParamValueQueue::iid, IParamValueQueue)
  *obj = nullptr;
  return kNoInterface;
}

void ParameterChanges::add(ParamID id, int32 offset, double value) {
  int32 index = 0;
  int32 pointIndex = 0;
  // addParameterData finds or makes the queue and so does not return null, which allows the
  // chained call. Both indices are required outputs that nobody needs here.
  addParameterData(id, index)->addPoint(offset, value, pointIndex);
}

std::optional<double> ParameterChanges::last(ParamID id) const {
  for (const auto& queue : queues_) {
    // Queues emptied by clearPoints stay in the list, so one without points counts as holding no
    // value.
    if (queue->getParameterId() != id || queue->getPointCount() == 0) continue;
    int32 offset = 0;
    ParamValue value = 0;
    // Last means added last, not latest in time: after points at offsets 100 and then 50, the
    // value at 50 is returned.
    queue->getPoint(queue->getPointCount() - 1, offset, value);
    return value;
  }
  return std::nullopt;
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return queues_[static_cast<size_t>(index)].get();
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index) {
  // Searching first keeps one queue per id, so the points of a parameter are never spread over two
  // queues.
  for (size_t i = 0; i < queues_.size(); ++i) {
    if (queues_[i]->getParameterId() == id) {
      index = static_cast<int32>(i);
      return queues_[i].get();
    }
  }
  index = getParameterCount();
  queues_.push_back(std::make_unique<ParamValueQueue>(id));
  // The queue is held by unique_ptr, so this pointer survives growth of the vector and ends only
  // with clear() or the list itself.
  return queues_.back().get();
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj) {
  QUERY_INTERFACE(iid, obj, FUnknown::iid, IParameterChanges)
  QUERY_INTERFACE(iid, obj, IParameterChanges::iid, IParameterChanges)
  *obj = nullptr;
  return kNoInterface;
}

void EventList::noteOn(int32 offset, int16 pitch, float velocity, int32 noteId) {
  // Zeroing the event puts it on bus 0 and clears the fields not set below. Events keep the order
  // of the calls, so the caller adds them by rising offset.
  Event e{};
  e.sampleOffset = offset;
  e.type = Event::kNoteOnEvent;
  e.noteOn.pitch = pitch;
  e.noteOn.velocity = velocity;
  e.noteOn.noteId = noteId;
  events_.push_back(e);
}

void EventList::noteOff(int32 offset, int16 pitch, int32 noteId) {
  Event e{};
  e.sampleOffset = offset;
  e.type = Event::kNoteOffEvent;
  e.noteOff.pitch = pitch;
  e.noteOff.noteId = noteId;
  events_.push_back(e);
}

tresult PLUGIN_API EventList::getEvent(int32 index, Event& e) {
  if (index < 0 || index >= getEventCount()) return kResultFalse;
  e = events_[static_cast<size_t>(index)];
  return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Event& e) {
  // The list keeps its own copy, so the caller may reuse the event afterwards.
  events_.push_back(e);
  return kResultOk;
}

tresult PLUGIN_API EventList::queryInterface(const TUID iid, void** obj) {
  QUERY_INTERFACE(iid, obj, FUnknown::iid, IEventList)
  QUERY_INTERFACE(iid, obj, IEventList::iid, IEventList)
  *obj = nullptr;
  return kNoInterface;
}

}  // namespace Tindral::test
