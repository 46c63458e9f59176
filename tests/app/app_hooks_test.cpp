// The App's hooks, its component handler and its MIDI input: what each call queues, the
// note flags, the mirror and the status texts.
#include "app/app.h"
#include "app/status_text.h"
#include "model/factory_presets.h"
#include "plugin/controller.h"
#include "tests/plugin/controller_test_support.h"
#include "tests/support/scripted_audio_output.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>
#include <thread>

namespace Tindral {
namespace {

using platform::midiWord;

// Calls the App's hooks directly and checks what they leave behind. Each test has a fresh App on a
// ScriptedAudioOutput: notes, edits and MIDI words go in, and the results are read from the event
// queue, the note flags, the parameter mirror and the texts. takePendingEvents also empties the
// queue, so what it returns dates from after the previous take. Two parameterized fixtures build
// on this one, for single MIDI messages and for opening devices. The text formatters are tested
// without an App, and the last test adds a real Controller and a second thread.
class AppHooks : public ::testing::Test {
 protected:
  test::ScriptedAudioOutput output;
  // Declared after output, so it is built after it and destroyed before it, and its output exists
  // for its whole life.
  App app{output};
};

// Valid notes run from 0 to 127, so 128 and -1 are the nearest refused numbers. The last note
// keeps its starting value of 60, and asking about a note out of range answers false.
TEST_F(AppHooks, NotesOutsideTheRangeChangeNothing) {
  app.noteOn(128, 0.5f);
  app.noteOn(-1, 0.5f);
  app.noteOff(128);
  app.noteOff(-1);
  EXPECT_TRUE(app.takePendingEvents().empty());
  EXPECT_EQ(app.lastNote(), 60);
  EXPECT_FALSE(app.isNoteDown(200));
  EXPECT_FALSE(app.isNoteDown(-5));
}

TEST_F(AppHooks, NoteOnAndOffQueueInOrderAndOnlyNoteOnSetsTheLastNote) {
  app.noteOn(64, 0.8f);
  EXPECT_TRUE(app.isNoteDown(64));
  app.noteOff(64);
  EXPECT_FALSE(app.isNoteDown(64));
  EXPECT_EQ(app.lastNote(), 64);
  auto events = app.takePendingEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, kNoteOnEvent);
  EXPECT_EQ(events[0].number, 64);
  // The expected value is the float 0.8 widened to double, about 0.800000012, because noteOn is
  // given a float.
  EXPECT_DOUBLE_EQ(events[0].value, 0.8f);
  EXPECT_EQ(events[1].kind, kNoteOffEvent);
  EXPECT_EQ(events[1].number, 64);
}

TEST_F(AppHooks, AllNotesOffClearsEveryFlagAndQueuesOneReset) {
  app.noteOn(0, 1);
  app.noteOn(127, 1);
  app.midiMessage(midiWord(0x93, 40, 100));  // held from a keyboard
  app.allNotesOff();
  for (int n = 0; n < 128; ++n) EXPECT_FALSE(app.isNoteDown(n)) << n;
  auto events = app.takePendingEvents();
  // Three note-ons and one reset: the held notes get no note-offs of their own.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events.back().kind, kResetEvent);
}

TEST_F(AppHooks, PerformEditConvertsToPlainAndIgnoresUnknownIds) {
  EXPECT_EQ(app.performEdit(ParamId::FilterCutoff, 0.5), Steinberg::kResultOk);
  const double plain = toPlain(paramSpec(ParamId::FilterCutoff), 0.5);
  EXPECT_DOUBLE_EQ(app.parameterValue(ParamId::FilterCutoff), plain);
  // kParamCount is the first id past the last parameter. Both unknown ids are answered with
  // kResultOk, yet of the three edits only the first reaches the queue.
  EXPECT_EQ(app.performEdit(kParamCount, 0.5), Steinberg::kResultOk);
  EXPECT_EQ(app.performEdit(1000, 0.5), Steinberg::kResultOk);
  auto events = app.takePendingEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kParameterEvent);
  EXPECT_EQ(events[0].number, ParamId::FilterCutoff);
  EXPECT_DOUBLE_EQ(events[0].value, plain);
  EXPECT_EQ(app.beginEdit(3), Steinberg::kResultOk);
  EXPECT_EQ(app.endEdit(3), Steinberg::kResultOk);
  EXPECT_EQ(app.restartComponent(0), Steinberg::kResultOk);
}

TEST_F(AppHooks, AnswersOnlyTheComponentHandlerInterfaces) {
  void* obj = nullptr;
  EXPECT_EQ(app.queryInterface(Steinberg::Vst::IComponentHandler::iid, &obj), Steinberg::kResultOk);
  // The caller gets a void pointer and casts it to the interface, so the address must be exactly
  // that of the IComponentHandler base.
  EXPECT_EQ(obj, static_cast<Steinberg::Vst::IComponentHandler*>(&app));
  EXPECT_EQ(app.queryInterface(Steinberg::FUnknown::iid, &obj), Steinberg::kResultOk);
  EXPECT_EQ(obj, static_cast<Steinberg::Vst::IComponentHandler*>(&app));
  EXPECT_EQ(app.queryInterface(Steinberg::Vst::IComponentHandler2::iid, &obj), Steinberg::kNoInterface);
  // obj still held the previous answer, so this shows that a refused query clears it.
  EXPECT_EQ(obj, nullptr);
  // Both calls answer 1 because the count does not own the App: it is a member of the fixture, and
  // a release must not delete it.
  EXPECT_EQ(app.addRef(), 1u);
  EXPECT_EQ(app.release(), 1u);
}

// REC with no device open says so at once and records nothing (it used to run a counter
// and then report that nothing was played).
TEST_F(AppHooks, RecWithoutASoundDeviceSaysSoAtOnce) {
  EXPECT_FALSE(app.hasSoundDevice());
  app.toggleRecording();
  EXPECT_FALSE(app.isRecording());
  EXPECT_EQ(app.recordingSeconds(), 0.0);
  // The refused toggle reports through messageText, while startRecording below leaves its reason
  // in takeStartError.
  EXPECT_EQ(app.messageText(), "There is no sound device, so nothing can be recorded.");
  // Nor does a capture start without a folder for the take's file.
  EXPECT_FALSE(app.startRecording());
  EXPECT_FALSE(app.isRecording());
  EXPECT_EQ(app.takeStartError(), "Couldn't start the recording (there is no folder to record into)");
}

TEST_F(AppHooks, TextsStartAsStartingAndEmpty) {
  EXPECT_EQ(app.statusText(), "starting...");
  EXPECT_EQ(app.messageText(), "");
  app.setMessage("Saved x.wav");
  EXPECT_EQ(app.messageText(), "Saved x.wav");
}

// --- MIDI messages to hook calls

struct MidiCase {
  const char* what;
  uint32_t word;
  int32_t kind;  // -1: nothing queued
  int32_t number;
  double value;
};

// Inherits the fixture, so each case starts with an empty queue and finds just its own message's
// event there.
class MidiParser : public AppHooks, public ::testing::WithParamInterface<MidiCase> {};

TEST_P(MidiParser, TurnsTheMessageIntoOneEvent) {
  const MidiCase& c = GetParam();
  app.midiMessage(c.word);
  auto events = app.takePendingEvents();
  if (c.kind < 0) {
    EXPECT_TRUE(events.empty()) << c.what;
    return;
  }
  ASSERT_EQ(events.size(), 1u) << c.what;
  EXPECT_EQ(events[0].kind, c.kind) << c.what;
  EXPECT_EQ(events[0].number, c.number) << c.what;
  // An exact comparison, so the table has to compute its values with the same types as the App:
  // velocities as float products, the mod wheel as a double product.
  EXPECT_EQ(events[0].value, c.value) << c.what;
}

// The low four bits of the status byte are the channel, and messages on different channels are
// treated alike. A bend joins two 7-bit halves, low one first: 0 and 64 give 64 * 128 = 8192, the
// centre, and 127 and 127 give 16383, so (16383 - 8192) / 8192 = 0.9998779296875. The top
// therefore stays just below 1 while the bottom reaches -1. Sustain switches between 63 and 64. In
// the last case 0xBC loses its top bit and becomes 0x3C, note 60.
INSTANTIATE_TEST_SUITE_P(
    Messages, MidiParser,
    ::testing::Values(
        MidiCase{"note on", midiWord(0x90, 60, 127), kNoteOnEvent, 60, 127 * 0.007874016f},
        MidiCase{"note on, channel 16", midiWord(0x9F, 61, 64), kNoteOnEvent, 61, 64 * 0.007874016f},
        MidiCase{"note on velocity 0 is a note off", midiWord(0x95, 62, 0), kNoteOffEvent, 62, 0},
        MidiCase{"note off with velocity", midiWord(0x80, 63, 90), kNoteOffEvent, 63, 0},
        MidiCase{"mod wheel 127", midiWord(0xB0, 1, 127), kParameterEvent, ParamId::ModWheel, 1.0},
        MidiCase{"mod wheel 64", midiWord(0xB2, 1, 64), kParameterEvent, ParamId::ModWheel,
                 64 * 0.007874015748031496},
        MidiCase{"sustain 63", midiWord(0xB0, 64, 63), kParameterEvent, ParamId::SustainPedal, 0.0},
        MidiCase{"sustain 64", midiWord(0xB0, 64, 64), kParameterEvent, ParamId::SustainPedal, 1.0},
        MidiCase{"all sound off", midiWord(0xB0, 120, 0), kResetEvent, 0, 0},
        MidiCase{"all notes off", midiWord(0xB7, 123, 0), kResetEvent, 0, 0},
        MidiCase{"reset controllers is ignored", midiWord(0xB0, 121, 0), -1, 0, 0},
        MidiCase{"another controller is ignored", midiWord(0xB0, 7, 100), -1, 0, 0},
        MidiCase{"bend centre", midiWord(0xE0, 0, 64), kParameterEvent, ParamId::PitchBend, 0.0},
        MidiCase{"bend bottom", midiWord(0xE0, 0, 0), kParameterEvent, ParamId::PitchBend, -1.0},
        MidiCase{"bend top", midiWord(0xE3, 127, 127), kParameterEvent, ParamId::PitchBend, 0.9998779296875},
        MidiCase{"aftertouch is ignored", midiWord(0xD0, 100, 0), -1, 0, 0},
        MidiCase{"program change is ignored", midiWord(0xC0, 5, 0), -1, 0, 0},
        MidiCase{"system message is ignored", midiWord(0xF8, 0, 0), -1, 0, 0},
        MidiCase{"data bytes keep seven bits", midiWord(0x90, 0xBC, 0xFF), kNoteOnEvent, 60,
                 127 * 0.007874016f}));

TEST_F(AppHooks, MidiNotesSetTheFlagsAndTheLastNote) {
  app.midiMessage(midiWord(0x90, 72, 100));
  EXPECT_TRUE(app.isNoteDown(72));
  EXPECT_EQ(app.lastNote(), 72);
  // A note-on with velocity 0 has to clear the flag just as a note-off does.
  app.midiMessage(midiWord(0x90, 72, 0));
  EXPECT_FALSE(app.isNoteDown(72));
}

// --- Opening the MIDI devices

struct MidiOpenCase {
  // The flag beside each name marks a device that is busy and can't be opened.
  std::vector<test::TestMidiInputs::Device> devices;
  const char* text;
  int opened;
};

class MidiOpening : public AppHooks, public ::testing::WithParamInterface<MidiOpenCase> {};

TEST_P(MidiOpening, OpensWhatItCanAndNamesIt) {
  test::TestMidiInputs inputs(GetParam().devices);
  app.openMidiInputs(inputs);
  EXPECT_EQ(app.midiText(), GetParam().text);
  EXPECT_EQ(app.statusText(), GetParam().text);
  EXPECT_EQ(inputs.openPorts(), GetParam().opened);
  app.closeMidiInputs();
  EXPECT_EQ(inputs.openPorts(), 0);
}

// The text names the first device that opened and counts the other opened ones: with Oxygen 49 and
// Pads open and Held busy it ends in +1, not +2. An empty list and a list of busy devices give
// different texts.
INSTANTIATE_TEST_SUITE_P(
    Devices, MidiOpening,
    ::testing::Values(
        MidiOpenCase{{}, "no MIDI keyboard (use the keys)", 0},
        MidiOpenCase{{{"KeyStep", true}}, "MIDI keyboard busy (close Ableton?)", 0},
        MidiOpenCase{{{"KeyStep", false}}, "MIDI: KeyStep", 1},
        MidiOpenCase{{{"Busy One", true}, {"Oxygen 49", false}}, "MIDI: Oxygen 49", 1},
        MidiOpenCase{{{"Oxygen 49", false}, {"Pads", false}, {"Held", true}}, "MIDI: Oxygen 49 +1", 2},
        MidiOpenCase{{{"A", false}, {"B", false}, {"C", false}, {"D", false}}, "MIDI: A +3", 4}));

TEST_F(AppHooks, MessagesFlowFromOpenedDevicesUntilTheyClose) {
  test::TestMidiInputs inputs({{"One", false}, {"Two", true}, {"Three", false}});
  app.openMidiInputs(inputs);
  EXPECT_TRUE(inputs.send(0, midiWord(0x90, 50, 100)));
  EXPECT_FALSE(inputs.send(1, midiWord(0x90, 51, 100)));  // busy: never opened
  EXPECT_TRUE(inputs.send(2, midiWord(0x90, 52, 100)));
  EXPECT_TRUE(app.isNoteDown(50));
  EXPECT_TRUE(app.isNoteDown(52));
  app.closeMidiInputs();
  EXPECT_FALSE(inputs.send(0, midiWord(0x80, 50, 0)));
  // The two are the note-ons of One and Three. The busy device and the message sent after closing
  // add nothing, and closing queues no reset.
  EXPECT_EQ(app.pendingEventCount(), 2u);
}

TEST_F(AppHooks, KeyboardsPluggedInOrPulledOutWhileRunningAreOpenedOrForgotten) {
  test::TestMidiInputs inputs({{"Keys A", false}});
  app.openMidiInputs(inputs);
  ASSERT_EQ(app.midiText(), "MIDI: Keys A");
  inputs.plug({"Pads", false});
  inputs.plug({"Held", true});
  app.refreshMidiInputs(inputs);
  EXPECT_EQ(app.midiText(), "MIDI: Keys A +1");
  // One opening for Keys A and one for Pads; the failed try on Held is not counted.
  EXPECT_EQ(inputs.openings(), 2) << "Keys A was kept open, not opened again";
  EXPECT_TRUE(inputs.send(0, midiWord(0x90, 60, 100)));
  EXPECT_TRUE(inputs.send(1, midiWord(0x90, 64, 100)));

  // Keys A pulled out while it holds a note: forgotten, and no note is left hanging.
  inputs.unplug(0);
  // Drops the two note-ons sent above, so that whatever is queued next comes from the refresh.
  app.takePendingEvents();
  app.refreshMidiInputs(inputs);
  EXPECT_EQ(app.midiText(), "MIDI: Pads");
  EXPECT_TRUE(app.statusText().starts_with("MIDI: Pads")) << app.statusText();
  EXPECT_EQ(inputs.openPorts(), 1);
  EXPECT_FALSE(app.isNoteDown(60));
  const std::vector<AppEvent> events = app.takePendingEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kResetEvent);

  // A device busy before is tried again; nothing changed: nothing is reopened or released.
  inputs.setBusy(2, false);
  // Device 2 is still Held: unplugging Keys A did not renumber the others.
  app.refreshMidiInputs(inputs);
  EXPECT_EQ(app.midiText(), "MIDI: Pads +1");
  // Keys A, Pads and now Held, each opened once.
  EXPECT_EQ(inputs.openings(), 3);
  app.refreshMidiInputs(inputs);
  EXPECT_EQ(inputs.openings(), 3);
  // A reset here would cut off notes held on the remaining keyboards at each refresh.
  EXPECT_EQ(app.pendingEventCount(), 0u);
  app.closeMidiInputs();
  EXPECT_EQ(inputs.openPorts(), 0);
}

TEST(StatusText, OutputsNameWhatPlaysAndTheLatencyItGives) {
  platform::OutputInfo jack{"JACK", "", 48000, 256, 512};
  // The latency comes from the last field, not the block size: 512 / 48000 s is 10.67 ms, shown as
  // 10.7.
  EXPECT_EQ(outputText(jack), "JACK 48.0 kHz, 256 frames, 10.7 ms");
  platform::OutputInfo alsa{"ALSA", "default", 44100, 441, 441};
  EXPECT_EQ(outputText(alsa), "ALSA default 44.1 kHz, 10.0 ms");
  // With a latency of 0 the text leaves the milliseconds out.
  platform::OutputInfo card{"ALSA", "hw:1", 96000, 64, 0};
  EXPECT_EQ(outputText(card), "ALSA hw:1 96.0 kHz");
  platform::OutputInfo unnamed;
  unnamed.sampleRate = 48000;
  EXPECT_EQ(outputText(unnamed), "sound: 48.0 kHz");
}

TEST(StatusText, SoundRatesAreTruncatedToOneDecimal) {
  const std::string midi = "no MIDI keyboard (use the keys)";
  // The escaped bytes are the UTF-8 form of the middle dot, U+00B7.
  EXPECT_EQ(soundStatusText(midi, 48000), midi + "  \xC2\xB7  sound: 48.0 kHz");
  EXPECT_EQ(soundStatusText(midi, 44100), midi + "  \xC2\xB7  sound: 44.1 kHz");
  // 22050 Hz is 22.05 kHz, and the second decimal is cut off.
  EXPECT_EQ(soundStatusText(midi, 22050), midi + "  \xC2\xB7  sound: 22.0 kHz");
  EXPECT_EQ(soundStatusText(midi, 192000), midi + "  \xC2\xB7  sound: 192.0 kHz");
  EXPECT_EQ(noDeviceStatusText("MIDI: K"), "MIDI: K  \xC2\xB7  no sound device found (retrying)");
  EXPECT_EQ(failingDeviceStatusText("MIDI: K"),
            "MIDI: K  \xC2\xB7  sound device fails, no sound plays (retrying)");
}

// A program change from a MIDI device wakes the window thread's loop, which loads the
// preset of that number (factory presets first) through the controller; the sound follows
// through the App's own edits. Only the newest waiting number is loaded.
TEST_F(AppHooks, ProgramChangeWakesTheWindowThreadAndLoadsThatPreset) {
  // mkdtemp writes the folder's real name over the X characters, so this must be a writable array.
  char pattern[] = "/tmp/tindral-program-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  test::SavedEnv home{"HOME"}, config{"XDG_CONFIG_HOME"};
  ::setenv("HOME", pattern, 1);
  ::setenv("XDG_CONFIG_HOME", (std::string(pattern) + "/config").c_str(), 1);
  // Created with one reference, which the release at the end of the test gives back.
  auto* controller = new Controller;
  ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
  // The link goes both ways: the App loads presets through the controller, and the controller's
  // edits come back to the App as its component handler.
  controller->setComponentHandler(&app);
  app.controller = controller;

  ASSERT_GE(app.programChangeFd(), 0);
  std::thread midiThread([&] {
    app.midiMessage(midiWord(0xC3, 2, 0));
    app.midiMessage(midiWord(0xC3, 6, 0));
  });
  // Joining first makes sure both numbers are waiting before the poll, so loading 6 shows that 2
  // was passed over.
  midiThread.join();
  pollfd readable{app.programChangeFd(), POLLIN, 0};
  // The timeout of one second turns a missing wake-up into a failure instead of a hang.
  ASSERT_EQ(::poll(&readable, 1, 1000), 1);
  app.applyProgramChange();
  EXPECT_EQ(controller->currentPreset(), 6);
  // Two changes were sent but one call used up both wake-ups; otherwise the window loop would wake
  // again for nothing.
  EXPECT_EQ(::poll(&readable, 1, 0), 0);  // nothing more waits
  const NormalizedValues expected = factoryPresetValues(factoryPresets()[6]);
  EXPECT_DOUBLE_EQ(app.parameterValue(ParamId::FilterCutoff),
                   toPlain(paramSpec(ParamId::FilterCutoff), expected[ParamId::FilterCutoff]));
  // A number past the list's end loads nothing.
  app.midiMessage(midiWord(0xC0, 127, 0));
  app.applyProgramChange();
  EXPECT_EQ(controller->currentPreset(), 6);

  // Both links are cut before the controller goes, because the App belongs to the fixture and
  // outlives it.
  app.controller = nullptr;
  controller->setComponentHandler(nullptr);
  controller->terminate();
  controller->release();
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace Tindral
