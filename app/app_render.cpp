// The App as the sound output's renderer: the start and stop of the output, each opening's
// rate, the event batches from both queues, rendering and the recording capture.
#include "app/app.h"

namespace Tindral {

bool App::startAudio() {
  return audioOutput_.start(*this);
}

void App::stopAudio() {
  audioOutput_.stop();
}

void App::prepareToRender(int32_t sampleRate, uint32_t) {
  windowEvents_.releaseConsumer();
  midiEvents_.releaseConsumer();
  sampleRate_.exchange(sampleRate);
  engine_.setSampleRate(sampleRate);
}

void App::render(float* left, float* right, uint32_t frames) {
  applyEvents();
  engine_.render(left, right, static_cast<int32_t>(frames));
  recorder_.append(left, right, static_cast<int32_t>(frames), static_cast<double>(sampleRate_.load()));
}

template <typename Take>
void App::drainEvents(Take&& take) {
  // What is published now, and no more: producers posting all the while cannot keep one
  // block here.
  size_t window = windowEvents_.size();
  size_t midi = midiEvents_.size();
  while (window + midi > 0) {
    const QueuedEvent* w = window > 0 ? windowEvents_.front() : nullptr;
    const QueuedEvent* m = midi > 0 ? midiEvents_.front() : nullptr;
    const bool fromWindow = w && (!m || w->sequence < m->sequence);
    if (fromWindow) {
      take(w->event);
      windowEvents_.pop();
      --window;
    } else {
      take(m->event);
      midiEvents_.pop();
      --midi;
    }
  }
}

std::vector<AppEvent> App::takePendingEvents() {
  std::vector<AppEvent> events;
  drainEvents([&](const AppEvent& e) { events.push_back(e); });
  return events;
}

void App::applyEvent(const AppEvent& e) {
  switch (e.kind) {
    case kParameterEvent:
      engine_.setParam(e.number, e.value);
      break;
    case kNoteOnEvent:
      engine_.noteOn(e.number, static_cast<float>(e.value), -1);
      break;
    case kNoteOffEvent:
      engine_.noteOff(e.number, -1);
      break;
    default:
      engine_.reset();
      break;
  }
}

void App::applyEvents() {
  drainEvents([this](const AppEvent& e) { applyEvent(e); });
  catchUpAfterDrops();
}

void App::catchUpAfterDrops() {
  const uint64_t dropped = droppedEvents_.load(std::memory_order_acquire);
  if (dropped == droppedSeen_) return;
  droppedSeen_ = dropped;
  // The mirror holds every posted parameter's last value and the flags every held note,
  // written before the drop was counted. Setting a value the engine has is harmless, and
  // so is releasing a note that does not sound.
  for (size_t id = 0; id < mirror_.size(); ++id)
    if (mirrorPosted_[id].load()) engine_.setParam(static_cast<int32_t>(id), mirror_[id].load());
  for (int32_t note = 0; note < 128; ++note)
    if (!noteDown_[static_cast<size_t>(note)].load()) engine_.noteOff(note, -1);
}

}  // namespace Tindral
