// One voice's own expression: its pitch bend, pressure and slide (from an MPE member
// channel), and the host's note expression (tuning, volume, pan, brightness). Each value
// has a target, set by the note's messages, and a glided value that approaches it chunk by
// chunk, so a controller's steps reach the sound without zipper noise. A voice that was
// never given a value stays `neutral` and the renderer skips all of this for it.
#pragma once

#include <cstdint>

namespace Tindral {

// The host's note expression kinds the engine plays.
enum class NoteExpression : int32_t {
  Tuning,      // semitones up or down
  Volume,      // gain factor, 1 leaves the level as it is
  Pan,         // -1 left .. 0 centre .. 1 right
  Brightness,  // -1 .. 1, 0 leaves the filter as it is
};

struct VoiceExpression {
  struct Glided {
    double target = 0.0;
    double value = 0.0;
    void jump(double x) { target = value = x; }
    void glide(double factor) { value = (value - target) * factor + target; }
  };

  bool neutral = true;       // every value at its neutral point since the note started
  double channelBend = 0.0;  // semitones from the member channel
  double tuning = 0.0;       // semitones from note expression
  Glided bend;               // the sum of the two, glided
  Glided pressure;           // 0..1
  Glided slide;              // -1..1, 0 at the centre
  Glided brightness;         // -1..1
  Glided volume{1.0, 1.0};
  Glided pan;  // -1..1

  void glide(double factor) {
    bend.glide(factor);
    pressure.glide(factor);
    slide.glide(factor);
    brightness.glide(factor);
    volume.glide(factor);
    pan.glide(factor);
  }
};

}  // namespace Tindral
