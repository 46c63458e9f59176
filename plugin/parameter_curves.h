// A block's automation as the host sends it: per parameter a queue of points that trace a
// curve of straight lines, starting from the value before the block (a point at offset
// -1) through each point, and level after the last one. The processor asks for the
// curves' values at the start of each 16-frame chunk the engine renders, so a long block
// follows a sweep within 16 frames.
//
// Audio thread only (inside process); allocates nothing, holds the queues only for the
// block they came with.
#pragma once

#include <array>
#include <cstdint>

#include "model/params.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace Tindral {

class ParameterCurves {
 public:
  // Takes the block's queues (null: none). Queues of ids outside 0..68 are ignored.
  // before(id) gives an id's value before the block, where its curve starts; set(id, value)
  // receives at once the last value of a queue beyond kMaxCurves.
  template <typename Before, typename Set>
  void start(Steinberg::Vst::IParameterChanges* changes, Before&& before, Set&& set);

  // Gives set(id, value) the value at frame t (0 first, then rising) of every curve that
  // had not yet reached its last point; the others keep the value last given.
  template <typename Set>
  void applyAt(int32_t t, Set&& set);

  // Whether some curve still moves after the frame of the last applyAt.
  bool moving() const { return count_ > 0; }

  // At the end of the block: every curve still moving is given its last point's value, so
  // the block leaves each parameter where its queue ends (points past the block included).
  template <typename Set>
  void finish(Set&& set);

 private:
  struct Curve {
    Steinberg::Vst::IParamValueQueue* queue;
    int32_t id;
    int32_t pointCount;
    int32_t nextPoint;  // the index after (x2, y2)
    double x1, y1;      // the point the current line starts at
    double x2, y2;      // the point it runs to
  };

  // Loads the next readable point into (x2, y2); false when there is none.
  static bool loadNext(Curve& c);
  // Moves the curve past every point at or before t; false when it has passed its last.
  static bool advance(Curve& c, int32_t t);

  // More queues than ids are a damaged host's; their last points apply at once.
  static constexpr int32_t kMaxCurves = kParamCount;
  std::array<Curve, kMaxCurves> curves_{};
  int32_t count_ = 0;  // curves_[0..count_) still move
};

inline bool ParameterCurves::loadNext(Curve& c) {
  while (c.nextPoint < c.pointCount) {
    Steinberg::int32 offset = 0;
    Steinberg::Vst::ParamValue value = 0.0;
    const bool read = c.queue->getPoint(c.nextPoint++, offset, value) == Steinberg::kResultOk;
    if (!read) continue;  // an unreadable point is skipped
    c.x2 = offset;
    c.y2 = value;
    return true;
  }
  return false;
}

inline bool ParameterCurves::advance(Curve& c, int32_t t) {
  while (t >= c.x2) {
    c.x1 = c.x2;
    c.y1 = c.y2;
    if (!loadNext(c)) return false;
  }
  return true;
}

template <typename Before, typename Set>
void ParameterCurves::start(Steinberg::Vst::IParameterChanges* changes, Before&& before, Set&& set) {
  count_ = 0;
  if (changes == nullptr) return;
  const Steinberg::int32 queueCount = changes->getParameterCount();
  for (Steinberg::int32 i = 0; i < queueCount; ++i) {
    Steinberg::Vst::IParamValueQueue* queue = changes->getParameterData(i);
    if (queue == nullptr) continue;
    const Steinberg::Vst::ParamID id = queue->getParameterId();
    if (id >= static_cast<Steinberg::Vst::ParamID>(kParamCount)) continue;
    Curve c{queue,
            static_cast<int32_t>(id),
            queue->getPointCount(),
            0,
            -1.0,
            before(static_cast<int32_t>(id)),
            0.0,
            0.0};
    if (!loadNext(c)) continue;  // no readable point: the parameter stays as it is
    if (count_ == kMaxCurves) {
      double last = c.y2;
      while (loadNext(c)) last = c.y2;
      set(c.id, last);
      continue;
    }
    curves_[count_++] = c;
  }
}

template <typename Set>
void ParameterCurves::applyAt(int32_t t, Set&& set) {
  for (int32_t i = 0; i < count_;) {
    Curve& c = curves_[i];
    if (!advance(c, t)) {
      set(c.id, c.y1);  // past its last point: level from here on
      c = curves_[--count_];
      continue;
    }
    // On the line from (x1, y1) to (x2, y2), x1 <= t < x2; at a point exactly its value.
    const double value = t == c.x1 ? c.y1 : c.y1 + (c.y2 - c.y1) / (c.x2 - c.x1) * (t - c.x1);
    set(c.id, value);
    ++i;
  }
}

template <typename Set>
void ParameterCurves::finish(Set&& set) {
  for (int32_t i = 0; i < count_; ++i) {
    Curve& c = curves_[i];
    double last = c.y2;
    while (loadNext(c)) last = c.y2;
    set(c.id, last);
  }
  count_ = 0;
}

}  // namespace Tindral
