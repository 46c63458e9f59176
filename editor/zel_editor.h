// ZelEditor: the synthesizer's window, both the plug-in view a host opens and the content of
// the standalone program's window. It holds the backdrop, the logo, the page tabs, the
// preset bar, the master volume and four pages of bound controls and displays; edits go to
// the controller, and a 40 ms refresh brings changes made elsewhere back into the window.
//
// The standalone program shows the same editor: set standaloneHooks() (editor/
// standalone_hooks.h) before creating the controller, give the controller ZelEditor::create
// as its view creator, make the editor with createView("editor"), hand it the program's
// loop (setProgramRunLoop) and attach it like a host does (attached() with
// "X11EmbedWindowID" into the program's top-level window). With the hooks set the editor
// is 1000 x 764 and the play panel fills the bottom 124 pixels; its views are built where
// buildUi says, its buttons (tags 1020..1024) reach valueChanged, and its keys and its part
// of the refresh come after the preset bar's in onKeyboardEvent and onTimer.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "editor/controller_reader.h"
#include "editor/display_slot.h"
#include "editor/play_panel.h"
#include "editor/preset_bar.h"
#include "model/params.h"
#include "ui/control.h"
#include "ui/events.h"
#include "ui/timer.h"
#include "ui/vst/vstgui_editor.h"

namespace Tindral {

class Controller;
class TabButton;
namespace ui {
class CTextLabel;
class CViewContainer;
}  // namespace ui

class ZelEditor : public ui::VSTGUIEditor, public ui::IControlListener, public ui::IKeyboardHook {
 public:
  static constexpr ui::CCoord kWidth = 1000;
  static constexpr ui::CCoord kPluginHeight = 640;
  static constexpr ui::CCoord kStandaloneHeight = 764;
  static constexpr ui::CCoord kPageTop = 56;  // pages lie below the header band
  static constexpr uint32_t kRefreshMs = 40;
  static constexpr int32_t kFirstTabTag = 1010;
  static constexpr int32_t kPageCount = 4;
  static constexpr int32_t kFirstPanelTag = 1020;  // the play panel's buttons, 1020..1024
  static constexpr int32_t kLastPanelTag = 1024;

  // The height is fixed here, from standaloneHooks(); the editor is not resizable.
  explicit ZelEditor(Controller* controller);
  ~ZelEditor() override;

  // The controller's view creator: a new editor for it, as the host's plug-in view.
  static Steinberg::IPlugView* create(Controller& controller);

  // VSTGUIEditor. open builds every view and starts the refresh; false when already open
  // or the window cannot be opened. close releases all of it; it may be opened again.
  bool open(void* parent, const ui::PlatformType& platformType) override;
  void close() override;
  // Every knob turns by dragging up and down, whatever the host prefers.
  int32_t getKnobMode() const override;

  // IControlListener: every control of the editor reports here, dispatched by tag.
  void valueChanged(ui::CControl* control) override;
  // IKeyboardHook: Escape and Return for the preset bar, then, in the standalone program,
  // the computer keyboard's notes and octave keys. In the plug-in it plays nothing.
  void onKeyboardEvent(ui::KeyboardEvent& event, ui::CFrame* frame) override;

  // The refresh: compares every bound parameter with the value last seen and repaints what
  // changed (a knob being dragged keeps its position, its value text follows). Runs every
  // 40 ms, and at once after a preset is loaded.
  void onTimer();
  // Shows page index (0 OSC, 1 FX, 2 HEAT, 3 GLOBAL) and lights its tab.
  void selectTab(int32_t index);
  // The controller's text for value under parameter id's knob (when it has one).
  void updateValueLabel(int32_t id, double value);

  // What the window holds while open, for the play panel and the tests.
  Controller& getZelController() const { return *zelController_; }
  int32_t getCurrentTab() const { return currentTab_; }
  const std::vector<ui::CViewContainer*>& getPages() const { return pages_; }
  const std::vector<TabButton*>& getTabs() const { return tabs_; }
  const std::vector<ui::CView*>& getDisplays() const { return displays_; }
  // The control bound to parameter id, or null.
  ui::CControl* getControl(int32_t id) const;
  ui::CTextLabel* getValueLabel(int32_t id) const;
  PresetBar& getPresetBar() { return presetBar_; }
  // The play panel (built only in the standalone program).
  PlayPanel& getPlayPanel() { return playPanel_; }
  bool isStandalone() const { return standalone_; }
  ui::CCoord getHeight() const { return standalone_ ? kStandaloneHeight : kPluginHeight; }

  // Building operations: each adds one view to the current container (the frame while no
  // page is being built). Positions are relative to that container.
  void addKnob(ui::CCoord x, ui::CCoord y, ui::CCoord size, int32_t id, const char* label,
               bool withLabels = true);
  void addLabel(ui::CCoord x, ui::CCoord y, ui::CCoord width, const std::string& text,
                bool rightAligned = false);
  void addChoiceButton(ui::CCoord x, ui::CCoord y, ui::CCoord width, int32_t id);
  void addToggle(ui::CCoord x, ui::CCoord y, int32_t id, const char* title);
  void addDivider(ui::CCoord x, ui::CCoord y, ui::CCoord height);
  void addSection(const ui::CRect& rect, const char* title);
  // A display view of the given kind over rect, reading the parameters reads.first to
  // reads.last through the controller (the view's first id is reads.first); repainted
  // whenever one of them changed.
  void addDisplay(DisplayKind kind, const ui::CRect& rect, ParamRange reads);
  void beginPage();

 private:
  // editor/editor_pages.cpp: the whole view tree, and each page's table.
  void buildUi();
  void buildOscPage();
  void buildFxPage();
  void buildHeatPage();
  void buildGlobalPage();
  // A control's new value as an edit of its parameter.
  void editParameter(ui::CControl& control, int32_t id);
  void add(ui::CView* view);
  using ParamSet = std::bitset<kParamCount>;
  // Repaints the shown displays whose picture reads a parameter in changed.
  void invalidateDisplays(const ParamSet& changed);

  Controller* zelController_;
  ControllerReader reader_;  // what the displays read; outlives them
  const bool standalone_;
  PresetBar presetBar_;
  PlayPanel playPanel_;
  std::vector<ui::CViewContainer*> pages_;
  std::vector<TabButton*> tabs_;
  ui::CViewContainer* currentContainer_ = nullptr;
  int32_t currentTab_ = 0;
  std::map<int32_t, ui::CControl*> controls_;
  std::map<int32_t, ui::CTextLabel*> valueLabels_;
  std::vector<ui::CView*> displays_;
  std::vector<ParamRange> displayReads_;  // what displays_[i] reads
  ui::SharedPointer<ui::CVSTGUITimer> timer_;
  std::array<double, kParamCount> valueCache_{};
};

}  // namespace Tindral
