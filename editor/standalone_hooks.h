// What the editor may ask of the standalone program it runs in: notes, recording, the
// samples folder and the status texts. The program installs its implementation in
// standaloneHooks() for as long as it plays; inside a plug-in host the pointer stays null,
// which is how the editor knows where it runs.
#pragma once

#include <cstdint>
#include <string>

namespace Tindral {

class StandaloneHooks {
 public:
  virtual ~StandaloneHooks() = default;

  // Notes outside 0..127 are ignored.
  virtual void noteOn(int32_t note, float velocity) = 0;
  virtual void noteOff(int32_t note) = 0;
  virtual bool isNoteDown(int32_t note) = 0;
  // Releases every note at once (the engine is reset).
  virtual void allNotesOff() = 0;
  virtual void toggleRecording() = 0;
  virtual bool isRecording() = 0;
  // Length of the running recording; 0 when none runs.
  virtual double recordingSeconds() = 0;
  // Renders the last note played to a sample file.
  virtual void saveNote() = 0;
  // Shows the samples folder in the file manager.
  virtual void openFolder() = 0;
  // Copies of the device status line and of the last action's message (UTF-8).
  virtual std::string statusText() = 0;
  virtual std::string messageText() = 0;
};

// The process-wide pointer: null in the plug-in, the program's hooks in the program.
StandaloneHooks*& standaloneHooks();

}  // namespace Tindral
