// EditorContent: opening and closing, the building operations, gestures, tabs, keys and the
// host's change notices.
#include "editor/editor_content.h"

#include <algorithm>
#include <cmath>

#include "editor/backdrop.h"
#include "editor/controls/choice_button.h"
#include "editor/controls/engine_meter.h"
#include "editor/controls/fitted_label.h"
#include "editor/controls/led_toggle.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/popup_list.h"
#include "editor/controls/ring_knob.h"
#include "editor/controls/tab_button.h"
#include "editor/display_slot.h"
#include "editor/divider.h"
#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "editor/section.h"
#include "editor/small_button.h"
#include "editor/standalone_hooks.h"
#include "editor/text_case.h"
#include "editor/zoom_setting.h"
#include "ui/frame.h"
#include "ui/knob.h"
#include "ui/text_label.h"

namespace Tindral {

namespace {

// Connects the host's parameters to the views of one editor window. open creates the frame, builds
// the views and only then listens to the host; close takes this apart and forgets the views before
// the frame goes. A user's change runs from valueChanged through editParameter to the host, and a
// host change from parameterChanged through showValue to the views. Both paths share valueCache_,
// which keeps a value the editor has just sent from being repainted when the host reports it back.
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

}  // namespace

EditorContent::EditorContent(EditorHost& host, const EditorContext& context)
    : host_(host),
      context_(context),
      reader_(host),
      presetBar_(host),
      playPanel_(context.standalone, [this] { onTimer(); }),
      editBar_(host),
      zoomPercent_(readZoomSetting()) {}

// close resets frame_, so a window that was already closed is not taken down a second time.
EditorContent::~EditorContent() {
  if (frame_) close();
}

bool EditorContent::open(void* parent, ui::PlatformType platformType, const ui::FrameConfig& config) {
  // Opening twice fails and leaves the first window as it is.
  if (frame_) return false;
  frame_ = new ui::CFrame(ui::CRect(0, 0, kWidth, getHeight()), this);
  frame_->setBackgroundColor(palette::kBackground);
  buildUi();
  // The views are built before the window opens, so a failure has to take them down again. close
  // then runs before addListener and registerKeyboardHook were reached, so both removals must
  // accept something that was never registered.
  if (!frame_->open(parent, platformType, config)) {
    close();
    return false;
  }
  // Changes made elsewhere arrive as notices; only the play panel's lights and texts,
  // which the program does not announce, are looked at on a timer. A new timer each
  // time: the previous one (if any) stops as its last reference goes.
  host_.addListener(this);
  if (isStandalone())
    timer_ = ui::makeOwned<ui::CVSTGUITimer>(
        frame_->getRunLoop(), [this](ui::CVSTGUITimer*) { onTimer(); }, kRefreshMs);
  frame_->registerKeyboardHook(this);
  return true;
}

void EditorContent::close() {
  // Notices stop first, so no host change arrives while the view pointers below are being dropped.
  // Entries end next, while the frame still exists.
  host_.removeListener(this);
  endEntries();
  timer_ = nullptr;
  if (frame_) frame_->unregisterKeyboardHook(this);
  // With the hook removed no key release arrives here any more, so notes still sounding are ended
  // now.
  if (context_.standalone) context_.standalone->allNotesOff();
  // The maps and lists from here on hold plain pointers to views that go with the frame; a member
  // added to hold another such pointer must be reset here too.
  controls_.clear();
  valueLabels_.clear();
  displays_.clear();
  displayReads_.clear();
  engineMeter_ = nullptr;
  pages_.clear();
  tabs_.clear();
  presetBar_.clear();
  editBar_.clear();
  playingSettings_.clear();
  zoomButtons_.clear();
  playPanel_.clear();
  valueEntry_.clear();
  popup_ = nullptr;
  sectionLights_.clear();
  currentContainer_ = nullptr;
  if (frame_) {
    // frame_ is null before the frame closes, so a call that comes back in meanwhile finds no
    // window: selectTab and parameterChanged return at once.
    ui::CFrame* closing = frame_;
    frame_ = nullptr;
    closing->close();
  }
}

int32_t EditorContent::getKnobMode() const {
  return ui::kLinearMode;
}

void EditorContent::add(ui::CView* view) {
  // Before the first beginPage views go straight onto the frame and stay visible on every tab;
  // after it they belong to the page begun last.
  if (currentContainer_)
    currentContainer_->addView(view);
  else
    frame_->addView(view);
}

void EditorContent::addKnob(ui::CCoord x, ui::CCoord y, ui::CCoord size, int32_t id, const char* label,
                            bool withLabels) {
  const ParamSpec& spec = paramSpec(id);
  auto* knob =
      new RingKnob(ui::CRect(x, y, x + size, y + size), this, id, spec.kind == ParamKind::BipolarPercent);
  // The specification holds the default as a plain value, while the knob works in normalized ones.
  knob->setDefaultValue(static_cast<float>(toNormalized(spec, spec.defaultValue)));
  knob->setValue(static_cast<float>(host_.parameterValue(id)));
  bindValueEditing(*knob, id);
  add(knob);
  // One control is kept per parameter: adding a second for the same id replaces the first here,
  // and host changes then reach only the later one.
  controls_[id] = knob;
  if (!withLabels) return;
  // Labels are wider than small knobs and centred on them: a knob of 30 gets a label 58 wide that
  // overhangs by 14 on each side, a knob of 48 gets 70 and 11.
  const ui::CCoord w = std::max(size + 22, ui::CCoord(58));
  const ui::CCoord m = (w - size) / 2;
  auto* value = makeLabel(ui::CRect(x - m, y + size + 1, x + size + m, y + size + 14), 10, palette::kText,
                          ui::kCenterText);
  add(value);
  // No text is set here; updateValueLabel finds the label through this map and fills it.
  valueLabels_[id] = value;
  auto* name = makeLabel(ui::CRect(x - m, y + size + 14, x + size + m, y + size + 27), 9, palette::kTextDim,
                         ui::kCenterText);
  name->setText(upperCase(label));
  add(name);
}

void EditorContent::addLabel(ui::CCoord x, ui::CCoord y, ui::CCoord width, const std::string& text,
                             bool rightAligned) {
  auto* label = makeLabel(ui::CRect(x, y, x + width, y + 14), 10, palette::kTextDim,
                          rightAligned ? ui::kRightText : ui::kLeftText);
  label->setText(text);
  add(label);
}

void EditorContent::addChoiceButton(ui::CCoord x, ui::CCoord y, ui::CCoord width, int32_t id) {
  auto* button = new MenuButton(ui::CRect(x, y, x + width, y + 22), this, id);
  bindChoiceButton(*button, id);
  bindValueEditing(*button, id);
  button->setValue(static_cast<float>(host_.parameterValue(id)));
  add(button);
  controls_[id] = button;
}

void EditorContent::addToggle(ui::CCoord x, ui::CCoord y, int32_t id, const char* title) {
  auto* toggle = new LedToggle(ui::CRect(x, y, x + 52, y + 18), this, id, title);
  toggle->setMenuHandler([this, id](LedToggle&) { openControlMenu(id); });
  toggle->setValue(static_cast<float>(host_.parameterValue(id)));
  add(toggle);
  controls_[id] = toggle;
}

void EditorContent::addDivider(ui::CCoord x, ui::CCoord y, ui::CCoord height) {
  auto* divider = new Divider(ui::CRect(x, y, x + 1, y + height));
  divider->setMouseEnabled(false);
  add(divider);
}

void EditorContent::addSection(const ui::CRect& rect, const char* title, int32_t lightId) {
  // An unlit dot for a section without a switch, so it never reads as one.
  auto* section = new Section(rect, title, false);
  section->setMouseEnabled(false);
  add(section);
  // An id outside the parameter range means the section has no switch, so its dot is not
  // registered and lightSections does not reach it. Registered dots also start unlit until a value
  // is shown.
  if (lightId >= 0 && lightId < kParamCount) sectionLights_[lightId] = section;
}

void EditorContent::addWrappedLabel(ui::CCoord x, ui::CCoord y, ui::CCoord width, int lines,
                                    const std::string& text) {
  constexpr ui::CCoord kLineHeight = 14;
  auto* label = new FittedLabel(ui::CRect(x, y, x + width, y + kLineHeight * lines), kLineHeight);
  label->setFont(makeFont(10, ui::kNormalFace));
  label->setFontColor(palette::kTextDim);
  label->setBackColor(kClear);
  label->setFrameColor(kClear);
  label->setStyle(ui::CTextLabel::kNoFrame);
  label->setHoriAlign(ui::kLeftText);
  label->setMouseEnabled(false);
  label->setText(text);
  add(label);
}

void EditorContent::lightSections(int32_t id, double value) {
  auto it = sectionLights_.find(id);
  if (it != sectionLights_.end()) it->second->setLit(value > 0.5);
}

void EditorContent::addDisplay(const DisplaySource& source, const ui::CRect& rect) {
  ui::CView* view = makeDisplay(source, rect, &reader_);
  view->setMouseEnabled(false);
  add(view);
  // displays_ and displayReads_ run in parallel: invalidateDisplays pairs them by index, so both
  // must grow together.
  displays_.push_back(view);
  displayReads_.push_back(source.reads);
}

void EditorContent::beginPage() {
  // Pages share one rectangle and lie on top of each other; selectTab leaves only one of them
  // visible.
  auto* page = new ui::CViewContainer(ui::CRect(0, kPageTop, kWidth, kPluginHeight));
  page->setTransparency(true);
  frame_->addView(page);
  pages_.push_back(page);
  currentContainer_ = page;
}

void EditorContent::selectTab(int32_t index) {
  if (!frame_) return;
  // An index without a page hides them all, and it is still stored and passed to the host below.
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->setVisible(static_cast<int32_t>(i) == index);
  for (size_t i = 0; i < tabs_.size(); ++i) {
    tabs_[i]->setSelected(static_cast<int32_t>(i) == index);
    tabs_[i]->invalid();
  }
  currentTab_ = index;
  host_.setEditorPage(index);  // the next opening shows this page again
  frame_->invalid();
}

ui::CControl* EditorContent::getControl(int32_t id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

ui::CTextLabel* EditorContent::getValueLabel(int32_t id) const {
  auto it = valueLabels_.find(id);
  return it == valueLabels_.end() ? nullptr : it->second;
}

void EditorContent::valueChanged(ui::CControl* control) {
  if (!control) return;
  const int32_t tag = control->getTag();
  // The first matching range wins and parameter ids are tested last, so the tag ranges must
  // overlap neither each other nor 0 to kParamCount - 1.
  if (tag >= kFirstTabTag && tag <= kLastTabTag) {
    selectTab(tag - kFirstTabTag);
  } else if (tag >= kOctaveDownTag && tag <= kFolderTag) {
    // The play panel's buttons: only the standalone program has them.
    if (isStandalone()) playPanel_.valueChanged(control);
  } else if (tag >= kPresetPreviousTag && tag <= kPresetCancelTag) {
    presetBar_.valueChanged(control);
  } else if (tag >= kUndoTag && tag <= kCopyAToBTag) {
    editBar_.valueChanged(control);
  } else if (tag >= kFirstZoomTag && tag <= kLastZoomTag) {
    // The tag's offset is the index into the table: kFirstZoomTag + 2 picks the third entry. The
    // table needs an entry for each tag up to kLastZoomTag.
    chooseZoom(kZoomPercents[static_cast<size_t>(tag - kFirstZoomTag)]);
  } else if (tag >= 0 && tag < kParamCount) {
    editParameter(*control, tag);
  }
}

void EditorContent::beginEdit(int32_t tag) {
  // Tabs and buttons report edits with their own tags, which are no parameters and must not open a
  // gesture at the host.
  if (tag >= 0 && tag < kParamCount) host_.beginGesture(tag);
}

void EditorContent::endEdit(int32_t tag) {
  if (tag >= 0 && tag < kParamCount) host_.endGesture(tag);
}

void EditorContent::editParameter(ui::CControl& control, int32_t id) {
  const double v = control.getValueNormalized();
  // Shown first, so the host's notice of this very value finds nothing left to repaint.
  valueCache_[static_cast<size_t>(id)] = v;
  updateValueLabel(id, v);
  lightSections(id, v);
  ParamSet changed;
  changed.set(static_cast<size_t>(id));
  invalidateDisplays(changed);
  // Comes last: the cache already holds v, so showValue returns early if the host reports it back
  // during this call.
  host_.performGesture(id, v);
}

void EditorContent::updateValueLabel(int32_t id, double value) {
  ui::CTextLabel* label = getValueLabel(id);
  if (!label) return;
  label->setText(host_.parameterText(id, value));
}

void EditorContent::invalidateDisplays(const ParamSet& changed) {
  // A display whose parameters all stayed keeps its pixels; the hidden pages' displays
  // are drawn afresh when their page is shown.
  for (size_t i = 0; i < displays_.size(); ++i) {
    ui::CView* view = displays_[i];
    if (!view->isShownInFrame()) continue;
    const ParamRange reads = displayReads_[i];
    // Both ends of the range count. With reads of 10 to 14, a change of 14 repaints the display
    // and a change of 15 does not, so a range that is too narrow would leave an old picture
    // standing.
    for (int32_t id = reads.first; id <= reads.last; ++id) {
      if (changed.test(static_cast<size_t>(id))) {
        view->invalid();
        break;
      }
    }
  }
}

void EditorContent::parameterChanged(int32_t id) {
  if (!frame_ || id < 0 || id >= kParamCount) return;
  showValue(id, host_.parameterValue(id));
}

void EditorContent::showValue(int32_t id, double value) {
  ui::CControl* control = getControl(id);
  // A parameter needs a registered control for host changes to reach its text, light and displays
  // by this path.
  if (!control) return;
  double& cached = valueCache_[static_cast<size_t>(id)];
  // Controls hold floats: 0.3 comes back about 0.00000001 off and counts as unchanged. The cache
  // keeps its old value on this return, so tiny steps add up and show once they pass the tolerance
  // together.
  if (std::fabs(value - cached) <= kRefreshTolerance) return;
  cached = value;
  // A knob being dragged keeps the user's position; its text still follows.
  if (!control->isEditing()) control->setValue(static_cast<float>(value));
  control->invalid();
  updateValueLabel(id, value);
  lightSections(id, value);
  ParamSet changed;
  changed.set(static_cast<size_t>(id));
  invalidateDisplays(changed);
}

void EditorContent::presetsChanged() {
  presetBar_.presetsChanged();
}

void EditorContent::meterChanged() {
  // The pointer is null after close, and a notice is then dropped.
  if (engineMeter_) engineMeter_->setFigures(host_.engineMeter());
}

void EditorContent::historyChanged() {
  editBar_.refresh();
}

void EditorContent::chooseZoom(int32_t percent) {
  const int32_t index = zoomIndex(percent);
  // A negative index means the percentage is not one of those offered, and nothing changes.
  if (index < 0) return;
  // Done before the check for an unchanged zoom, so clicking the current one again still leaves
  // exactly its button lit.
  for (size_t i = 0; i < zoomButtons_.size(); ++i) zoomButtons_[i]->setLit(static_cast<int32_t>(i) == index);
  if (percent == zoomPercent_) return;
  zoomPercent_ = percent;
  // A choice that cannot be kept still applies to this window.
  writeZoomSetting(percent);
  if (zoomHandler_) zoomHandler_(percent);
}

void EditorContent::onTimer() {
  playingSettings_.refresh();
  if (!frame_ || !isStandalone()) return;
  // The program's audio figures reach the meter as a host's would: through the host.
  context_.standalone->publishMeters();
  playPanel_.refresh(*frame_);
}

void EditorContent::onKeyboardEvent(ui::KeyboardEvent& event, ui::CFrame* eventFrame) {
  // The order of the calls is the priority: a value being typed comes before shortcuts, and the
  // play panel gets only what is left over.
  valueEntry_.onKeyboardEvent(event);
  if (event.consumed) return;
  presetBar_.onKeyboardEvent(event);
  // No check of consumed is needed here, because the edit bar returns at once on an event that the
  // preset bar has used.
  if (eventFrame) editBar_.onKeyboardEvent(event, *eventFrame);
  if (isStandalone() && !event.consumed) onControlKey(event);
  // What neither takes goes on to the focus view (the name entry while it is edited).
  if (isStandalone() && eventFrame && !event.consumed) playPanel_.onKeyboardEvent(event, *eventFrame);
}

}  // namespace Tindral
