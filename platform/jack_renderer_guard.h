// JackRendererGuard: the renderer as the JACK output's threads (and its fallback) reach it,
// closed for good by stop() so that a thread left stuck in libjack, or the process
// callback of a client that was never closed, can never call the renderer again.
#pragma once

#include "platform/audio_output.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace Tindral::platform {

class JackRendererGuard final : public AudioRenderer {
 public:
  explicit JackRendererGuard(AudioRenderer& target) : target_(target) {}

  // --- the program's thread (stop): from now on no call reaches the target. Returns once
  // none runs any more; renderer calls never block, so this waits at most one of them.
  // Both atomics are sequentially consistent: either a caller sees `closed_` before it
  // calls, or this sees its count and waits for it.
  void close() {
    closed_.store(true);
    while (calls_.load() > 0) std::this_thread::yield();
  }
  // Any thread.
  bool closed() const { return closed_.load(); }

  // --- the output's threads, several at once (the server's process and notification
  // threads, the supervising thread, a fallback's thread). Once closed, nothing reaches
  // the target; render() then writes silence, as the ports must be filled anyway.
  void prepareToRender(int32_t sampleRate, uint32_t maxFrames) override {
    pass([&] { target_.prepareToRender(sampleRate, maxFrames); });
  }
  void render(float* left, float* right, uint32_t frames) override {
    if (!pass([&] { target_.render(left, right, frames); })) {
      std::fill(left, left + frames, 0.0f);
      std::fill(right, right + frames, 0.0f);
    }
  }
  void outputStateChanged(OutputState state, int32_t sampleRate) override {
    pass([&] { target_.outputStateChanged(state, sampleRate); });
  }
  void outputOpened(const OutputInfo& info) override {
    pass([&] { target_.outputOpened(info); });
  }
  void renderMidiMessage(uint32_t word) override {
    pass([&] { target_.renderMidiMessage(word); });
  }

 private:
  // Runs `call` unless closed; false then.
  template <typename Call>
  bool pass(Call&& call) {
    calls_.fetch_add(1);
    if (closed_.load()) {
      calls_.fetch_sub(1);
      return false;
    }
    call();
    calls_.fetch_sub(1);
    return true;
  }

  AudioRenderer& target_;
  std::atomic<bool> closed_{false};
  std::atomic<int> calls_{0};
};

}  // namespace Tindral::platform
