// EventQueue: the events of one producer thread (the window's, or the MIDI reader's) on
// their way to the audio thread, in a ring of slots allocated once when the App is made.
// No lock is needed because each side writes one index only: the producer fills the slot
// after the last published one and then publishes it by advancing `written_` (release);
// the consumer reads slots up to `written_` (acquire) and gives them back by advancing
// `read_` (release), which the producer reads (acquire) before reusing a slot. Neither
// side ever waits for the other: a producer stopped anywhere, even between filling a slot
// and publishing it, leaves the consumer seeing exactly the events published before, and a
// consumer that stops taking leaves the producer a full queue, which push reports.
#pragma once

#include "app/app_event.h"
#include "app/thread_role.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tindral {

// An event with its place in line among the events of every producer, so the audio
// thread can apply the events of several queues in the order they were posted, and the
// time it was posted (monotonic nanoseconds), so the audio thread can place it in a block
// as far from the block's end as it arrived before the block began.
struct QueuedEvent {
  AppEvent event;
  uint64_t sequence = 0;
  int64_t postedNs = 0;
};

class EventQueue {
 public:
  // Room for `capacity` events (at least 1, rounded up to a power of two); allocates.
  explicit EventQueue(size_t capacity);
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  size_t capacity() const { return slots_.size(); }
  // Events published and not yet taken; exact on either end's thread while the other end
  // is idle, a snapshot otherwise.
  size_t size() const;

  // --- the producer thread (one per queue; role-checked)
  // Appends the event; false when the queue is full, and then nothing is written.
  bool push(const QueuedEvent& event);

  // --- the consumer thread (the audio thread; role-checked). Never allocate, lock or wait.
  // The oldest published event, or null when there is none.
  const QueuedEvent* front();
  // Gives the front slot back; only after front() returned an event.
  void pop();
  // The next thread to take events becomes the consumer (each opening of a device may
  // render on a new thread).
  void releaseConsumer() { consumerRole_.release(); }

  // Test seam: called on the producer thread after a slot is filled and before it is
  // published. Set it while no push runs.
  using PublishHook = void (*)(void* context);
  void setPublishHook(PublishHook hook, void* context) {
    publishHook_ = hook;
    publishContext_ = context;
  }

 private:
  std::vector<QueuedEvent> slots_;
  size_t mask_ = 0;
  // Counters that only grow (64 bits never wrap); the slot is the counter & mask_. Each on
  // its own cache line, so the two threads do not share one.
  alignas(64) std::atomic<uint64_t> written_{0};
  alignas(64) std::atomic<uint64_t> read_{0};
  alignas(64) ThreadRole producerRole_{"an event queue's producer end"};
  ThreadRole consumerRole_{"an event queue's consumer end"};
  PublishHook publishHook_ = nullptr;
  void* publishContext_ = nullptr;
};

}  // namespace Tindral
