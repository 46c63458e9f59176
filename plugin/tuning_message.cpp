// Writing and reading the tuning message.
#include "plugin/tuning_message.h"

#include <cstring>
#include <string>

#include "pluginterfaces/vst/ivstattributes.h"

namespace Tindral {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr const char* kNameKey = "name";
constexpr const char* kScaleKey = "scl";
constexpr const char* kMapKey = "kbm";
// The limit is checked on reading only: a name of 1024 bytes passes, while one of 1025 makes
// readTuningMessage refuse the whole message.
constexpr uint32 kMaxNameBytes = 1024;

// An empty text is left out: attribute lists differ on empty binaries (the SDK's host
// list loses the memory of one), and a missing attribute reads as empty.
bool setText(IAttributeList* attributes, const char* key, const std::string& text) {
  if (text.empty()) return true;
  return attributes->setBinary(key, text.data(), static_cast<uint32>(text.size())) == kResultOk;
}

// False only for an attribute that is there but unusable: over the limit, or with a size and no
// data. Any failure of getBinary counts as a missing attribute and gives an empty text, which is
// how the texts that setText left out come back.
bool getText(IAttributeList* attributes, const char* key, uint32 limit, std::string& text) {
  const void* data = nullptr;
  uint32 size = 0;
  if (attributes->getBinary(key, data, size) != kResultOk) {
    text.clear();
    return true;
  }
  if (size > limit) return false;
  if (size > 0 && data == nullptr) return false;
  text.assign(static_cast<const char*>(data), size);
  return true;
}

}  // namespace

bool writeTuningMessage(IMessage* message, const TuningSource& tuning) {
  if (message == nullptr) return false;
  message->setMessageID(kTuningMessageId);
  IAttributeList* attributes = message->getAttributes();
  // The chain stops at the first refused attribute, so after false the message can already hold
  // the id and some of the texts.
  return attributes != nullptr && setText(attributes, kNameKey, tuning.name) &&
         setText(attributes, kScaleKey, tuning.scaleText) && setText(attributes, kMapKey, tuning.mapText);
}

bool readTuningMessage(IMessage* message, TuningSource& out) {
  if (message == nullptr) return false;
  const char* id = message->getMessageID();
  if (id == nullptr || std::strcmp(id, kTuningMessageId) != 0) return false;
  IAttributeList* attributes = message->getAttributes();
  if (attributes == nullptr) return false;
  // Gathered in a local and moved to out only once all three texts have passed, so a refused
  // message leaves the caller's tuning as it was.
  TuningSource read;
  if (!getText(attributes, kNameKey, kMaxNameBytes, read.name) ||
      !getText(attributes, kScaleKey, static_cast<uint32>(kMaxTuningFileBytes), read.scaleText) ||
      !getText(attributes, kMapKey, static_cast<uint32>(kMaxTuningFileBytes), read.mapText)) {
    return false;
  }
  out = std::move(read);
  return true;
}

}  // namespace Tindral
