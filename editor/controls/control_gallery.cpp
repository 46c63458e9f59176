// The control gallery: one small frame per group of controls, drawn offscreen to PNG.
#include "editor/controls/control_gallery.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "editor/backdrop.h"
#include "editor/controls/choice_button.h"
#include "editor/controls/led_toggle.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/popup_list.h"
#include "editor/controls/ring_knob.h"
#include "editor/controls/tab_button.h"
#include "editor/controls/zel_button.h"
#include "editor/divider.h"
#include "editor/draw_helpers.h"
#include "editor/logo.h"
#include "editor/palette.h"
#include "editor/section.h"
#include "model/params.h"
#include "ui/frame.h"
#include "ui/offscreen_window.h"
#include "ui/text_label.h"

namespace Tindral {

namespace {

using ui::CPoint;
using ui::CRect;

// Draws sample controls offscreen and saves each scene as a PNG. controlGalleryScenes() pairs a
// file name and frame size with a function that fills the frame, and writeControlGallery() runs
// them in turn: open a frame, build, render, write, close. The scene functions set states directly
// or through simulated pointer events, so the window must exist before they run. Views are created
// with new and handed to the frame, not deleted here.
ui::CTextLabel* caption(const CRect& r, const std::string& text) {
  auto* label = new ui::CTextLabel(r, text);
  label->setFont(makeFont(10, ui::kNormalFace));
  label->setFontColor(palette::kTextDim);
  label->setBackColor(ui::kTransparentCColor);
  label->setFrameColor(ui::kTransparentCColor);
  label->setStyle(ui::CTextLabel::kNoFrame);
  label->setMouseEnabled(false);
  return label;
}

// Lays out a grid with one row per knob size and one column per state, captions below.
void knobs(ui::CFrame& frame, ui::OffscreenWindow&) {
  struct Column {
    const char* title;
    bool bipolar;
    float value;
  };
  const Column columns[] = {{"0", false, 0.f},        {"0.5", false, 0.5f},        {"1", false, 1.f},
                            {"bipolar 0", true, 0.f}, {"bipolar 0.5", true, 0.5f}, {"bipolar 1", true, 1.f}};
  const ui::CCoord sizes[] = {30, 40, 50, 70};
  ui::CCoord top = 14;
  for (ui::CCoord size : sizes) {
    for (int j = 0; j < 6; ++j) {
      // Centres each knob in a 70-wide cell, with cells 96 apart, so the sizes line up: in column
      // 0 a 30-wide knob spans 40 to 70 and a 70-wide one 20 to 90, both centred on 55.
      const ui::CCoord x = 20 + 96 * j + (70 - size) / 2;
      auto* knob = new RingKnob(CRect(x, top, x + size, top + size), nullptr, j, columns[j].bipolar);
      knob->setValue(columns[j].value);
      frame.addView(knob);
    }
    // The rows start at 14, 60, 116 and 182, which leaves top at 268 for the captions; they end at
    // 282, inside the scene's height of 290. Another size or a wider gap needs a taller scene.
    top += size + 16;
  }
  // Each caption box is centred on its column too: 6 to 104 has its middle at 55.
  for (int j = 0; j < 6; ++j)
    frame.addView(caption(CRect(6 + 96 * j, top, 104 + 96 * j, top + 14), columns[j].title));
}

// Shows a preset list long enough to need several columns, filled with made-up names so the
// picture does not depend on the factory presets.
void popupPresets(ui::CFrame& frame, ui::OffscreenWindow& window) {
  frame.addView(new Backdrop(frame.getViewSize()));
  auto* name = new MenuButton(CRect(552, 13, 824, 39), nullptr, 1003);
  name->setTextSource([] { return std::string("Zel Dreams"); });
  frame.addView(name);
  std::vector<PopupItem> items;
  int32_t value = 0;
  // value runs on across the groups, and headers take no number: INIT gets 0, BASS 1 to 22, LEAD
  // 23 to 28 and PAD 29 to 32. The marked entry, 3, is therefore the third BASS preset.
  auto group = [&](const std::string& title, int count) {
    items.push_back({title, -1, true, false, {}});
    for (int i = 0; i < count; ++i, ++value) {
      items.push_back(
          {title.substr(0, 1) + " preset " + std::to_string(i + 1), value, false, value == 3, {}});
    }
  };
  group("INIT", 1);
  group("BASS", 22);  // longer than a column: runs on without a header
  group("LEAD", 6);
  group("PAD", 4);
  auto* list = new PopupList(frame.getViewSize());
  frame.addView(list);
  // The pick callback is empty because the scene only hovers and never picks.
  list->showPopup(CRect(10, 13, 990, 39), items, 132, [](int32_t) {});
  // Must follow showPopup(), which gives the list the items whose rectangles are read here.
  window.mouseMove(list->getItems()[6].rect.getCenter());
}

// Opens the list through a simulated click, so the picture also exercises the button's binding and
// the search for the frame's list.
void popupChoice(ui::CFrame& frame, ui::OffscreenWindow& window) {
  frame.addView(new Backdrop(frame.getViewSize()));
  auto* button = new MenuButton(CRect(14, 42, 236, 64), nullptr, ParamId::OscAWavetable);
  // Set before the click, because the list reads the button's value once, when it opens, to mark
  // the current choice.
  button->setValueNormalized(static_cast<float>(toNormalized(paramSpec(ParamId::OscAWavetable), 3)));
  bindChoiceButton(*button, ParamId::OscAWavetable);
  frame.addView(button);
  // The list has to be in the frame before the click: openChoiceList() looks for it there and does
  // nothing when it finds none.
  frame.addView(new PopupList(frame.getViewSize()));
  window.mouseDown(button->getViewSize().getCenter());
  window.mouseUp(button->getViewSize().getCenter());
}

}  // namespace

// The order here is the order of writing, and each scene's rectangle sets both the frame size and
// the space its views must fit in.
std::vector<ControlGalleryScene> controlGalleryScenes() {
  return {
      {"backdrop.png", CRect(0, 0, 1000, 640),
       [](ui::CFrame& f, ui::OffscreenWindow&) { f.addView(new Backdrop(f.getViewSize())); }},
      {"logo.png", CRect(0, 0, 260, 52),
       [](ui::CFrame& f, ui::OffscreenWindow&) { f.addView(new Logo(CRect(10, 4, 250, 48))); }},
      {"section.png", CRect(0, 0, 420, 44),
       [](ui::CFrame& f, ui::OffscreenWindow&) {
         f.addView(new Section(CRect(14, 10, 200, 36), "OSC A", true));
         f.addView(new Section(CRect(220, 10, 406, 36), "NOT LIT", false));
       }},
      {"divider.png", CRect(0, 0, 60, 120),
       [](ui::CFrame& f, ui::OffscreenWindow&) { f.addView(new Divider(CRect(30, 10, 31, 110))); }},
      {"knobs.png", CRect(0, 0, 596, 290), knobs},
      {"toggles.png", CRect(0, 0, 150, 36),
       [](ui::CFrame& f, ui::OffscreenWindow&) {
         f.addView(new LedToggle(CRect(10, 9, 62, 27), nullptr, 0, "OFF"));
         auto* on = new LedToggle(CRect(80, 9, 132, 27), nullptr, 0, "ON");
         on->setValue(1);
         f.addView(on);
       }},
      {"tabs.png", CRect(0, 0, 240, 52),
       [](ui::CFrame& f, ui::OffscreenWindow& w) {
         f.addView(new TabButton(CRect(10, 14, 76, 38), nullptr, 1010, "OSC"));
         f.addView(new TabButton(CRect(82, 14, 148, 38), nullptr, 1011, "FX"));
         auto* selected = new TabButton(CRect(154, 14, 220, 38), nullptr, 1012, "HEAT");
         selected->setSelected(true);
         f.addView(selected);
         // The pointer moves last, once the tabs are in the frame to be hovered.
         w.mouseMove(CPoint(115, 26));  // hovers FX
       }},
      {"buttons.png", CRect(0, 0, 200, 52),
       [](ui::CFrame& f, ui::OffscreenWindow& w) {
         // SAVE and OK share a tag, which does not matter here as the scene presses neither.
         f.addView(new ZelButton(CRect(10, 13, 70, 39), nullptr, 1002, "SAVE"));
         f.addView(new ZelButton(CRect(80, 13, 140, 39), nullptr, 1002, "OK"));
         f.addView(new ZelButton(CRect(150, 13, 174, 39), nullptr, 1000, "<"));
         w.mouseMove(CPoint(110, 26));  // hovers OK
       }},
      {"menu_buttons.png", CRect(0, 0, 520, 110),
       [](ui::CFrame& f, ui::OffscreenWindow& w) {
         auto* table = new MenuButton(CRect(14, 10, 236, 32), nullptr, ParamId::OscAWavetable);
         bindChoiceButton(*table, ParamId::OscAWavetable);
         f.addView(table);
         auto* filter = new MenuButton(CRect(250, 10, 410, 32), nullptr, ParamId::FilterType);
         filter->setValue(1);
         bindChoiceButton(*filter, ParamId::FilterType);
         f.addView(filter);
         auto* preset = new MenuButton(CRect(14, 50, 286, 76), nullptr, 1003);
         // A fixed text and no click handler: this button shows how a preset name looks without
         // any parameter behind it.
         preset->setTextSource([] { return std::string("Zel Dreams"); });
         f.addView(preset);
         f.addView(new MenuButton(CRect(300, 50, 410, 72), nullptr, 1));  // no text source
         w.mouseMove(CPoint(330, 21));                                    // hovers the filter button
       }},
      {"popup_presets.png", CRect(0, 0, 1000, 640), popupPresets},
      {"popup_choice.png", CRect(0, 0, 1000, 640), popupChoice},
  };
}

// Stops at the first file that cannot be written; pictures written before it stay in the folder.
int writeControlGallery(const std::string& folder, std::ostream& out, std::ostream& err) {
  for (const ControlGalleryScene& scene : controlGalleryScenes()) {
    auto* frame = new ui::CFrame(scene.size, nullptr);
    frame->setBackgroundColor(palette::kBackground);
    // Opening comes before the window lookup and the build, since scenes send pointer events to
    // that window.
    ui::openOffscreen(*frame);
    ui::OffscreenWindow* window = ui::offscreenWindowOf(*frame);
    scene.build(*frame, *window);
    // Rendered after the build, so that hovering and open lists are in the picture.
    window->renderAll();
    const std::string path = (std::filesystem::path(folder) / scene.file).string();
    // The result is kept until the frame is closed, so a failed write closes it as well.
    const bool written = window->writePng(path);
    frame->close();
    if (!written) {
      err << "tindral-gallery: cannot write " << path << "\n";
      return 1;
    }
    out << "wrote " << path << "\n";
  }
  return 0;
}

}  // namespace Tindral
