// The App as the sound output's renderer: the start and stop of the output, each opening's
// rate, the events of both queues placed at their frames in the block (rendering in pieces
// between them) and the recording capture.
#include "app/app.h"

#include "engine/voice.h"
#include "plugin/controller.h"
#include "plugin/meter_params.h"

#include <algorithm>
#include <chrono>

namespace Tindral {

bool App::startAudio() {
  return audioOutput_->start(*this);
}

void App::stopAudio() {
  audioOutput_->stop();
}

void App::prepareToRender(int32_t sampleRate, uint32_t) {
  windowEvents_.releaseConsumer();
  midiEvents_.releaseConsumer();
  sampleRate_.exchange(sampleRate);
  engine_.setSampleRate(sampleRate);
  openingStarts_ = true;
}

void App::render(float* left, float* right, uint32_t frames) {
  const auto started = std::chrono::steady_clock::now();
  blockLeft_ = left;
  blockRight_ = right;
  blockFrames_ = static_cast<int32_t>(frames);
  blockDone_ = 0;
  blockNs_ = eventClock_();
  if (tuningSlot_.take(tuningTaken_)) engine_.setTuning(tuningTaken_);
  drainEvents([this](const QueuedEvent& q) {
    // Events keep their order: none lands before the frame the last one landed at.
    const int32_t frame = std::max(frameOfEvent(q.postedNs), blockDone_);
    releaseDueNotes(frame);
    renderUpTo(frame);
    applyAtPosition(q.event);
  });
  catchUpAfterDrops();
  releaseDueNotes(blockFrames_);
  renderUpTo(blockFrames_);
  framesBefore_ += blockFrames_;
  openingStarts_ = false;
  const double rate = static_cast<double>(sampleRate_.load());
  recorder_.append(left, right, static_cast<int32_t>(frames), rate);

  const std::chrono::duration<double> work = std::chrono::steady_clock::now() - started;
  loadFollower_.add(work.count(), frames / rate);
  meterVoices_.store(engine_.soundingVoices(), std::memory_order_relaxed);
  meterLoad_.store(loadFollower_.load(), std::memory_order_relaxed);
  meterSteals_.store(engine_.voiceSteals(), std::memory_order_relaxed);
}

void App::publishMeters() {
  if (!controller) return;
  // As a host passes a processor's output parameters on: only what changed, so the
  // editor hears of nothing while nothing happens (the load in tenths of a percent).
  const double load =
      std::round(loadToNormalized(meterLoad_.load(std::memory_order_relaxed)) * 1000.0) / 1000.0;
  const std::pair<int32_t, double> figures[] = {
      {MeterId::Voices, voicesToNormalized(meterVoices_.load(std::memory_order_relaxed))},
      {MeterId::Load, load},
      {MeterId::Steals, stealsToNormalized(meterSteals_.load(std::memory_order_relaxed))},
  };
  for (const auto& [id, value] : figures) {
    const auto tag = static_cast<Steinberg::Vst::ParamID>(id);
    if (controller->getParamNormalized(tag) != value) controller->setParamNormalized(tag, value);
  }
}

int32_t App::frameOfEvent(int64_t postedNs) const {
  // The block plays the span of time that ended as its render began: an event posted when
  // that span began lands at frame 0, one posted just now at the end. Before an opening's
  // first block nothing played, so there is no timing to keep: its events start it.
  if (openingStarts_) return 0;
  const int64_t age = blockNs_ - postedNs;
  const int64_t rate = sampleRate_.load(std::memory_order_relaxed);
  const int64_t framesAgo = age <= 0 ? 0 : age / 1000 * rate / 1000000;
  const int64_t frame = static_cast<int64_t>(blockFrames_) - framesAgo;
  return static_cast<int32_t>(std::clamp<int64_t>(frame, 0, blockFrames_ - 1));
}

void App::renderUpTo(int32_t frame) {
  if (frame <= blockDone_) return;
  engine_.render(blockLeft_ + blockDone_, blockRight_ + blockDone_, frame - blockDone_);
  blockDone_ = frame;
}

void App::releaseDueNotes(int32_t frame) {
  // Held-back note-offs are rare (taps shorter than a chunk): a scan of the notes, in the
  // order they fall due.
  while (heldOffs_ > 0) {
    size_t next = 0;
    for (size_t key = 0; key < heldOffFrame_.size(); ++key) {
      const int64_t due = heldOffFrame_[key];
      if (due >= 0 && (heldOffFrame_[next] < 0 || due < heldOffFrame_[next])) next = key;
    }
    const int64_t due = heldOffFrame_[next] - framesBefore_;
    if (due >= frame) return;
    renderUpTo(static_cast<int32_t>(std::max<int64_t>(due, 0)));
    heldOffFrame_[next] = -1;
    --heldOffs_;
    endNote(next);
  }
}

void App::endNote(size_t key) {
  // Channel 0 holds the notes of no member channel: those end wherever they play.
  const auto channel = static_cast<int32_t>(key / 128);
  engine_.noteOff(static_cast<int32_t>(key % 128), -1, channel == 0 ? -1 : channel);
}

void App::applyAtPosition(const AppEvent& e) {
  const int64_t now = framesBefore_ + blockDone_;
  // A member channel's note carries its channel above the note number; the timing of
  // presses and releases is kept per note and channel.
  const bool channelNote = (e.kind == kChannelNoteOnEvent || e.kind == kChannelNoteOffEvent) &&
                           static_cast<uint32_t>(e.number) < 128 * 16;
  const bool plainNote =
      (e.kind == kNoteOnEvent || e.kind == kNoteOffEvent) && static_cast<uint32_t>(e.number) < 128;
  const bool noteOn = e.kind == kNoteOnEvent || e.kind == kChannelNoteOnEvent;
  const size_t key = channelNote || plainNote ? static_cast<size_t>(e.number) : 0;
  if (noteOn && (channelNote || plainNote)) {
    // A new press of a note whose release was held back ends the old one first.
    if (heldOffFrame_[key] >= 0) {
      heldOffFrame_[key] = -1;
      --heldOffs_;
      endNote(key);
    }
    noteOnFrame_[key] = now;
  } else if (channelNote || plainNote) {
    // A release sooner than one chunk after the press would end a note that never sounded.
    const int64_t earliest = noteOnFrame_[key] < 0 ? now : noteOnFrame_[key] + kChunkFrames;
    if (earliest > now) {
      if (heldOffFrame_[key] < 0) ++heldOffs_;
      heldOffFrame_[key] = earliest;
      return;
    }
  } else if (e.kind == kResetEvent) {
    heldOffFrame_.fill(-1);
    heldOffs_ = 0;
  }
  applyEvent(e);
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
      take(*w);
      windowEvents_.pop();
      --window;
    } else {
      take(*m);
      midiEvents_.pop();
      --midi;
    }
  }
}

std::vector<AppEvent> App::takePendingEvents() {
  std::vector<AppEvent> events;
  drainEvents([&](const QueuedEvent& q) { events.push_back(q.event); });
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
    case kChannelNoteOnEvent:
      if (static_cast<uint32_t>(e.number) < 128 * 16)
        engine_.noteOn(e.number % 128, static_cast<float>(e.value), -1, e.number / 128);
      break;
    case kChannelNoteOffEvent:
      if (static_cast<uint32_t>(e.number) < 128 * 16) endNote(static_cast<size_t>(e.number));
      break;
    case kChannelBendEvent:
      engine_.setChannelBend(e.number, e.value);
      break;
    case kChannelPressureEvent:
      engine_.setChannelPressure(e.number, e.value);
      break;
    case kChannelSlideEvent:
      engine_.setChannelSlide(e.number, e.value);
      break;
    case kPerNoteBendRangeEvent:
      engine_.setPerNoteBendRange(e.value);
      break;
    case kChannelResetEvent:
      engine_.resetChannels();
      break;
    default:
      engine_.reset();
      break;
  }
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
