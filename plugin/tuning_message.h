// The message by which the controller's side (the editor's TUNING list) gives the
// processor a tuning: message id "TindralTuning" with the tuning's name, .scl text and
// .kbm text as binary attributes (UTF-8 or the files' own bytes); an empty text is left
// out. An empty .scl text asks for the standard tuning. Both sides run on the host's user-interface thread.
#pragma once

#include "model/tuning.h"
#include "pluginterfaces/vst/ivstmessage.h"

namespace Tindral {

inline constexpr const char* kTuningMessageId = "TindralTuning";

// Gives a message (allocated by the sender, as EditController::allocateMessage does) the
// id and the tuning's attributes; false when the message refuses them.
bool writeTuningMessage(Steinberg::Vst::IMessage* message, const TuningSource& tuning);

// The tuning of a message with the id above (a missing attribute: an empty text); false for
// any other message, or one whose texts are too large.
bool readTuningMessage(Steinberg::Vst::IMessage* message, TuningSource& out);

}  // namespace Tindral
