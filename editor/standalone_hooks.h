// What the editor asks of the standalone program: playing notes, recording, saving a note,
// opening the samples folder and the program's status texts. The program's App implements
// it and passes it in the editor's context (editor/editor_context.h); in the plug-in there
// is none.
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
  // Hands the audio thread's latest meter figures to the editor's host, which announces
  // them to its listeners when they changed. Called on each 40 ms refresh.
  virtual void publishMeters() {}
};

}  // namespace Tindral
