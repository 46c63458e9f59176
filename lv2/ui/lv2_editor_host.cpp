// Lv2EditorHost: edits as port writes in touch gestures, port events as values, presets.
#include "lv2/ui/lv2_editor_host.h"

#include <algorithm>
#include <cmath>

#include "lv2/port_map.h"
#include "model/preset_format.h"
#include "presets/sound_text.h"

namespace Tindral::lv2 {

namespace {
// Ids index the value arrays and the spec table directly, so the calls that take a parameter id
// from the editor check it here before any lookup.
bool isParameter(int32_t id) {
  return id >= 0 && id < kParamCount;
}
}  // namespace

Lv2EditorHost::Lv2EditorHost(LV2UI_Write_Function write, LV2UI_Controller controller,
                             const LV2UI_Touch* touch, const LV2_URID_Map* map)
    : write_(write), controller_(controller), touch_(touch) {
  // A map without its function is treated like no map. After this block a non-null playing_ also
  // means the forge and the name URIDs are ready, which is why the rest of the class tests
  // playing_ alone.
  if (map != nullptr && map->map != nullptr) {
    playing_ = std::make_unique<PlayingUrids>(*map);
    nameUrids_ = mapPresetNameUrids(*map);
    lv2_atom_forge_init(&forge_, const_cast<LV2_URID_Map*>(map));
  }
  // The port value is derived just as setAndWrite derives it, so a host that first reports that
  // same float changes nothing and tells no listener.
  for (const ParamSpec& spec : kParamSpecs) {
    const auto i = static_cast<size_t>(spec.id);
    values_[i] = toNormalized(spec, spec.defaultValue);
    portValues_[i] = portValueOfNormalized(spec, values_[i]);
  }
  presets_.rescan();
}

void Lv2EditorHost::portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
  if (port == notifyPort()) {
    if (!playing_ || format != playing_->atomEventTransfer || buffer == nullptr) return;
    // One port for both kinds: the sound's name, else a playing setting.
    std::string_view name;
    // Whatever is not a Set of the name falls through to playingEvent. A name that arrives here is
    // not sent back, since it came from the plug-in.
    if (readPresetNameMessage(static_cast<const LV2_Atom*>(buffer), bufferSize, nameUrids_, name) ==
        PresetNameMessage::Set) {
      presets_.selectByName(std::string(name));
      notifyPresets();
      return;
    }
    playingEvent(bufferSize, buffer);
    return;
  }
  const int32_t id = paramOfPortIndex(port);
  if (id == kNoParam || format != 0 || bufferSize < sizeof(float) || buffer == nullptr) return;
  float value = 0;
  // Copied byte by byte because the buffer is untyped and need not be aligned for a float.
  std::copy_n(static_cast<const unsigned char*>(buffer), sizeof value,
              reinterpret_cast<unsigned char*>(&value));
  const auto i = static_cast<size_t>(id);
  // The port's own value coming back (the host echoing an edit) keeps the exact one.
  if (value == portValues_[i]) return;
  // Both copies are stored before the listeners hear of it, so one that calls parameterValue reads
  // the new value. Nothing goes into the history: a change from the host is no undo step.
  portValues_[i] = value;
  values_[i] = normalizedOfPortValue(paramSpec(id), value);
  notifyParameter(id);
}

template <typename Make>
void Lv2EditorHost::sendMessage(Make&& make) {
  if (!playing_) return;
  // Room for the longest message: a tuning file's path.
  alignas(8) uint8_t buffer[4096 + 256];
  // One forge serves all messages and still points at the last call's buffer, which is gone, so it
  // is aimed at this one first.
  lv2_atom_forge_set_buffer(&forge_, buffer, sizeof buffer);
  if (!make()) return;
  const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
  // An atom's size leaves out its own 8-byte header, so a 40-byte body goes out as 48 bytes.
  write_(controller_, kMidiInPort, static_cast<uint32_t>(sizeof(LV2_Atom) + atom->size),
         playing_->atomEventTransfer, buffer);
}

void Lv2EditorHost::playingEvent(uint32_t bufferSize, const void* buffer) {
  const auto* atom = static_cast<const LV2_Atom*>(buffer);
  // The header check comes first, which keeps the subtraction from wrapping. A 24-byte buffer
  // whose atom claims 20 bytes has only 16 after the header and is ignored.
  if (buffer == nullptr || bufferSize < sizeof(LV2_Atom) || bufferSize - sizeof(LV2_Atom) < atom->size)
    return;
  const PlayingMessage message = readPlayingMessage(*playing_, atom);
  switch (message.kind) {
    case PlayingMessage::Kind::kMpe:
      mpeOn_ = message.on;
      break;
    case PlayingMessage::Kind::kPerNoteBendRange:
      range_ = message.range;
      break;
    case PlayingMessage::Kind::kTuningName:
      tuningName_.assign(message.text, message.textSize);
      break;
    default:
      break;  // the editor's timer shows what changed
  }
}

void Lv2EditorHost::setMpeOn(bool on) {
  if (!playing_) return;
  // Kept at once so that mpeOn answers with the new setting; a later report from the plug-in
  // overwrites it.
  mpeOn_ = on;
  sendMessage([&] { return forgeMpe(forge_, *playing_, on); });
}

void Lv2EditorHost::setPerNoteBendRange(double semitones) {
  // Written as a negated range test so that NaN is refused too; 0 and 96 themselves pass.
  if (!playing_ || !(semitones >= 0.0 && semitones <= 96.0)) return;
  range_ = semitones;
  sendMessage([&] { return forgePerNoteBendRange(forge_, *playing_, semitones); });
}

std::vector<std::string> Lv2EditorHost::tuningNames() {
  // chooseTuning's index refers to this list, so a new scan can change what a number picks.
  tuningFiles_ = tuningFiles(tuningsFolder());
  std::vector<std::string> names{kStandardTuningName};
  for (const TuningFile& file : tuningFiles_) names.push_back(file.name);
  return names;
}

// Row 0 is the standard tuning and has no file, so file rows are shifted by one: index 2 picks
// tuningFiles_[1]. tuningName_ is left alone here and changes when the plug-in reports the name.
bool Lv2EditorHost::chooseTuning(int32_t index, std::string& message) {
  if (!playing_) return false;
  std::string path;
  if (index != 0) {
    if (index < 1 || static_cast<size_t>(index) > tuningFiles_.size()) return false;
    const TuningFile& file = tuningFiles_[static_cast<size_t>(index - 1)];
    TuningSource tuning;
    if (!readTuningFile(file, tuning, message)) return false;
    path = file.path.string();
    // Matches sendMessage's buffer: 4096 bytes for the path and 256 for the message around it.
    if (path.size() > 4096) {
      message = file.name + ": the file's path is too long";
      return false;
    }
  }
  sendMessage([&] {
    return forgeText(forge_, *playing_, playing_->tuningFile, path.c_str(),
                     static_cast<uint32_t>(path.size()));
  });
  return true;
}

void Lv2EditorHost::beginGesture(int32_t id) {
  if (!isParameter(id)) return;
  history_.beginStep();
  touch(id, true);
}

void Lv2EditorHost::performGesture(int32_t id, double normalized) {
  // The clamp would let NaN through, so it is stopped here; a finite 1.3 becomes 1.0.
  if (!isParameter(id) || !std::isfinite(normalized)) return;
  const double value = std::clamp(normalized, 0.0, 1.0);
  // Must come before setAndWrite, while values_ still holds the value an undo returns to.
  if (!paramSpec(id).performance) history_.record(id, values_[static_cast<size_t>(id)], value);
  setAndWrite(id, value);
  // During a drag the step is still open, and endGesture tells the listeners once instead of at
  // every movement.
  if (!history_.stepOpen()) notifyHistory();
}

void Lv2EditorHost::endGesture(int32_t id) {
  if (!isParameter(id)) return;
  touch(id, false);
  history_.endStep();
  if (!history_.stepOpen()) notifyHistory();
}

double Lv2EditorHost::parameterValue(int32_t id) const {
  return isParameter(id) ? values_[static_cast<size_t>(id)] : 0.0;
}

// Formats the value passed in, not the stored one, so it can label a position not yet set. For
// Filter Cutoff 0.5 gives 20 * 1000^0.5, shown as "632 Hz".
std::string Lv2EditorHost::parameterText(int32_t id, double normalized) const {
  if (!isParameter(id)) return {};
  const ParamSpec& spec = paramSpec(id);
  return formatParamValue(spec, toPlain(spec, normalized));
}

void Lv2EditorHost::rescanPresets() {
  presets_.rescan();
  notifyPresets();
}

void Lv2EditorHost::loadPreset(int32_t index) {
  NormalizedValues values{};
  // A failed read leaves the sound, its name and the history as they were. Only an index that
  // passed here is used on entries().
  if (!presets_.readSound(index, values)) return;
  // Read before the edits go out: a host answering a write must not pull the list away.
  std::string name = presets_.entries()[static_cast<size_t>(index)].name;
  playSound(values, index, std::move(name));
}

// An index of 0 or more is a row of the preset list; -1 means the sound came from a slot or from
// text, and the list is searched by name. The name goes to the DSP after the port writes.
void Lv2EditorHost::playSound(const NormalizedValues& values, int32_t index, std::string name) {
  // Each port as a complete edit, so a host recording automation sees the sound's values.
  history_.beginStep();
  for (const ParamSpec& spec : kParamSpecs) {
    // Pitch Bend, Mod Wheel and Sustain Pedal stay where the player has them.
    if (spec.performance) continue;
    const auto i = static_cast<size_t>(spec.id);
    history_.record(spec.id, values_[i], values[i]);
    touch(spec.id, true);
    setAndWrite(spec.id, values[i]);
    touch(spec.id, false);
  }
  history_.endStep();
  if (index >= 0)
    presets_.setCurrent(index, std::move(name));
  else
    presets_.selectByName(std::move(name));
  notifyPresets();
  notifyHistory();
  sendPresetName();
}

void Lv2EditorHost::requestDspState() {
  sendMessage([this] { return forgeGet(forge_, *playing_); });
}

void Lv2EditorHost::sendPresetName() {
  // A name too long for the message stays the editor's.
  sendMessage([this] { return forgePresetNameSet(forge_, nameUrids_, presets_.currentName()); });
}

// Replays through setAndWrite without recording, so undo and redo add no steps of their own. The
// sound's name stays as it is.
void Lv2EditorHost::applyStep(const EditHistory::Step& step, bool backwards) {
  const auto send = [this](int32_t id, double value) {
    touch(id, true);
    setAndWrite(id, value);
    touch(id, false);
  };
  if (backwards) {
    // Newest change first: if a step held 0.2 to 0.5 and then 0.5 to 0.7 for one id, this sends
    // 0.5 and ends on 0.2.
    for (auto it = step.rbegin(); it != step.rend(); ++it) send(it->id, it->before);
  } else {
    for (const auto& change : step) send(change.id, change.after);
  }
  notifyHistory();
}

void Lv2EditorHost::undo() {
  applyStep(history_.takeUndo(), true);
}

void Lv2EditorHost::redo() {
  applyStep(history_.takeRedo(), false);
}

void Lv2EditorHost::switchSlots() {
  // A held control keeps a step open, and a whole sound must not land in the middle of it.
  if (history_.stepOpen()) return;
  CompareSlots::Sound next = slots_.switchSlots({values_, presets_.currentName()});
  playSound(next.values, -1, std::move(next.name));
}

void Lv2EditorHost::copyAToB() {
  if (history_.stepOpen()) return;
  // With no sound returned there is nothing to play, so no port is written and only the history
  // listeners are told.
  if (auto a = slots_.copyAToB({values_, presets_.currentName()}))
    playSound(a->values, -1, std::move(a->name));
  else
    notifyHistory();
}

std::string Lv2EditorHost::soundText() const {
  return writePresetText(presets_.currentName(), values_);
}

bool Lv2EditorHost::loadSoundText(std::string_view text) {
  if (history_.stepOpen()) return false;
  // The text is read completely before any port is touched, so a refused one changes nothing.
  std::optional<SoundText> sound = readSoundText(text);
  if (!sound) return false;
  playSound(sound->values, -1, std::move(sound->name));
  return true;
}

bool Lv2EditorHost::savePreset(std::string_view typedName, const PresetDetails& details,
                               std::string& message) {
  const bool saved = presets_.save(typedName, values_, message, details);
  if (saved) {
    notifyPresets();
    sendPresetName();
  }
  return saved;
}

bool Lv2EditorHost::renamePreset(int32_t index, std::string_view typedName, std::string& message) {
  const bool renamed = presets_.rename(index, typedName, message);
  if (renamed) {
    notifyPresets();
    // Sends the current name, whichever row was renamed.
    sendPresetName();
  }
  return renamed;
}

bool Lv2EditorHost::deletePreset(int32_t index, std::string& message) {
  const bool deleted = presets_.remove(index, message);
  if (deleted) notifyPresets();
  return deleted;
}

void Lv2EditorHost::addListener(Listener* listener) {
  // Null and repeated pointers are dropped, so each listener is told once per change and one
  // removal is enough.
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void Lv2EditorHost::removeListener(Listener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// Both stored values are set before write_, because a host may call portEvent from inside it; the
// echoed float then equals portValues_ and is dropped.
void Lv2EditorHost::setAndWrite(int32_t id, double normalized) {
  const auto i = static_cast<size_t>(id);
  values_[i] = normalized;
  const uint32_t port = portIndexOfParam(id);
  if (port != kNoPort) {
    const float value = portValueOfNormalized(paramSpec(id), normalized);
    portValues_[i] = value;
    write_(controller_, port, sizeof value, 0, &value);
  }
  notifyParameter(id);
}

void Lv2EditorHost::touch(int32_t id, bool grabbed) {
  const uint32_t port = portIndexOfParam(id);
  if (touch_ && touch_->touch && port != kNoPort) touch_->touch(touch_->handle, port, grabbed);
}

void Lv2EditorHost::notifyParameter(int32_t id) {
  // By index: a listener may not add or remove listeners while it is told.
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->parameterChanged(id);
}

void Lv2EditorHost::notifyPresets() {
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->presetsChanged();
}

void Lv2EditorHost::notifyHistory() {
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->historyChanged();
}

}  // namespace Tindral::lv2
