// The VST 3 note expressions the instrument offers (volume, pan, tuning, brightness): their
// descriptions for the controller, their texts, and what a normalized value means to the
// engine. Pure functions: any thread, the audio thread included (noteExpressionOf).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/voice_expression.h"
#include "pluginterfaces/vst/ivstnoteexpression.h"

namespace Tindral {

inline constexpr int32_t kNoteExpressionCount = 4;

// The description of entry `index` (0..3); false for another index.
bool noteExpressionInfo(int32_t index, Steinberg::Vst::NoteExpressionTypeInfo& info);

struct EngineExpression {
  NoteExpression kind;
  double value;  // in the unit VoiceExpression documents
};
// The engine's kind and value of a normalized note expression value; nothing for a type
// that is not offered.
std::optional<EngineExpression> noteExpressionOf(Steinberg::Vst::NoteExpressionTypeID type,
                                                 double normalized);

// Display text ("-6.0 dB", "L 50", "C", "+1.00 st", "25 %") and back; nothing for a type not
// offered or a text that cannot be read.
std::optional<std::string> noteExpressionText(Steinberg::Vst::NoteExpressionTypeID type, double normalized);
std::optional<double> noteExpressionValue(Steinberg::Vst::NoteExpressionTypeID type, const std::string& text);

}  // namespace Tindral
