// What the editor asks of the standalone program: playing notes, recording, saving a note,
// opening the samples folder and the program's status texts. The program's App implements
// it; in the plug-in there is none.
#pragma once

#include <string>

namespace Tindral {

// Every call comes on the UI thread. Notes are 0..127, 60 being the note the editor names C3.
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

// The process-wide hooks, null at start and in the plug-in. The standalone program sets it
// to its App before it creates the controller and the editor, and back to null at shutdown;
// nothing else writes it. An editor built while it is set is 764 pixels high and shows the
// play panel; otherwise it is 640 high.
inline StandaloneHooks*& standaloneHooks() {
  static StandaloneHooks* hooks = nullptr;
  return hooks;
}

}  // namespace Tindral
