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
}  // namespace

void App::openMidiInputs(platform::MidiInputs& inputs) {
  std::vector<std::string> opened;
  std::vector<std::string> busy;
  // The count is asked again after every device: devices may come and go meanwhile.
  for (int i = 0; i < inputs.deviceCount(); ++i) {
    std::string name = inputs.deviceName(i);
    if (std::unique_ptr<platform::MidiInputPort> port = inputs.open(i, *this)) {
      port->start();
      midiInputs_.push_back(std::move(port));
      opened.push_back(std::move(name));
    } else {
      busy.push_back(std::move(name));
    }
  }
  midiText_ = midiStatusText(opened, busy);
  setStatus(midiText_);
}

void App::closeMidiInputs() {
  for (auto& port : midiInputs_) port->stop();
  midiInputs_.clear();
}

void App::midiMessage(uint32_t word) {
  // The MIDI reader's own queue: it never shares one with the window thread.
  constexpr EventSource kSource = EventSource::kMidi;
  // The channel is ignored: every channel plays.
  const uint32_t status = word & 0xF0;
  const int32_t d1 = static_cast<int32_t>((word >> 8) & 0x7F);
  const int32_t d2 = static_cast<int32_t>((word >> 16) & 0x7F);
  switch (status) {
    case 0x90:
      if (d2 > 0)
        playNote(kSource, d1, static_cast<float>(d2) * kVelocityScale);
      else
        releaseNote(kSource, d1);
      break;
    case 0x80:
      releaseNote(kSource, d1);
      break;
    case 0xB0:
      if (d1 == 1)
        changeParameter(kSource, ParamId::ModWheel, d2 * kControllerScale);
      else if (d1 == 64)
        changeParameter(kSource, ParamId::SustainPedal, d2 >= 64 ? 1.0 : 0.0);
      else if (d1 == 120 || d1 == 123)
        releaseAllNotes(kSource);
      break;
    case 0xE0: {
      double v = static_cast<double>((d2 << 7) | d1) * kBendScale - 1.0;
      changeParameter(kSource, ParamId::PitchBend, std::clamp(v, -1.0, 1.0));
      break;
    }
    case 0xC0:
      programChange_.post(d1);
      break;
    default:
      break;  // aftertouch, system messages
  }
}

void App::applyProgramChange() {
  const int32_t program = programChange_.take();
  // A number past the end of the list loads nothing.
  if (program >= 0 && controller) controller->loadPreset(program);
}

}  // namespace Tindral
