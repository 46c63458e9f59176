// EditHistory: the editor's undo and redo steps, kept by whatever the editor edits. A step is
// what one gesture changed (a drag, a typed value, a preset load, a paste, an A/B switch):
// per parameter its value before the step and after it. It knows no plug-in format and
// sends nothing: its owner applies a step's values as edits.
//
// Owned and called on the user-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace Tindral {

class EditHistory {
 public:
  // More than a musician goes back by hand; the oldest step goes first.
  static constexpr size_t kMaxSteps = 200;

  struct Change {
    int32_t id;
    double before;
    double after;
  };
  using Step = std::vector<Change>;

  // Opens a step; steps opened while one is open (overlapping gestures) join it, and the
  // step closes with the last endStep.
  void beginStep();
  // A parameter's value went from before to after. Inside a step the first before and the
  // last after of each id are kept; outside one the change is a step of its own.
  void record(int32_t id, double before, double after);
  // Closes the step; one that changed nothing in the end is dropped, any other becomes the
  // newest undo step and clears the redo steps.
  void endStep();
  bool stepOpen() const { return depth_ > 0; }

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  // Moves the newest undo step to the redo steps and returns it (its befores are what to
  // apply); empty when there is none or a step is open.
  Step takeUndo();
  // Moves the newest redo step back to the undo steps and returns it (apply its afters).
  Step takeRedo();
  size_t undoCount() const { return undo_.size(); }
  void clear();

 private:
  std::deque<Step> undo_;
  std::vector<Step> redo_;
  Step open_;
  int32_t depth_ = 0;
};

}  // namespace Tindral
