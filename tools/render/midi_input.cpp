// Standard MIDI files turned into engine events, and their messages applied to the engine.
#include "tools/render/midi_input.h"

#include <algorithm>
#include <cmath>

#include "engine/midi_message.h"
#include "model/params.h"
#include "tools/render/midi_file.h"
#include "tools/render/render_options.h"

namespace Tindral {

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
    if (!isEngineMidiMessage(status)) continue;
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
  applyMidiMessage(engine, event.status, event.data1, event.data2);
}

}  // namespace Tindral
