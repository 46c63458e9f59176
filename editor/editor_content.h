// EditorContent: the synthesizer's window content, whatever opens it: the VST 3 view
// (editor/zel_editor.h), the LV2 UI and the standalone program's window all own one. It
// builds the frame with the backdrop, the logo, the page tabs, the preset bar, the master
// volume and four pages of bound controls and displays, and opens it on the window and
// run loop it is given. It talks to what it edits only through its host
// (editor/editor_host.h): each control's gesture becomes the host's gesture, and the host's
// change notices bring changes made elsewhere back into the window, repainting only what
// changed.
//
// What product it runs in comes with its context (editor/editor_context.h). With the
// standalone program's hooks the content is 1000 x 764 and the play panel fills the bottom
// 124 pixels; its views are built where buildUi says, its buttons (editor/control_tags.h)
// reach valueChanged, and its keys and a 40 ms refresh of its lights and texts come after
// the preset bar's in onKeyboardEvent and onTimer. Everything runs on the UI thread.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "editor/control_tags.h"
#include "editor/display_slot.h"
#include "editor/editor_context.h"
#include "editor/editor_host.h"
#include "editor/host_reader.h"
#include "editor/play_panel.h"
#include "editor/preset_bar.h"
#include "model/params.h"
#include "ui/control.h"
#include "ui/editor_interface.h"
#include "ui/events.h"
#include "ui/frame.h"
#include "ui/timer.h"

namespace Tindral {

class TabButton;
namespace ui {
class CTextLabel;
class CViewContainer;
}  // namespace ui

class EditorContent : public ui::VSTGUIEditorInterface,
                      public ui::IControlListener,
                      public ui::IKeyboardHook,
                      public EditorHost::Listener {
 public:
  static constexpr ui::CCoord kWidth = 1000;
  static constexpr ui::CCoord kPluginHeight = 640;
  static constexpr ui::CCoord kStandaloneHeight = 764;
  static constexpr ui::CCoord kPageTop = 56;  // pages lie below the header band
  static constexpr uint32_t kRefreshMs = 40;
  static constexpr int32_t kPageCount = kLastTabTag - kFirstTabTag + 1;

  // host is what the editor edits; it must outlive the content. The height is fixed here,
  // from the context; the editor is not resizable.
  EditorContent(EditorHost& host, const EditorContext& context);
  ~EditorContent() override;
  EditorContent(const EditorContent&) = delete;
  EditorContent& operator=(const EditorContent&) = delete;

  // Builds every view, opens the frame on parent (config's loop and window factory) and
  // starts listening to the host (and, in the standalone program, the play panel's
  // refresh); false when already open or the window cannot be opened. close releases all
  // of it and stops listening; it may be opened again.
  bool open(void* parent, ui::PlatformType platformType, const ui::FrameConfig& config);
  void close();
  // The open frame, or null.
  ui::CFrame* getFrame() const { return frame_; }
  // VSTGUIEditorInterface: every knob turns by dragging up and down, whatever the host
  // prefers.
  int32_t getKnobMode() const override;

  // IControlListener: every control of the editor reports here, dispatched by tag.
  void valueChanged(ui::CControl* control) override;
  // IKeyboardHook: Escape and Return for the preset bar, then, in the standalone program,
  // the computer keyboard's notes and octave keys. In the plug-in it plays nothing.
  void onKeyboardEvent(ui::KeyboardEvent& event, ui::CFrame* frame) override;
  // VSTGUIEditorInterface: a control's gesture; those of parameters go to the host.
  void beginEdit(int32_t tag) override;
  void endEdit(int32_t tag) override;

  // EditorHost::Listener. A changed parameter repaints its control, its value text and
  // the shown displays that read it (a knob being dragged keeps its position, its text
  // follows); an unchanged one repaints nothing. A preset change repaints the name.
  void parameterChanged(int32_t id) override;
  void presetsChanged() override;

  // The standalone program's refresh of the play panel (lit keys, recording time, status
  // texts), every 40 ms; the plug-in needs no timer.
  void onTimer();
  // Shows page index (0 OSC, 1 FX, 2 HEAT, 3 GLOBAL) and lights its tab.
  void selectTab(int32_t index);
  // The host's text for value under parameter id's knob (when it has one).
  void updateValueLabel(int32_t id, double value);

  // What the window holds while open, for the play panel and the tests.
  EditorHost& getHost() const { return host_; }
  const EditorContext& getContext() const { return context_; }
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
  bool isStandalone() const { return context_.standalone != nullptr; }
  ui::CCoord getHeight() const { return isStandalone() ? kStandaloneHeight : kPluginHeight; }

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
  // A display view of source's kind over rect, reading its parameters through the host;
  // repainted whenever one of them (source.reads) changed.
  void addDisplay(const DisplaySource& source, const ui::CRect& rect);
  void beginPage();

 private:
  // editor/editor_pages.cpp: the whole view tree, and each page's table.
  void buildUi();
  void buildOscPage();
  void buildFxPage();
  void buildHeatPage();
  void buildGlobalPage();
  // A control's new value as a step of its parameter's gesture.
  void editParameter(ui::CControl& control, int32_t id);
  // Brings the control, text and displays of a parameter in line with the host's value.
  void showValue(int32_t id, double value);
  void add(ui::CView* view);
  using ParamSet = std::bitset<kParamCount>;
  // Repaints the shown displays whose picture reads a parameter in changed.
  void invalidateDisplays(const ParamSet& changed);

  EditorHost& host_;
  const EditorContext context_;
  HostReader reader_;  // what the displays read; outlives them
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
  ui::CFrame* frame_ = nullptr;
  ui::SharedPointer<ui::CVSTGUITimer> timer_;
  std::array<double, kParamCount> valueCache_{};  // the value each control last showed
};

}  // namespace Tindral
