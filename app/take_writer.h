// The take's writer thread: it takes the frames the audio thread hands over (Recorder) and
// streams them into the take's file, a WAV file of a known hidden name ("in progress")
// whose header is refreshed as it grows, so a take cut short by a crash or a kill is on
// disk, valid up to the last refresh and repairable to the last whole frame. It keeps the
// last ~10 ms back until the take ends and fades them to zero then, so a take stopped
// while a note sounds ends without a click. Memory stays fixed however long the take runs;
// the file switches to RF64 before it passes the 32-bit size limit.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/recorder.h"
#include "offline/wav_stream.h"

namespace Tindral {

// The take's file name is this prefix and the name the take would be saved under.
inline constexpr const char* kTakeInProgressPrefix = ".in progress ";
inline constexpr double kTakeFadeSeconds = 0.01;

struct TakeSettings {
  int32_t sampleRate = 48000;
  uint64_t sizeLimit = kWavSizeLimit;  // smaller in tests, to see the switch to RF64
};

// What the file of an ended take holds.
struct FinishedTake {
  std::filesystem::path file;  // the "in progress" file: a valid WAV of the whole take
  int32_t sampleRate = 0;
  uint64_t frames = 0;
  // The frames from the first to the last one with sound (end exclusive); first == end
  // when nothing was heard.
  uint64_t firstSound = 0;
  uint64_t endSound = 0;
  uint64_t droppedFrames = 0;  // played but lost because the writer fell behind
  int writeError = 0;          // errno of the write that failed (the take ends there), or 0
  bool rf64 = false;
};

class TakeWriter {
 public:
  // --- window thread
  // Creates the take's file in the first of the folders where that works (named
  // kTakeInProgressPrefix + stem + ".wav", numbered when taken) and starts the thread,
  // which reads from the recorder until finish. Null with a one-line reason when no
  // folder takes the file.
  static std::unique_ptr<TakeWriter> start(Recorder& recorder,
                                           const std::vector<std::filesystem::path>& folders,
                                           const std::string& stem, const TakeSettings& settings,
                                           std::string& error);
  // After recorder.stop(): writes what is still waiting, fades the end, completes the
  // header, syncs, ends the thread and says what the file holds.
  FinishedTake finish();
  ~TakeWriter();  // finishes when not finished
  TakeWriter(const TakeWriter&) = delete;
  TakeWriter& operator=(const TakeWriter&) = delete;

 private:
  TakeWriter(Recorder& recorder, std::unique_ptr<GrowingWavFile> file, int32_t sampleRate);
  // --- writer thread
  void run();
  void write(const float* interleaved, size_t frames);

  Recorder& recorder_;
  std::unique_ptr<GrowingWavFile> file_;
  int32_t sampleRate_;
  size_t fadeFrames_;
  std::atomic<bool> ending_{false};
  std::thread thread_;
  bool finished_ = false;
  FinishedTake result_;
  // Writer thread only: the staging buffer (the frames held back for the fade first) and
  // where the sound lies.
  std::vector<float> staging_;
  bool heard_ = false;
  uint64_t firstSound_ = 0;
  uint64_t endSound_ = 0;
  uint64_t framesAtRefresh_ = 0;
  uint64_t framesAtSync_ = 0;
};

}  // namespace Tindral
