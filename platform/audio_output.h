// The sound output as the program sees it: started with a renderer, it calls the renderer
// back for every block it plays, on a thread of its own or on a sound server's, and owns
// everything about the device: opening it, keeping its pace, reopening it after a failure
// and retrying while there is none. The program only starts and stops it. Each back end is
// one file (alsa_audio_output.h, ...); audio_back_ends.h lists them and what each can do.
#pragma once

#include <cstdint>
#include <string>

namespace Tindral::platform {

enum class OutputState {
  kPlaying,   // a device is open and blocks are being rendered, at the rate given
  kNoDevice,  // no device could be opened; the output keeps trying (ALSA: every 2 s)
  kFailing,   // the device opens but fails at once, so no sound plays; the output keeps
              // trying (ALSA: every 2 s)
};

// What plays, as an opening describes itself for the status line.
struct OutputInfo {
  std::string backEnd;  // "ALSA", "JACK"
  std::string device;   // the ALSA device's name; empty for a sound server
  int32_t sampleRate = 0;
  uint32_t bufferFrames = 0;   // the most frames of one block (JACK: the server's buffer)
  uint32_t latencyFrames = 0;  // from a rendered frame to the speaker, as the device says
};

// What an output calls back. Every call comes from the output's render thread (the back
// end's own thread, or the sound server's), one at a time; the renderer needs no lock
// against the output. Device errors never reach the renderer as errors: the output ends
// the opening, reports the state it is in, and opens a device again by itself.
class AudioRenderer {
 public:
  virtual ~AudioRenderer() = default;

  // Before the first render of each opening: the stream's rate and the most frames one
  // render will ask for. Not part of the steady state: it may allocate (the engine sizes
  // its delay lines here). No render runs meanwhile.
  virtual void prepareToRender(int32_t sampleRate, uint32_t maxFrames) = 0;
  // Fills `frames` frames (1 to maxFrames) of both channels, always whole (silence when
  // there is nothing to play). The device is waiting: this never allocates, locks or
  // waits. Runs with flush-to-zero and denormals-are-zero set, as a host's audio thread.
  virtual void render(float* left, float* right, uint32_t frames) = 0;
  // The output's state changed (at every opening, and whenever an attempt found no device):
  // what the program shows. Never between two renders of one opening, so it may lock
  // briefly and allocate.
  virtual void outputStateChanged(OutputState state, int32_t sampleRate) = 0;
  // Right before outputStateChanged(kPlaying, ...) at an opening, and whenever the server
  // changes its buffer: what plays. Same rules as outputStateChanged.
  virtual void outputOpened(const OutputInfo&) {}
  // A MIDI message that came with the block being played (a sound server's MIDI port): it
  // takes effect at the frame where the next render starts, as the output splits its block
  // at each message's frame. Render thread; never allocates, locks or waits.
  virtual void renderMidiMessage(uint32_t) {}
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // --- the program's thread
  // Starts playing: from now until stop() returns, the output calls `renderer` (which
  // outlives that) as described above. A missing or failing device is not an error here;
  // the output reports it through outputStateChanged and keeps trying. False when already
  // started, or when the output cannot run at all (no thread could be made).
  virtual bool start(AudioRenderer& renderer) = 0;
  // Returns once no call into the renderer runs or will run, within about a second even
  // when a device call hangs. Harmless when not started.
  virtual void stop() = 0;
};

}  // namespace Tindral::platform
