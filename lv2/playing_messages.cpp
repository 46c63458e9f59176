// The playing settings' patch messages.
#include "lv2/playing_messages.h"

#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

namespace Tindral::lv2 {

namespace {
// The upper end of the accepted bend range, itself accepted. readPlayingMessage checks against it;
// forgePerNoteBendRange writes whatever it is given.
constexpr double kMaxPerNoteBendRange = 96.0;

// Whether `bytes` more fit into the forge's buffer: a message is written whole or not at all.
bool room(const LV2_Atom_Forge& forge, uint32_t bytes) {
  // The offset is compared with the size first, because the unsigned subtraction after it would
  // wrap to a huge number if the offset were larger. A forge that writes to a sink has a null buf,
  // so it is refused here.
  return forge.buf != nullptr && forge.offset <= forge.size && forge.size - forge.offset >= bytes;
}

// A message's head and property fit in this; its value adds its own size.
constexpr uint32_t kSetHeadBytes = 64;

// Leaves the object open just after the value key: the caller must write exactly one value atom
// and then pop the frame. The bytes so far are 16 for the object's header, 8 for each of the two
// keys and 16 for the padded URID, 48 in all, within kSetHeadBytes.
void setHead(LV2_Atom_Forge& forge, LV2_Atom_Forge_Frame& frame, const PlayingUrids& urids,
             LV2_URID property) {
  lv2_atom_forge_object(&forge, &frame, 0, urids.patchSet);
  lv2_atom_forge_key(&forge, urids.patchProperty);
  lv2_atom_forge_urid(&forge, property);
  lv2_atom_forge_key(&forge, urids.patchValue);
}
}  // namespace

// Each URI is mapped once here, so reading and forging only compare and write integers and never
// call the host's map.
PlayingUrids::PlayingUrids(const LV2_URID_Map& map) {
  const auto id = [&map](const char* uri) { return map.map(map.handle, uri); };
  atomBool = id(LV2_ATOM__Bool);
  atomDouble = id(LV2_ATOM__Double);
  atomUrid = id(LV2_ATOM__URID);
  atomPath = id(LV2_ATOM__Path);
  atomString = id(LV2_ATOM__String);
  atomObject = id(LV2_ATOM__Object);
  atomBlank = id(LV2_ATOM__Blank);
  atomEventTransfer = id(LV2_ATOM__eventTransfer);
  patchSet = id(LV2_PATCH__Set);
  patchGet = id(LV2_PATCH__Get);
  patchProperty = id(LV2_PATCH__property);
  patchValue = id(LV2_PATCH__value);
  mpe = id(kMpeUri);
  perNoteBendRange = id(kPerNoteBendRangeUri);
  tuningFile = id(kTuningFileUri);
  tuningName = id(kTuningNameUri);
}

PlayingMessage readPlayingMessage(const PlayingUrids& urids, const LV2_Atom* atom) {
  PlayingMessage message;
  // The size check guarantees that otype can be read below. Blank is the older object type, with
  // the same layout.
  if (atom == nullptr || (atom->type != urids.atomObject && atom->type != urids.atomBlank) ||
      atom->size < sizeof(LV2_Atom_Object_Body))
    return message;
  const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
  if (object->body.otype == urids.patchGet) {
    message.kind = PlayingMessage::Kind::kGet;
    return message;
  }
  if (object->body.otype != urids.patchSet) return message;
  const LV2_Atom* property = nullptr;
  const LV2_Atom* value = nullptr;
  // The trailing 0 ends the argument list. A key the object lacks leaves its pointer null, which
  // the next check catches.
  lv2_atom_object_get(object, urids.patchProperty, &property, urids.patchValue, &value, 0);
  if (property == nullptr || value == nullptr || property->type != urids.atomUrid ||
      property->size < sizeof(LV2_URID))
    return message;
  // A value whose size says it runs past the object is damaged: nothing beyond is read.
  const auto* end = reinterpret_cast<const uint8_t*>(atom) + sizeof(LV2_Atom) + atom->size;
  const auto* valueBody = static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(value));
  // The pointers are compared first, since a negative difference would turn into a huge size_t. In
  // a Set with a double, atom->size is 56, so end lies at byte 64 and the value's body at byte 56:
  // a value size of 8 passes and 9 is refused.
  if (valueBody > end || value->size > static_cast<size_t>(end - valueBody)) return message;
  const LV2_URID key = reinterpret_cast<const LV2_Atom_URID*>(property)->body;
  if (key == urids.mpe && value->type == urids.atomBool && value->size >= sizeof(int32_t)) {
    message.kind = PlayingMessage::Kind::kMpe;
    message.on = reinterpret_cast<const LV2_Atom_Bool*>(value)->body != 0;
  } else if (key == urids.perNoteBendRange && value->type == urids.atomDouble &&
             value->size >= sizeof(double)) {
    const double range = reinterpret_cast<const LV2_Atom_Double*>(value)->body;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(range >= 0.0 && range <= kMaxPerNoteBendRange)) return message;
    message.kind = PlayingMessage::Kind::kPerNoteBendRange;
    message.range = range;
  } else if ((key == urids.tuningFile && value->type == urids.atomPath) ||
             (key == urids.tuningName && value->type == urids.atomString)) {
    // A text atom holds its terminating null; one without it is damaged.
    const auto* text = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
    // The size is tested first, as a size of 0 would index before the text.
    if (value->size < 1 || text[value->size - 1] != '\0') return message;
    message.kind =
        key == urids.tuningFile ? PlayingMessage::Kind::kTuningFile : PlayingMessage::Kind::kTuningName;
    message.text = text;
    // An empty text has an atom size of 1, its null alone, and gives textSize 0.
    message.textSize = value->size - 1;
  }
  return message;
}

bool forgeGet(LV2_Atom_Forge& forge, const PlayingUrids& urids) {
  if (!room(forge, kSetHeadBytes)) return false;
  LV2_Atom_Forge_Frame frame;
  lv2_atom_forge_object(&forge, &frame, 0, urids.patchGet);
  lv2_atom_forge_pop(&forge, &frame);
  return true;
}

bool forgeMpe(LV2_Atom_Forge& forge, const PlayingUrids& urids, bool on) {
  // The 16 covers the value atom: 8 bytes of header and a 4-byte bool padded to 8.
  if (!room(forge, kSetHeadBytes + 16)) return false;
  LV2_Atom_Forge_Frame frame;
  setHead(forge, frame, urids, urids.mpe);
  lv2_atom_forge_bool(&forge, on);
  lv2_atom_forge_pop(&forge, &frame);
  return true;
}

bool forgePerNoteBendRange(LV2_Atom_Forge& forge, const PlayingUrids& urids, double range) {
  if (!room(forge, kSetHeadBytes + 16)) return false;
  LV2_Atom_Forge_Frame frame;
  setHead(forge, frame, urids, urids.perNoteBendRange);
  lv2_atom_forge_double(&forge, range);
  lv2_atom_forge_pop(&forge, &frame);
  return true;
}

bool forgeText(LV2_Atom_Forge& forge, const PlayingUrids& urids, LV2_URID property, const char* text,
               uint32_t size) {
  // The first test keeps the sum from wrapping in 32 bits, where a huge size would look small
  // enough to fit. The 16 covers the text atom's header, its null and up to 7 bytes of padding.
  if (size > UINT32_MAX - kSetHeadBytes - 16 || !room(forge, kSetHeadBytes + 16 + size)) return false;
  LV2_Atom_Forge_Frame frame;
  setHead(forge, frame, urids, property);
  // The atom type has to match the property, because readPlayingMessage takes tuningFile only as a
  // path and tuningName only as a string.
  if (property == urids.tuningFile)
    lv2_atom_forge_path(&forge, text, size);
  else
    lv2_atom_forge_string(&forge, text, size);
  lv2_atom_forge_pop(&forge, &frame);
  return true;
}

}  // namespace Tindral::lv2
