// The SAVE NOTE render and its file.
#include "app/save_note.h"

#include "app/sample_files.h"
#include "model/note_name.h"
#include "offline/note_render.h"

namespace Tindral {

// Renders one note from a copy of the plain values, then files it under a free name and returns
// the message line's text.
std::vector<float> renderSavedNote(const PlainValues& plain, int32_t note) {
  PlainValues values = plain;
  values[ParamId::PitchBend] = 0.0;
  values[ParamId::ModWheel] = 0.0;
  values[ParamId::SustainPedal] = 0.0;
  NoteRenderSettings settings;
  settings.sampleRate = kSavedNoteRate;
  const NoteRequest request{note, kSavedNoteVelocity};
  return renderNotes(values, std::span<const NoteRequest>(&request, 1), settings);
}

std::string saveNote(const PlainValues& plain, int32_t note, std::string_view soundName,
                     const std::filesystem::path& folder) {
  const std::vector<float> frames = renderSavedNote(plain, note);
  // Sound "Glass" with note name "C3" gives "Tindral Glass C3"; saveSample adds ".wav", or "
  // (2).wav" when that is taken.
  std::string base = kSampleNamePrefix;
  base += soundName;
  base += ' ';
  base += noteName(note);
  const auto saved = saveSample(folder, base, frames, kSavedNoteRate);
  // An empty folder path, used-up names and a failed write all end in the same message.
  return saved ? savedMessage(*saved) : std::string(kNoteFailedMessage);
}

}  // namespace Tindral
