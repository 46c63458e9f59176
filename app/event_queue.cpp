// EventQueue: the ring's two ends.
#include "app/event_queue.h"

#include <bit>

namespace Tindral {

// A power of two lets `mask_` replace a division: 5 gives 8 slots and mask 7, 0 gives one slot.
EventQueue::EventQueue(size_t capacity) : slots_(std::bit_ceil(capacity < 1 ? size_t{1} : capacity)) {
  mask_ = slots_.size() - 1;
}

size_t EventQueue::size() const {
  // `read_` is loaded first: `written_` only grows, so the later load cannot fall behind it.
  const uint64_t read = read_.load(std::memory_order_acquire);
  const uint64_t written = written_.load(std::memory_order_acquire);
  return written > read ? static_cast<size_t>(written - read) : 0;
}

bool EventQueue::push(const QueuedEvent& event) {
  producerRole_.check();
  const uint64_t written = written_.load(std::memory_order_relaxed);
  // The consumer's release of a slot happens before its reuse here.
  if (written - read_.load(std::memory_order_acquire) >= slots_.size()) return false;
  // Counters, not slot numbers, are compared above, so all slots can be filled: with 4 slots,
  // written 6 and read 2 is full, and once read is 3 the event goes into slot 2.
  slots_[written & mask_] = event;
  if (publishHook_) publishHook_(publishContext_);
  written_.store(written + 1, std::memory_order_release);
  return true;
}

const QueuedEvent* EventQueue::front() {
  consumerRole_.check();
  const uint64_t read = read_.load(std::memory_order_relaxed);
  if (read == written_.load(std::memory_order_acquire)) return nullptr;
  // The pointer is good only until pop(), after which the producer may overwrite the slot.
  return &slots_[read & mask_];
}

void EventQueue::pop() {
  consumerRole_.check();
  read_.store(read_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

}  // namespace Tindral
