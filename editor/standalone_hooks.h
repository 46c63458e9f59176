// What the editor asks of the standalone program: playing notes, recording, saving a note,
// opening the samples folder and the program's status texts. The program's App implements
// it and passes it in the editor's context (editor/editor_context.h); in the plug-in there
// is none.
#pragma once

#include <string>
#include <vector>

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
  // The sound outputs the play panel's menu offers (empty: none to choose), the one that
  // plays now (empty when none does), and a switch to one of them. May take a few
  // milliseconds (they ask the sound system).
  virtual std::vector<std::string> audioOutputs() { return {}; }
  virtual std::string currentAudioOutput() { return {}; }
  virtual void chooseAudioOutput(const std::string&) {}
  // Hands the audio thread's latest meter figures to the editor's host, which announces
  // them to its listeners when they changed. Called on each 40 ms refresh.
  virtual void publishMeters() {}
};

}  // namespace Tindral
