// How the editor reaches the standalone program: notes, recording, saving a note, the
// samples folder and the program's two text lines. In the plug-in the process-wide
// pointer stays null, and the editor then builds no play panel.
#pragma once

#include <string>

namespace Tindral {

class StandaloneHooks {
 public:
  virtual ~StandaloneHooks() = default;
  virtual void noteOn(int note, float velocity) = 0;
  virtual void noteOff(int note) = 0;
  virtual bool isNoteDown(int note) = 0;
  virtual void allNotesOff() = 0;
  virtual void toggleRecording() = 0;
  virtual bool isRecording() = 0;
  virtual double recordingSeconds() = 0;
  virtual void saveNote() = 0;
  virtual void openFolder() = 0;
  virtual std::string statusText() = 0;
  virtual std::string messageText() = 0;
};

// The program's hooks: set by the standalone program before it creates the editor, null
// in the plug-in. Only the program writes it, on the user-interface thread.
inline StandaloneHooks*& standaloneHooks() {
  static StandaloneHooks* hooks = nullptr;
  return hooks;
}

}  // namespace Tindral
