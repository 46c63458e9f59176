// SAVE NOTE: the last played note rendered once on a private engine at 48 kHz, held 2 s
// and rung out for at most 8 s, trailing silence trimmed, and saved in the samples folder
// as "Tindral SOUND NOTE.wav". The live engine and the device take no part.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/params.h"

namespace Tindral {

inline constexpr const char* kNoteFailedMessage = "Couldn't save the note.";
inline constexpr int32_t kSavedNoteRate = 48000;
inline constexpr float kSavedNoteVelocity = 0.85f;

// The render alone: the program's plain values with the performance controls centred
// (pitch bend 0, mod wheel down, sustain pedal up), whatever they are live.
std::vector<float> renderSavedNote(const PlainValues& plain, int32_t note);

// Renders and writes; the message for the message line, "Saved NAME.wav" or the failure.
std::string saveNote(const PlainValues& plain, int32_t note, std::string_view soundName,
                     const std::filesystem::path& folder);

}  // namespace Tindral
