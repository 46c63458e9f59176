// Lv2EditorHost: edits as port writes in touch gestures, port events as values, presets.
#include "lv2/ui/lv2_editor_host.h"

#include <algorithm>
#include <cmath>

#include "lv2/port_map.h"

namespace Tindral::lv2 {

namespace {
bool isParameter(int32_t id) {
  return id >= 0 && id < kParamCount;
}
}  // namespace

Lv2EditorHost::Lv2EditorHost(LV2UI_Write_Function write, LV2UI_Controller controller,
                             const LV2UI_Touch* touch)
    : write_(write), controller_(controller), touch_(touch) {
  for (const ParamSpec& spec : kParamSpecs) {
    const auto i = static_cast<size_t>(spec.id);
    values_[i] = toNormalized(spec, spec.defaultValue);
    portValues_[i] = portValueOfNormalized(spec, values_[i]);
  }
  presets_.rescan();
}

void Lv2EditorHost::portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
  const int32_t id = paramOfPortIndex(port);
  if (id == kNoParam || format != 0 || bufferSize < sizeof(float) || buffer == nullptr) return;
  float value = 0;
  std::copy_n(static_cast<const unsigned char*>(buffer), sizeof value,
              reinterpret_cast<unsigned char*>(&value));
  const auto i = static_cast<size_t>(id);
  // The port's own value coming back (the host echoing an edit) keeps the exact one.
  if (value == portValues_[i]) return;
  portValues_[i] = value;
  values_[i] = normalizedOfPortValue(paramSpec(id), value);
  notifyParameter(id);
}

void Lv2EditorHost::beginGesture(int32_t id) {
  touch(id, true);
}

void Lv2EditorHost::performGesture(int32_t id, double normalized) {
  if (!isParameter(id) || !std::isfinite(normalized)) return;
  setAndWrite(id, std::clamp(normalized, 0.0, 1.0));
}

void Lv2EditorHost::endGesture(int32_t id) {
  touch(id, false);
}

double Lv2EditorHost::parameterValue(int32_t id) const {
  return isParameter(id) ? values_[static_cast<size_t>(id)] : 0.0;
}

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
  if (!presets_.readSound(index, values)) return;
  // Read before the edits go out: a host answering a write must not pull the list away.
  const std::string name = presets_.entries()[static_cast<size_t>(index)].name;
  // Each port as a complete edit, so a host recording automation sees the preset's values.
  for (const ParamSpec& spec : kParamSpecs) {
    if (spec.performance) continue;
    touch(spec.id, true);
    setAndWrite(spec.id, values[static_cast<size_t>(spec.id)]);
    touch(spec.id, false);
  }
  presets_.setCurrent(index, name);
  notifyPresets();
}

bool Lv2EditorHost::savePreset(std::string_view typedName, std::string& message) {
  const bool saved = presets_.save(typedName, values_, message);
  if (saved) notifyPresets();
  return saved;
}

void Lv2EditorHost::addListener(Listener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void Lv2EditorHost::removeListener(Listener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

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

}  // namespace Tindral::lv2
