// A stand-in for the standalone program behind the editor: it records every hook call,
// keeps note-down flags as the program does, and returns the texts a test sets. A test
// passes it in the editor's context.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "editor/standalone_hooks.h"

namespace Tindral::test {

class TestHooks : public StandaloneHooks {
 public:
  TestHooks() = default;
  TestHooks(const TestHooks&) = delete;
  TestHooks& operator=(const TestHooks&) = delete;

  struct NoteCall {
    bool on;
    int note;
    float velocity;
  };

  void noteOn(int note, float velocity) override {
    notes.push_back({true, note, velocity});
    if (note >= 0 && note < 128) down[static_cast<size_t>(note)] = true;
  }
  void noteOff(int note) override {
    notes.push_back({false, note, 0});
    if (note >= 0 && note < 128) down[static_cast<size_t>(note)] = false;
  }
  bool isNoteDown(int note) override { return note >= 0 && note < 128 && down[static_cast<size_t>(note)]; }
  void allNotesOff() override {
    calls.push_back("allNotesOff");
    down.fill(false);
  }
  void toggleRecording() override {
    calls.push_back("toggleRecording");
    recording = !recording;
  }
  bool isRecording() override { return recording; }
  double recordingSeconds() override { return recording ? seconds : 0.0; }
  void saveNote() override { calls.push_back("saveNote"); }
  void openFolder() override { calls.push_back("openFolder"); }
  std::string statusText() override { return status; }
  std::string messageText() override { return message; }
  std::vector<std::string> audioOutputs() override { return outputs; }
  std::string currentAudioOutput() override { return currentOutput; }
  void chooseAudioOutput(const std::string& name) override {
    calls.push_back("chooseAudioOutput " + name);
    currentOutput = name;
  }
  // Not logged: it comes with every refresh.
  void publishMeters() override {
    if (onPublishMeters) onPublishMeters();
  }

  // "on 60" / "off 60" for each note call, in order.
  std::vector<std::string> noteLog() const {
    std::vector<std::string> log;
    for (const NoteCall& call : notes) log.push_back((call.on ? "on " : "off ") + std::to_string(call.note));
    return log;
  }

  std::array<bool, 128> down{};
  std::vector<NoteCall> notes;
  std::vector<std::string> calls;
  bool recording = false;
  double seconds = 0;
  std::string status;
  std::string message;
  std::vector<std::string> outputs;  // what the output menu lists
  std::string currentOutput;
  std::function<void()> onPublishMeters;  // what the program's meters do at a refresh
};

}  // namespace Tindral::test
