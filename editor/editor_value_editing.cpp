// EditorContent: typing a value, the right-click menu, Default, the wheel's steps, and the
// arrow keys over a control in the standalone program. Each edit reaches the host as one
// gesture.
#include <cmath>
#include <string>
#include <vector>

#include "editor/controls/choice_button.h"
#include "editor/controls/context_menu.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/popup_list.h"
#include "editor/controls/ring_knob.h"
#include "editor/editor_content.h"
#include "model/params.h"
#include "ui/frame.h"
#include "ui/text_label.h"

namespace Tindral {

namespace {

// A wheel notch turns a knob by a hundredth of its range, a tenth of that with Shift.
constexpr float kWheelStep = 0.01f;
constexpr float kFineWheelStep = 0.001f;

bool hasChoices(const ParamSpec& spec) {
  return spec.kind == ParamKind::Choice && spec.choices && spec.choiceCount > 0;
}

// What to say when typed text is no value of the parameter.
std::string typingHint(const ParamSpec& spec) {
  if (hasChoices(spec)) return "Type a choice as the list shows it";
  const std::string unit = spec.unit ? spec.unit : "";
  if (unit == "s") return "Not a value - try 250 ms or 1.5 s";
  if (unit == "Hz") return "Not a value - try 440 or 2.5k";
  if (spec.kind == ParamKind::Percent || spec.kind == ParamKind::BipolarPercent)
    return "Not a value - type a percentage, e.g. 50";
  return "Not a value - type a number";
}

// A wheel or arrow-key gesture still open on control ends before another edit begins.
void endWheelGesture(ui::CControl* control) {
  if (auto* knob = dynamic_cast<RingKnob*>(control)) knob->endWheelGesture();
  if (auto* button = dynamic_cast<MenuButton*>(control)) button->endWheelGesture();
}

}  // namespace

void EditorContent::bindValueEditing(RingKnob& knob, int32_t id) {
  const ParamSpec& spec = paramSpec(id);
  // Whole-number parameters step one number per notch, with or without Shift.
  const bool stepped = spec.kind == ParamKind::Integer && spec.maxValue > spec.minValue;
  if (stepped) {
    const auto step = static_cast<float>(1.0 / (spec.maxValue - spec.minValue));
    knob.setWheelSteps(step, step, true);
  } else {
    knob.setWheelSteps(kWheelStep, kFineWheelStep);
  }
  knob.setTypeHandler([this, id](ui::CControl&) { openValueEntry(id); });
  knob.setMenuHandler([this, id](ui::CControl&) { openControlMenu(id); });
}

void EditorContent::bindValueEditing(MenuButton& button, int32_t id) {
  const ParamSpec& spec = paramSpec(id);
  button.setDefaultValue(static_cast<float>(toNormalized(spec, spec.defaultValue)));
  if (hasChoices(spec) && spec.choiceCount > 1)
    button.setWheelStep(static_cast<float>(1.0 / (spec.choiceCount - 1)));
  button.setMenuHandler([this, id](MenuButton*) { openControlMenu(id); });
}

bool EditorContent::applyTypedValue(int32_t id, const std::string& text) {
  double normalized = 0;
  if (id < 0 || id >= kParamCount || !host_.parameterFromText(id, text, normalized)) return false;
  endWheelGesture(getControl(id));
  host_.beginGesture(id);
  host_.performGesture(id, normalized);
  host_.endGesture(id);
  // The host's notice shows it; a host that does not tell still gets it shown.
  showValue(id, host_.parameterValue(id));
  return true;
}

void EditorContent::resetToDefault(int32_t id) {
  if (id < 0 || id >= kParamCount) return;
  const ParamSpec& spec = paramSpec(id);
  const double normalized = toNormalized(spec, spec.defaultValue);
  endWheelGesture(getControl(id));
  host_.beginGesture(id);
  host_.performGesture(id, normalized);
  host_.endGesture(id);
  showValue(id, host_.parameterValue(id));
}

void EditorContent::openValueEntry(int32_t id) {
  ui::CControl* control = getControl(id);
  if (!frame_ || !control) return;
  if (popup_ && popup_->isShown()) popup_->close();
  if (presetBar_.inSaveMode()) presetBar_.leaveSaveMode();
  // Over the value text where the control has one, else over the control (a choice).
  const ui::CTextLabel* label = getValueLabel(id);
  const ui::CRect rect = label ? label->getFrameRect() : control->getFrameRect();
  const std::string text = host_.parameterText(id, host_.parameterValue(id));
  valueEntry_.open(
      rect, text, [this, id](const std::string& typed) { return applyTypedValue(id, typed); },
      typingHint(paramSpec(id)));
}

void EditorContent::openControlMenu(int32_t id) {
  ui::CControl* control = getControl(id);
  if (!frame_ || !control || !popup_) return;
  valueEntry_.cancel();
  const ParamSpec& spec = paramSpec(id);
  const double value = host_.parameterValue(id);
  std::vector<std::string> choices;
  if (hasChoices(spec)) choices.assign(spec.choices, spec.choices + spec.choiceCount);
  ContextMenuActions actions;
  actions.reset = [this, id] { resetToDefault(id); };
  actions.type = [this, id] { openValueEntry(id); };
  actions.choose = [this, id, &spec](int32_t i) {
    if (i < 0 || i >= spec.choiceCount) return;
    const double normalized = toNormalized(spec, spec.minValue + i);
    endWheelGesture(getControl(id));
    host_.beginGesture(id);
    host_.performGesture(id, normalized);
    host_.endGesture(id);
    showValue(id, host_.parameterValue(id));
  };
  openContextMenu(*popup_, control->getFrameRect(), host_.parameterText(id, value), choices,
                  choiceIndex(id, value), std::move(actions));
}

void EditorContent::endEntries() {
  valueEntry_.cancel();
  if (presetBar_.inSaveMode()) presetBar_.leaveSaveMode();
  if (popup_ && popup_->isShown()) popup_->close();
}

void EditorContent::frameHidden() {
  endEntries();
}

void EditorContent::onControlKey(ui::KeyboardEvent& event) {
  if (!frame_ || event.type != ui::KeyboardEvent::Type::KeyDown || frame_->getFocusView()) return;
  if (!event.modifiers.empty() && !event.modifiers.is(ui::ModifierKey::Shift)) return;
  if (popup_ && popup_->isShown()) return;
  ui::CView* over = frame_->getMouseOverView();
  int32_t id = -1;
  for (const auto& [controlId, control] : controls_)
    if (control == over) id = controlId;
  if (id < 0) return;
  int32_t direction = 0;
  switch (event.virt) {
    case ui::VirtualKey::Up:
    case ui::VirtualKey::Right:
      direction = 1;
      break;
    case ui::VirtualKey::Down:
    case ui::VirtualKey::Left:
      direction = -1;
      break;
    case ui::VirtualKey::Return:
    case ui::VirtualKey::Enter:
      openValueEntry(id);
      event.consumed = true;
      return;
    default:
      return;
  }
  if (auto* knob = dynamic_cast<RingKnob*>(over)) {
    knob->stepBy(direction, event.modifiers.has(ui::ModifierKey::Shift));
    event.consumed = true;
  } else if (auto* button = dynamic_cast<MenuButton*>(over)) {
    button->stepBy(-direction);  // Down: the next choice in the list
    event.consumed = true;
  }
}

}  // namespace Tindral
