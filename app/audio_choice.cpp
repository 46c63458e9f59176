// AudioChoice: reading and keeping it, and the output it makes.
#include "app/audio_choice.h"

#include "platform/alsa_audio_output.h"
#include "platform/jack_audio_output.h"
#include "platform/jack_library.h"

#include <charconv>

namespace Tindral {

namespace {

// A whole number from 1 to `most`, or 0.
uint32_t positive(const std::string& text, uint32_t most) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && value <= most ? value : 0;
}

}  // namespace

AudioChoice audioChoiceFrom(const platform::SettingsFile& settings) {
  AudioChoice choice;
  if (auto v = settings.get(kAudioBackEndKey); v && (*v == "auto" || *v == "jack" || *v == "alsa"))
    choice.backEnd = *v;
  if (auto v = settings.get(kAudioDeviceKey); v && !v->empty()) choice.device = *v;
  if (auto v = settings.get(kAudioBufferKey)) choice.bufferFrames = positive(*v, 1 << 16);
  if (auto v = settings.get(kAudioRateKey)) choice.sampleRate = positive(*v, 768000);
  return choice;
}

void storeAudioChoice(const AudioChoice& choice, platform::SettingsFile& settings) {
  settings.set(kAudioBackEndKey, choice.backEnd);
  settings.set(kAudioDeviceKey, choice.device);
  settings.set(kAudioBufferKey, std::to_string(choice.bufferFrames));
  settings.set(kAudioRateKey, std::to_string(choice.sampleRate));
}

std::unique_ptr<platform::AudioOutput> makeAudioOutput(const AudioChoice& choice, std::string& note) {
  const auto alsa = [choice]() -> std::unique_ptr<platform::AudioOutput> {
    return std::make_unique<platform::AlsaAudioOutput>(choice.device, choice.bufferFrames, choice.sampleRate);
  };
  note.clear();
  if (choice.backEnd == "alsa") return alsa();
  std::string why;
  const bool answers = platform::JackAudioOutput::serverAnswers(&why);
  platform::JackOptions options;
  options.connect = choice.connect;
  if (choice.backEnd == "jack") {
    // Asked for by name: a server that is not running yet is waited for.
    if (answers || platform::JackLibrary::get()) return std::make_unique<platform::JackAudioOutput>(options);
  } else if (answers) {
    options.fallback = alsa;  // auto: the sound goes on through ALSA if the server goes
    return std::make_unique<platform::JackAudioOutput>(options);
  } else if (platform::JackLibrary::get()) {
    return alsa();  // auto without a server: ALSA, as expected, without a word
  }
  note = "JACK is not used (" + why + "); playing through ALSA";
  return alsa();
}

}  // namespace Tindral
