// ZelEditor: opening and closing, the building operations, edits, tabs, keys and the refresh.
#include "editor/zel_editor.h"

#include <algorithm>
#include <cmath>

#include "editor/backdrop.h"
#include "editor/choice_button.h"
#include "editor/display_slot.h"
#include "editor/divider.h"
#include "editor/draw_helpers.h"
#include "editor/led_toggle.h"
#include "editor/menu_button.h"
#include "editor/palette.h"
#include "editor/popup_list.h"
#include "editor/ring_knob.h"
#include "editor/section.h"
#include "editor/standalone_hooks.h"
#include "editor/tab_button.h"
#include "plugin/controller.h"
#include "ui/frame.h"
#include "ui/knob.h"
#include "ui/text_label.h"

namespace Tindral {

using namespace Steinberg;

namespace {

constexpr double kRefreshTolerance = 1e-6;
constexpr ui::CColor kClear{255, 255, 255, 0};

ui::CTextLabel* makeLabel(const ui::CRect& rect, ui::CCoord fontSize, ui::CColor colour,
                          ui::CHoriTxtAlign align) {
  auto* label = new ui::CTextLabel(rect);
  label->setFont(makeFont(fontSize, ui::kNormalFace));
  label->setFontColor(colour);
  label->setBackColor(kClear);
  label->setFrameColor(kClear);
  label->setStyle(ui::CTextLabel::kNoFrame);
  label->setHoriAlign(align);
  label->setMouseEnabled(false);
  return label;
}

std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

ZelEditor::ZelEditor(Controller* controller)
    : VSTGUIEditor(controller),
      zelController_(controller),
      reader_(controller),
      standalone_(standaloneHooks() != nullptr),
      presetBar_(*controller, [this] { onTimer(); }),
      playPanel_([this] { onTimer(); }) {
  setRect(ViewRect(0, 0, static_cast<int32>(kWidth), static_cast<int32>(getHeight())));
}

ZelEditor::~ZelEditor() {
  if (frame) close();
}

IPlugView* ZelEditor::create(Controller& controller) {
  return new ZelEditor(&controller);
}

bool ZelEditor::open(void* parent, const ui::PlatformType& platformType) {
  if (frame) return false;
  frame = new ui::CFrame(ui::CRect(0, 0, kWidth, getHeight()), this);
  frame->setBackgroundColor(palette::kBackground);
  buildUi();
  if (!frame->open(parent, platformType, frameConfig())) {
    close();
    return false;
  }
  // A new timer each time: the previous one (if any) stops as its last reference goes.
  timer_ = ui::makeOwned<ui::CVSTGUITimer>(
      frame->getRunLoop(), [this](ui::CVSTGUITimer*) { onTimer(); }, kRefreshMs);
  frame->registerKeyboardHook(this);
  return true;
}

void ZelEditor::close() {
  timer_ = nullptr;
  if (frame) frame->unregisterKeyboardHook(this);
  if (StandaloneHooks* hooks = standaloneHooks(); hooks && standalone_) hooks->allNotesOff();
  controls_.clear();
  valueLabels_.clear();
  displays_.clear();
  displayReads_.clear();
  pages_.clear();
  tabs_.clear();
  presetBar_.clear();
  playPanel_.clear();
  currentContainer_ = nullptr;
  if (frame) {
    ui::CFrame* closing = frame;
    frame = nullptr;
    closing->close();
  }
}

int32_t ZelEditor::getKnobMode() const {
  return ui::kLinearMode;
}

void ZelEditor::add(ui::CView* view) {
  if (currentContainer_)
    currentContainer_->addView(view);
  else
    frame->addView(view);
}

void ZelEditor::addKnob(ui::CCoord x, ui::CCoord y, ui::CCoord size, int32_t id, const char* label,
                        bool withLabels) {
  const ParamSpec& spec = paramSpec(id);
  auto* knob =
      new RingKnob(ui::CRect(x, y, x + size, y + size), this, id, spec.kind == ParamKind::BipolarPercent);
  knob->setDefaultValue(static_cast<float>(toNormalized(spec, spec.defaultValue)));
  knob->setValue(static_cast<float>(zelController_->getParamNormalized(static_cast<Vst::ParamID>(id))));
  add(knob);
  controls_[id] = knob;
  if (!withLabels) return;
  const ui::CCoord w = std::max(size + 22, ui::CCoord(58));
  const ui::CCoord m = (w - size) / 2;
  auto* value = makeLabel(ui::CRect(x - m, y + size + 1, x + size + m, y + size + 14), 10, palette::kText,
                          ui::kCenterText);
  add(value);
  valueLabels_[id] = value;
  auto* name = makeLabel(ui::CRect(x - m, y + size + 14, x + size + m, y + size + 27), 9, palette::kTextDim,
                         ui::kCenterText);
  name->setText(upperCase(label));
  add(name);
}

void ZelEditor::addLabel(ui::CCoord x, ui::CCoord y, ui::CCoord width, const std::string& text,
                         bool rightAligned) {
  auto* label = makeLabel(ui::CRect(x, y, x + width, y + 14), 10, palette::kTextDim,
                          rightAligned ? ui::kRightText : ui::kLeftText);
  label->setText(text);
  add(label);
}

void ZelEditor::addChoiceButton(ui::CCoord x, ui::CCoord y, ui::CCoord width, int32_t id) {
  auto* button = new MenuButton(ui::CRect(x, y, x + width, y + 22), this, id);
  bindChoiceButton(*button, id);
  button->setValue(static_cast<float>(zelController_->getParamNormalized(static_cast<Vst::ParamID>(id))));
  add(button);
  controls_[id] = button;
}

void ZelEditor::addToggle(ui::CCoord x, ui::CCoord y, int32_t id, const char* title) {
  auto* toggle = new LedToggle(ui::CRect(x, y, x + 52, y + 18), this, id, title);
  toggle->setValue(static_cast<float>(zelController_->getParamNormalized(static_cast<Vst::ParamID>(id))));
  add(toggle);
  controls_[id] = toggle;
}

void ZelEditor::addDivider(ui::CCoord x, ui::CCoord y, ui::CCoord height) {
  auto* divider = new Divider(ui::CRect(x, y, x + 1, y + height));
  divider->setMouseEnabled(false);
  add(divider);
}

void ZelEditor::addSection(const ui::CRect& rect, const char* title) {
  auto* section = new Section(rect, title, true);
  section->setMouseEnabled(false);
  add(section);
}

void ZelEditor::addDisplay(DisplayKind kind, const ui::CRect& rect, ParamRange reads) {
  ui::CView* view = makeDisplay(kind, rect, reads.first, &reader_);
  view->setMouseEnabled(false);
  add(view);
  displays_.push_back(view);
  displayReads_.push_back(reads);
}

void ZelEditor::beginPage() {
  auto* page = new ui::CViewContainer(ui::CRect(0, kPageTop, kWidth, kPluginHeight));
  page->setTransparency(true);
  frame->addView(page);
  pages_.push_back(page);
  currentContainer_ = page;
}

void ZelEditor::selectTab(int32_t index) {
  if (!frame) return;
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->setVisible(static_cast<int32_t>(i) == index);
  for (size_t i = 0; i < tabs_.size(); ++i) {
    tabs_[i]->setSelected(static_cast<int32_t>(i) == index);
    tabs_[i]->invalid();
  }
  currentTab_ = index;
  frame->invalid();
}

ui::CControl* ZelEditor::getControl(int32_t id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

ui::CTextLabel* ZelEditor::getValueLabel(int32_t id) const {
  auto it = valueLabels_.find(id);
  return it == valueLabels_.end() ? nullptr : it->second;
}

void ZelEditor::valueChanged(ui::CControl* control) {
  if (!control) return;
  const int32_t tag = control->getTag();
  if (tag >= kFirstTabTag && tag < kFirstTabTag + kPageCount) {
    selectTab(tag - kFirstTabTag);
  } else if (tag >= kFirstPanelTag && tag <= kLastPanelTag) {
    // The play panel's buttons: only the standalone program has them.
    if (standalone_) playPanel_.valueChanged(control);
  } else if (tag >= PresetBar::kPrevious && tag <= PresetBar::kCancel) {
    presetBar_.valueChanged(control);
  } else if (tag >= 0 && tag < kParamCount) {
    editParameter(*control, tag);
  }
}

void ZelEditor::editParameter(ui::CControl& control, int32_t id) {
  const double v = control.getValueNormalized();
  const auto param = static_cast<Vst::ParamID>(id);
  zelController_->setParamNormalized(param, v);
  zelController_->performEdit(param, v);
  valueCache_[static_cast<size_t>(id)] = v;
  updateValueLabel(id, v);
  ParamSet changed;
  changed.set(static_cast<size_t>(id));
  invalidateDisplays(changed);
}

void ZelEditor::updateValueLabel(int32_t id, double value) {
  ui::CTextLabel* label = getValueLabel(id);
  if (!label) return;
  Vst::String128 text{};
  if (zelController_->getParamStringByValue(static_cast<Vst::ParamID>(id), value, text) != kResultOk) return;
  // The texts are ASCII: keep the low byte of each unit.
  std::string narrow;
  for (size_t i = 0; i < 128 && text[i] != 0 && narrow.size() < 63; ++i)
    narrow.push_back(static_cast<char>(text[i] & 0xff));
  label->setText(narrow);
}

void ZelEditor::invalidateDisplays(const ParamSet& changed) {
  // A display whose parameters all stayed keeps its pixels; the hidden pages' displays
  // are drawn afresh when their page is shown.
  for (size_t i = 0; i < displays_.size(); ++i) {
    ui::CView* view = displays_[i];
    if (!view->isShownInFrame()) continue;
    const ParamRange reads = displayReads_[i];
    for (int32_t id = reads.first; id <= reads.last; ++id) {
      if (changed.test(static_cast<size_t>(id))) {
        view->invalid();
        break;
      }
    }
  }
}

void ZelEditor::onTimer() {
  if (!frame) return;
  ParamSet changed;
  for (auto& [id, control] : controls_) {
    if (id >= kParamCount) continue;
    const double v = zelController_->getParamNormalized(static_cast<Vst::ParamID>(id));
    double& cached = valueCache_[static_cast<size_t>(id)];
    if (std::fabs(v - cached) <= kRefreshTolerance) continue;
    cached = v;
    // A knob being dragged keeps the user's position; its text still follows.
    if (!control->isEditing()) control->setValue(static_cast<float>(v));
    control->invalid();
    updateValueLabel(id, v);
    changed.set(static_cast<size_t>(id));
  }
  if (changed.any()) invalidateDisplays(changed);
  if (standalone_) playPanel_.refresh(*frame);
}

void ZelEditor::onKeyboardEvent(ui::KeyboardEvent& event, ui::CFrame* eventFrame) {
  presetBar_.onKeyboardEvent(event);
  // What neither takes goes on to the focus view (the name entry while it is edited).
  if (standalone_ && eventFrame && !event.consumed) playPanel_.onKeyboardEvent(event, *eventFrame);
}

}  // namespace Tindral
