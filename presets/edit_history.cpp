// EditHistory: gathering a step's changes and moving steps between undo and redo.
#include "presets/edit_history.h"

#include <algorithm>

namespace Tindral {

void EditHistory::beginStep() {
  ++depth_;
}

// Outside a step this opens one, records again at depth 1 and closes it. Inside, (5, 0.2, 0.4)
// then (5, 0.4, 0.7) gather as one change from 0.2 to 0.7.
void EditHistory::record(int32_t id, double before, double after) {
  if (depth_ == 0) {
    beginStep();
    record(id, before, after);
    endStep();
    return;
  }
  auto it = std::find_if(open_.begin(), open_.end(), [id](const Change& c) { return c.id == id; });
  if (it == open_.end())
    open_.push_back({id, before, after});
  else
    it->after = after;
}

void EditHistory::endStep() {
  // After clear() in mid-gesture the gesture's own endStep arrives unmatched; it must not take the
  // depth below 0.
  if (depth_ == 0) return;
  if (--depth_ > 0) return;
  Step step;
  step.swap(open_);
  std::erase_if(step, [](const Change& c) { return c.before == c.after; });
  if (step.empty()) return;
  undo_.push_back(std::move(step));
  if (undo_.size() > kMaxSteps) undo_.pop_front();
  redo_.clear();
}

EditHistory::Step EditHistory::takeUndo() {
  // Refused while a step is open: its endStep would clear redo_ and with it the step just moved
  // there.
  if (undo_.empty() || depth_ > 0) return {};
  Step step = std::move(undo_.back());
  undo_.pop_back();
  redo_.push_back(step);
  return step;
}

EditHistory::Step EditHistory::takeRedo() {
  if (redo_.empty() || depth_ > 0) return {};
  Step step = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back(step);
  return step;
}

void EditHistory::clear() {
  undo_.clear();
  redo_.clear();
  open_.clear();
  depth_ = 0;
}

}  // namespace Tindral
