// The take's writer thread: ring to file, the held-back fade, header refreshes.
#include "app/take_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "offline/silence_trim.h"

namespace Tindral {

namespace fs = std::filesystem;

namespace {

constexpr size_t kChunkFrames = 4096;
constexpr int kIdleSleepMs = 10;
constexpr double kRefreshSeconds = 0.5;  // the header on disk lags the frames by at most this
constexpr double kSyncSeconds = 5.0;

bool isSound(const float* frame) {
  return std::fabs(frame[0]) >= kSilenceThreshold || std::fabs(frame[1]) >= kSilenceThreshold;
}

}  // namespace

TakeWriter::TakeWriter(Recorder& recorder, std::unique_ptr<GrowingWavFile> file, int32_t sampleRate)
    : recorder_(recorder),
      file_(std::move(file)),
      sampleRate_(sampleRate),
      fadeFrames_(static_cast<size_t>(std::max(1L, std::lround(sampleRate * kTakeFadeSeconds)))),
      staging_((kChunkFrames + fadeFrames_) * 2) {}

std::unique_ptr<TakeWriter> TakeWriter::start(Recorder& recorder, const std::vector<fs::path>& folders,
                                              const std::string& stem, const TakeSettings& settings,
                                              std::string& error) {
  error = "there is no folder to record into";
  for (const fs::path& folder : folders) {
    if (folder.empty()) continue;
    std::error_code ignored;  // a folder that cannot be made shows when the file cannot
    fs::create_directories(folder, ignored);
    int failure = 0;
    std::unique_ptr<GrowingWavFile> file;
    for (int number = 1; !file && number < 100; ++number) {
      const std::string suffix = number == 1 ? ".wav" : " (" + std::to_string(number) + ").wav";
      file = GrowingWavFile::create(folder / (kTakeInProgressPrefix + stem + suffix), settings.sampleRate,
                                    failure, settings.sizeLimit);
      if (!file && failure != EEXIST) break;
    }
    if (file) {
      std::unique_ptr<TakeWriter> writer(new TakeWriter(recorder, std::move(file), settings.sampleRate));
      writer->thread_ = std::thread([w = writer.get()] { w->run(); });
      return writer;
    }
    error = folder.string() + ": " + std::strerror(failure);
  }
  return nullptr;
}

TakeWriter::~TakeWriter() {
  finish();
}

void TakeWriter::write(const float* interleaved, size_t frames) {
  const uint64_t at = file_->frames();
  for (size_t i = 0; i < frames; ++i) {
    if (!isSound(interleaved + i * 2)) continue;
    if (!heard_) firstSound_ = at + i;
    heard_ = true;
    endSound_ = at + i + 1;
  }
  // After a failed write the rest is dropped: the take ends where the disk gave out.
  if (!file_->append(interleaved, frames)) return;
  const uint64_t now = file_->frames();
  if (static_cast<double>(now - framesAtRefresh_) >= sampleRate_ * kRefreshSeconds) {
    file_->refreshHeader();
    framesAtRefresh_ = now;
  }
  if (static_cast<double>(now - framesAtSync_) >= sampleRate_ * kSyncSeconds) {
    file_->sync();
    framesAtSync_ = now;
  }
}

void TakeWriter::run() {
  size_t held = 0;  // frames at the front of staging_, the newest of the take so far
  for (;;) {
    // Read before taking: once the end is asked for, the ring holds all that will come.
    const bool ending = ending_.load(std::memory_order_acquire);
    const size_t got = recorder_.take(staging_.data() + held * 2, kChunkFrames);
    if (got == 0) {
      if (ending) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
      continue;
    }
    held += got;
    if (held > fadeFrames_) {
      const size_t out = held - fadeFrames_;
      write(staging_.data(), out);
      std::memmove(staging_.data(), staging_.data() + out * 2, fadeFrames_ * 2 * sizeof(float));
      held = fadeFrames_;
    }
  }
  // The end fades to zero over the frames held back, however loud it was.
  for (size_t i = 0; i < held; ++i) {
    const float gain = static_cast<float>(held - 1 - i) / static_cast<float>(held);
    staging_[i * 2] *= gain;
    staging_[i * 2 + 1] *= gain;
  }
  write(staging_.data(), held);
}

FinishedTake TakeWriter::finish() {
  if (finished_) return result_;
  finished_ = true;
  ending_.store(true, std::memory_order_release);
  if (thread_.joinable()) thread_.join();
  file_->refreshHeader();
  file_->sync();
  result_.file = file_->path();
  result_.sampleRate = sampleRate_;
  result_.frames = file_->frames();
  result_.firstSound = heard_ ? std::min(firstSound_, result_.frames) : 0;
  result_.endSound = heard_ ? std::min(endSound_, result_.frames) : 0;
  if (result_.endSound < result_.firstSound) result_.endSound = result_.firstSound;
  result_.droppedFrames = recorder_.droppedFrames();
  result_.writeError = file_->error();
  result_.rf64 = file_->isRf64();
  file_.reset();  // closes, which lets the lock go
  return result_;
}

}  // namespace Tindral
