// The preset name's messages between Tindral.lv2's UI and its DSP, as LV2 patch messages
// through the host: the UI sends patch:Set (property presetName, a string) to the atom
// input when the editor names the sound, and a patch:Get of everything (playing_messages.h)
// when it opens; the DSP answers a Get, of the name or of everything, and tells each
// restore (a host's preset or session), with a patch:Set on its notify port. Header-only,
// for both libraries; nothing here allocates.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "lv2/lv2_uris.h"

namespace Tindral::lv2 {

struct PresetNameUrids {
  LV2_URID atomObject = 0, atomBlank = 0, atomString = 0, atomUrid = 0;
  LV2_URID patchSet = 0, patchGet = 0, patchProperty = 0, patchValue = 0, presetName = 0;
};

// Maps the URIDs; not on the audio thread (a host's map may allocate or lock).
inline PresetNameUrids mapPresetNameUrids(const LV2_URID_Map& map) {
  const auto id = [&map](const char* uri) { return map.map(map.handle, uri); };
  return {id(LV2_ATOM__Object),    id(LV2_ATOM__Blank),  id(LV2_ATOM__String),
          id(LV2_ATOM__URID),      id(LV2_PATCH__Set),   id(LV2_PATCH__Get),
          id(LV2_PATCH__property), id(LV2_PATCH__value), id(kPresetNameUri)};
}

// Bytes a patch:Set of a name of `length` bytes takes as one event of a sequence, with room.
constexpr uint32_t presetNameEventBytes(size_t length) {
  return 128 + static_cast<uint32_t>(length);
}

// Writes a patch:Set of the name at the forge's position (as an event body, or a whole
// atom). False when the forge's buffer was too small.
inline bool forgePresetNameSet(LV2_Atom_Forge& forge, const PresetNameUrids& u, std::string_view name) {
  LV2_Atom_Forge_Frame frame;
  if (!lv2_atom_forge_object(&forge, &frame, 0, u.patchSet)) return false;
  const bool ok = lv2_atom_forge_key(&forge, u.patchProperty) && lv2_atom_forge_urid(&forge, u.presetName) &&
                  lv2_atom_forge_key(&forge, u.patchValue) &&
                  lv2_atom_forge_string(&forge, name.data(), static_cast<uint32_t>(name.size()));
  lv2_atom_forge_pop(&forge, &frame);
  return ok;
}

// Writes a patch:Get of the preset name alone.
inline bool forgePresetNameGet(LV2_Atom_Forge& forge, const PresetNameUrids& u) {
  LV2_Atom_Forge_Frame frame;
  if (!lv2_atom_forge_object(&forge, &frame, 0, u.patchGet)) return false;
  const bool ok = lv2_atom_forge_key(&forge, u.patchProperty) && lv2_atom_forge_urid(&forge, u.presetName);
  lv2_atom_forge_pop(&forge, &frame);
  return ok;
}

enum class PresetNameMessage { None, Get, Set };

// Reads an atom of `available` bytes (header included) as a preset-name message; for Set,
// `name` views the string inside the atom. Anything else, or anything damaged, is None.
inline PresetNameMessage readPresetNameMessage(const LV2_Atom* atom, uint32_t available,
                                               const PresetNameUrids& u, std::string_view& name) {
  if (atom == nullptr || available < sizeof(LV2_Atom_Object) || u.patchSet == 0)
    return PresetNameMessage::None;
  if (atom->type != u.atomObject && atom->type != u.atomBlank) return PresetNameMessage::None;
  if (atom->size < sizeof(LV2_Atom_Object_Body) || atom->size > available - sizeof(LV2_Atom))
    return PresetNameMessage::None;
  const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
  const LV2_Atom* property = nullptr;
  const LV2_Atom* value = nullptr;
  lv2_atom_object_get(object, u.patchProperty, &property, u.patchValue, &value, 0);
  // A Get without a property asks for everything the DSP tells, the name among it.
  if (object->body.otype == u.patchGet && property == nullptr) return PresetNameMessage::Get;
  if (property == nullptr || property->type != u.atomUrid || property->size != sizeof(LV2_URID) ||
      reinterpret_cast<const LV2_Atom_URID*>(property)->body != u.presetName)
    return PresetNameMessage::None;
  if (object->body.otype == u.patchGet) return PresetNameMessage::Get;
  if (object->body.otype != u.patchSet || value == nullptr || value->type != u.atomString || value->size < 1)
    return PresetNameMessage::None;
  const auto* text = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
  const auto* end = reinterpret_cast<const char*>(atom) + sizeof(LV2_Atom) + atom->size;
  if (text + value->size > end) return PresetNameMessage::None;
  name = std::string_view(text, strnlen(text, value->size));
  return PresetNameMessage::Set;
}

}  // namespace Tindral::lv2
