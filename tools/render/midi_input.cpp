// Standard MIDI files turned into engine events, and their messages applied to the engine.
#include "tools/render/midi_input.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "model/params.h"
#include "tools/render/midi_file.h"
#include "tools/render/render_options.h"

namespace Tindral {

namespace {

bool isUsedStatus(uint8_t status) {
  return status == 0x80 || status == 0x90 || status == 0xB0 || status == 0xE0;
}

}  // namespace

MidiReadResult readMidiFile(const std::string& path, int32_t sampleRate) {
  MidiReadResult result;
  MidiFileParse file = loadMidiFile(path);
  if (!file.messages) {
    result.error = file.problem;
    return result;
  }
  std::vector<MidiEvent> events;
  for (const MidiFileMessage& message : *file.messages) {
    const auto status = static_cast<uint8_t>(message.status & 0xF0);
    if (!isUsedStatus(status)) continue;
    const double position = std::round(message.seconds * sampleRate);
    if (!(position >= 0.0) || position > static_cast<double>(kMaxRenderFrames)) {
      result.error = "MIDI file " + path + " is longer than this tool renders";
      return result;
    }
    events.push_back({static_cast<int64_t>(position), status, message.data1, message.data2});
  }
  // The messages come in time order already; a stable sort keeps simultaneous messages in
  // file order should rounding ever disagree.
  std::stable_sort(events.begin(), events.end(),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.frame < b.frame; });
  result.events = std::move(events);
  return result;
}

void applyMidiEvent(Engine& engine, const MidiEvent& event) {
  const uint8_t d1 = event.data1;
  const uint8_t d2 = event.data2;
  switch (event.status) {
    case 0x90:
      if (d2 > 0) {
        engine.noteOn(d1, static_cast<float>(d2) * 0.007874016f, -1);
      } else {
        engine.noteOff(d1, -1);
      }
      break;
    case 0x80:
      engine.noteOff(d1, -1);
      break;
    case 0xB0:
      if (d1 == 1) {
        engine.setParam(ParamId::ModWheel, d2 * 0.007874015748031496);
      } else if (d1 == 64) {
        engine.setParam(ParamId::SustainPedal, d2 >= 64 ? 1.0 : 0.0);
      } else if (d1 == 120 || d1 == 123) {
        engine.reset();
      }
      break;
    case 0xE0: {
      const double bend = static_cast<double>((d2 << 7) | d1) * (1.0 / 8192.0) - 1.0;
      engine.setParam(ParamId::PitchBend, std::clamp(bend, -1.0, 1.0));
      break;
    }
    default:
      break;
  }
}

}  // namespace Tindral
