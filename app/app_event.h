// One note or parameter change on its way from the UI or MIDI thread to the audio thread.
#pragma once

#include <cstdint>

namespace Tindral {

enum AppEventKind : int32_t {
  kParameterEvent = 0,  // number: parameter id, value: plain value
  kNoteOnEvent = 1,     // number: note, value: velocity 0..1
  kNoteOffEvent = 2,    // number: note
  kResetEvent = 3,
  // Per-note expression of an MPE member channel.
  kChannelNoteOnEvent = 4,     // number: note + 128 * channel (0..15), value: velocity 0..1
  kChannelBendEvent = 5,       // number: channel, value: -1..1
  kChannelPressureEvent = 6,   // number: channel, value: 0..1
  kChannelSlideEvent = 7,      // number: channel, value: -1..1
  kPerNoteBendRangeEvent = 8,  // value: semitones
  kChannelResetEvent = 9,      // every channel's expression back to neutral
  kChannelNoteOffEvent = 10,   // number: note + 128 * channel (1..15): that channel's note only
};

struct AppEvent {
  int32_t kind = kResetEvent;
  int32_t number = 0;
  double value = 0;
};
static_assert(sizeof(AppEvent) == 16);

}  // namespace Tindral
