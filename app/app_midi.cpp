// MIDI input: opening every device at start, the MIDI part of the status line, and the
// parser that turns channel messages into notes and performance controls.
#include "app/app.h"

#include "app/status_text.h"
#include "plugin/controller.h"

#include <algorithm>

namespace Tindral {

namespace {
constexpr float kVelocityScale = 0.007874016f;             // 1/127 as a float
constexpr double kControllerScale = 0.007874015748031496;  // 1/127
constexpr double kBendScale = 1.0 / 8192.0;
constexpr int32_t kSlideController = 74;
}  // namespace

void App::openMidiInputs(platform::MidiInputs& inputs) {
  refreshMidiInputs(inputs);
}

void App::refreshMidiInputs(platform::MidiInputs& inputs) {
  std::vector<OpenMidiInput> present;
  std::vector<std::string> busy;
  // The count is asked again after every device: devices may come and go meanwhile.
  for (int i = 0; i < inputs.deviceCount(); ++i) {
    std::string id = inputs.deviceId(i);
    std::string name = inputs.deviceName(i);
    auto open = std::find_if(midiInputs_.begin(), midiInputs_.end(),
                             [&](const OpenMidiInput& input) { return input.port && input.id == id; });
    if (open != midiInputs_.end()) {
      present.push_back(std::move(*open));  // still there: kept as it plays
    } else if (std::unique_ptr<platform::MidiInputPort> port = inputs.open(i, *this)) {
      port->start();
      present.push_back({std::move(id), std::move(name), std::move(port)});
    } else {
      busy.push_back(std::move(name));
    }
  }
  // What is left went away: its subscription is closed, and as its note-offs can no longer
  // come, every note is released (no note hangs after a keyboard is pulled mid-chord).
  bool wentAway = false;
  for (OpenMidiInput& gone : midiInputs_)
    if (gone.port) {
      gone.port->stop();
      wentAway = true;
    }
  if (wentAway) releaseAllNotes(EventSource::kWindow);
  midiInputs_ = std::move(present);
  std::vector<std::string> opened;
  for (const OpenMidiInput& input : midiInputs_) opened.push_back(input.name);
  std::lock_guard<std::mutex> lock(textLock_);
  midiText_ = midiStatusText(opened, busy);
  composeStatus();
}

void App::closeMidiInputs() {
  for (auto& input : midiInputs_) input.port->stop();
  midiInputs_.clear();
}

std::string App::midiText() {
  std::lock_guard<std::mutex> lock(textLock_);
  return midiText_;
}

void App::midiMessage(uint32_t word) {
  // The MIDI reader's own queue: it never shares one with the window thread.
  playMidi(EventSource::kMidi, word);
}

void App::renderMidiMessage(uint32_t word) {
  playMidi(EventSource::kRender, word);
}

void App::playMidi(EventSource source, uint32_t word) {
  const EventSource kSource = source;
  // Without MPE the channel is ignored: every channel plays. With it, a member channel's
  // notes, bend, pressure and slide (CC 74) belong to its notes alone; the master channel
  // and everything else stay as they are without MPE.
  const uint32_t status = word & 0xF0;
  const auto channel = static_cast<int32_t>(word & 0x0F);
  const int32_t d1 = static_cast<int32_t>((word >> 8) & 0x7F);
  const int32_t d2 = static_cast<int32_t>((word >> 16) & 0x7F);
  const bool member = mpe_.isMember(channel);
  switch (status) {
    case 0x90:
      if (d2 > 0 && member)
        playNote(kSource, d1, static_cast<float>(d2) * kVelocityScale, channel);
      else if (d2 > 0)
        playNote(kSource, d1, static_cast<float>(d2) * kVelocityScale);
      else if (member)
        releaseNote(kSource, d1, channel);
      else
        releaseNote(kSource, d1);
      break;
    case 0x80:
      if (member)
        releaseNote(kSource, d1, channel);
      else
        releaseNote(kSource, d1);
      break;
    case 0xB0:
      if (d1 == 1)
        changeParameter(kSource, ParamId::ModWheel, d2 * kControllerScale);
      else if (d1 == 64)
        changeParameter(kSource, ParamId::SustainPedal, d2 >= 64 ? 1.0 : 0.0);
      else if (d1 == 120 || d1 == 123)
        releaseAllNotes(kSource);
      else if (d1 == kSlideController && member)
        queueEvent(kSource, {kChannelSlideEvent, channel, std::clamp((d2 - 64) / 63.0, -1.0, 1.0)});
      else
        zoneControlChange(kSource, channel, d1, d2);
      break;
    case 0xD0:
      if (member) queueEvent(kSource, {kChannelPressureEvent, channel, d1 * kControllerScale});
      break;
    case 0xE0: {
      const double v = std::clamp(static_cast<double>((d2 << 7) | d1) * kBendScale - 1.0, -1.0, 1.0);
      if (member)
        queueEvent(kSource, {kChannelBendEvent, channel, v});
      else
        changeParameter(kSource, ParamId::PitchBend, v);
      break;
    }
    case 0xC0:
      programChange_.post(d1);
      break;
    default:
      break;  // polyphonic aftertouch, system messages
  }
}

void App::applyProgramChange() {
  const int32_t program = programChange_.take();
  // A number past the end of the list loads nothing.
  if (program >= 0 && controller) controller->loadPreset(program);
}

void App::zoneControlChange(EventSource source, int32_t channel, int32_t controller, int32_t value) {
  switch (mpe_.controlChange(channel, controller, value)) {
    case MpeZone::Change::kZone:
      // The member channels start afresh, whichever way the zone went.
      queueEvent(source, {kChannelResetEvent, 0, 0});
      break;
    case MpeZone::Change::kPerNoteBendRange:
      queueEvent(source, {kPerNoteBendRangeEvent, 0, mpe_.perNoteBendRange()});
      break;
    case MpeZone::Change::kMasterBendRange:
      changeParameter(source, ParamId::PitchBendRange, mpe_.masterBendRange());
      break;
    case MpeZone::Change::kNone:
      break;
  }
}

void App::setMpe(bool on) {
  mpe_.setEnabled(on);
  queueEvent(EventSource::kWindow, {kChannelResetEvent, 0, 0});
}

void App::setPerNoteBendRange(double semitones) {
  mpe_.setPerNoteBendRange(semitones);
  queueEvent(EventSource::kWindow, {kPerNoteBendRangeEvent, 0, mpe_.perNoteBendRange()});
}

}  // namespace Tindral
