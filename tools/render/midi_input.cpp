// Reading standard MIDI files through libsmf, and applying their messages to the engine.
#include "tools/render/midi_input.h"

#include <glib.h>
// glib first: smf.h includes it inside extern "C", where its C++ parts cannot be.
#include <smf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/engine.h"
#include "model/params.h"
#include "tools/render/midi_file_check.h"
#include "tools/render/render_options.h"

namespace Tindral {

namespace {

// libsmf reports what it dislikes in a file through glib's log, in its own domain. While a
// file is parsed those messages are caught here: the tool reports a failure itself, in one
// line, and a critical message (libsmf's errors) means the file is not usable.
class SmfLogCatcher {
 public:
  SmfLogCatcher()
      : handler_(g_log_set_handler(
            kDomain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
            &SmfLogCatcher::receive, this)) {}
  ~SmfLogCatcher() { g_log_remove_handler(kDomain, handler_); }
  SmfLogCatcher(const SmfLogCatcher&) = delete;
  SmfLogCatcher& operator=(const SmfLogCatcher&) = delete;

  bool sawError() const { return sawError_; }
  const std::string& firstError() const { return firstError_; }

 private:
  static constexpr const char* kDomain = "libsmf";

  static void receive(const gchar*, GLogLevelFlags level, const gchar* message, gpointer self) {
    auto* catcher = static_cast<SmfLogCatcher*>(self);
    if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) != 0 && !catcher->sawError_) {
      catcher->sawError_ = true;
      catcher->firstError_ = message != nullptr ? message : "";
    }
  }

  guint handler_;
  bool sawError_ = false;
  std::string firstError_;
};

struct SmfDeleter {
  void operator()(smf_t* smf) const { smf_delete(smf); }
};

bool isUsedStatus(uint8_t status) {
  return status == 0x80 || status == 0x90 || status == 0xB0 || status == 0xE0;
}

}  // namespace

MidiReadResult readMidiFile(const std::string& path, int32_t sampleRate) {
  MidiReadResult result;
  // Read the bytes here so that a missing file and a damaged one get different messages.
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    result.error = "cannot open MIDI file " + path;
    return result;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    result.error = "cannot read MIDI file " + path;
    return result;
  }
  if (bytes.size() > (size_t{1} << 30)) {
    result.error = "MIDI file too large: " + path;
    return result;
  }
  const std::string problem = midiFileProblem(bytes);
  if (!problem.empty()) {
    result.error = "damaged or unsupported MIDI file (" + problem + "): " + path;
    return result;
  }
  const int length = static_cast<int>(bytes.size());
  bytes.resize(bytes.size() + 16, 0);  // a margin in case a parser peeks past the end

  SmfLogCatcher log;
  std::unique_ptr<smf_t, SmfDeleter> smf(smf_load_from_memory(bytes.data(), length));
  if (!smf || log.sawError()) {
    result.error = "damaged or unsupported MIDI file (";
    result.error += log.firstError().empty() ? std::string("not readable") : log.firstError();
    result.error += "): " + path;
    return result;
  }
  std::vector<MidiEvent> events;
  smf_rewind(smf.get());
  while (smf_event_t* event = smf_get_next_event(smf.get())) {
    if (smf_event_is_metadata(event) || smf_event_is_sysex(event) || event->midi_buffer_length < 1) continue;
    const uint8_t* buffer = event->midi_buffer;
    const auto status = static_cast<uint8_t>(buffer[0] & 0xF0);
    if (buffer[0] >= 0xF0 || !isUsedStatus(status)) continue;
    const double position = std::round(event->time_seconds * sampleRate);
    if (!(position >= 0.0) || position > static_cast<double>(kMaxRenderFrames)) {
      result.error = "MIDI file is longer than this tool renders: " + path;
      return result;
    }
    MidiEvent out;
    out.frame = static_cast<int64_t>(position);
    out.status = status;
    out.data1 = event->midi_buffer_length > 1 ? static_cast<uint8_t>(buffer[1] & 0x7F) : 0;
    out.data2 = event->midi_buffer_length > 2 ? static_cast<uint8_t>(buffer[2] & 0x7F) : 0;
    events.push_back(out);
  }
  // Merged tracks come in time order already; a stable sort keeps simultaneous messages in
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
