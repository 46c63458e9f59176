// The display gallery: the board of displays for each telling setting and a few presets.
#include "editor/displays/display_gallery.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "editor/displays/display_layout.h"
#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "editor/param_values.h"
#include "ui/frame.h"
#include "ui/offscreen_window.h"
#include "ui/text_label.h"

namespace Tindral {

namespace {

// Builds a list of boards, each a file name, a title and a set of parameter values, and renders
// them to PNG files. The hand-made settings each change a fresh set of defaults, and a few factory
// presets follow them. For each board a frame is made over its values, opened offscreen, rendered,
// written and closed. Writing stops at the first file that fails.
struct Setting {
  const char* file;
  const char* title;
  std::function<void(ParamValues&)> set;
};

// Each function sets just the parameters its picture is about; the rest keep the values of a
// default ParamValues. The order here is the order in which the boards are written.
std::vector<Setting> settings() {
  return {
      {"displays_defaults.png", "Defaults: oscillator B off, Heat mix 0", [](ParamValues&) {}},
      {"displays_basic_shapes_0.png", "Oscillator A on, Basic Shapes at position 0",
       [](ParamValues& v) {
         v.setPlain(ParamId::OscAOn, 1);
         v.setPlain(ParamId::OscAWavetable, 0);
         v.setPlain(ParamId::OscAPosition, 0);
       }},
      {"displays_high_pass_20k.png", "Filter High Pass at 20 kHz",
       [](ParamValues& v) {
         v.setPlain(ParamId::FilterType, 3);
         v.setPlain(ParamId::FilterCutoff, 20000);
       }},
      {"displays_delay_dry.png", "Delay feedback 0 and mix 0",
       [](ParamValues& v) {
         // The delay view then shows two bars: the dry note at full height and one echo at its
         // 0.15 floor. Feedback 0 brings the next amplitude to 0, which ends the train.
         v.setPlain(ParamId::DelayFeedback, 0);
         v.setPlain(ParamId::DelayMix, 0);
       }},
      {"displays_heat_split_close.png", "Heat on, Split 2 below 1.5 x Split 1",
       [](ParamValues& v) {
         // 1.5 x 800 is 1200, so a second split at 1000 lies below that limit.
         v.setPlain(ParamId::HeatMix, 1);
         v.setPlain(ParamId::HeatSplitLowMid, 800);
         v.setPlain(ParamId::HeatSplitMidHigh, 1000);
       }},
      {"displays_reverb_full.png", "Reverb size 1 and mix 1",
       [](ParamValues& v) {
         v.setPlain(ParamId::ReverbSize, 1);
         v.setPlain(ParamId::ReverbMix, 1);
       }},
      {"displays_extremes.png", "Band Pass at full resonance, random LFO, slow envelopes, long echoes",
       [](ParamValues& v) {
         v.setPlain(ParamId::OscBOn, 1);
         v.setPlain(ParamId::OscBWavetable, 7);
         v.setPlain(ParamId::OscBPosition, 1);
         v.setPlain(ParamId::FilterType, 2);
         v.setPlain(ParamId::FilterResonance, 1);
         v.setPlain(ParamId::LfoShape, 4);
         // Normalized 1 is the top of the range, whatever the parameter's plain unit.
         v.setNormalized(ParamId::AmpAttack, 1);
         v.setNormalized(ParamId::AmpRelease, 1);
         v.setPlain(ParamId::AmpSustain, 0);
         v.setPlain(ParamId::DelayFeedback, 0.95);
         v.setPlain(ParamId::DelayMix, 1);
         // The shortest time gives the delay view its tightest spacing, 0.08 of the width, so 13
         // bars fit, the last at 0.96.
         v.setNormalized(ParamId::DelayTime, 0);
       }},
  };
}

// The name must match exactly, including case; null when no preset has it.
const FactoryPreset* findPreset(const char* name) {
  for (const FactoryPreset& preset : factoryPresets())
    if (std::strcmp(preset.name, name) == 0) return &preset;
  return nullptr;
}

}  // namespace

// The views read through the address of values, so a temporary must not be passed if the frame is
// drawn later.
ui::CFrame* makeDisplayGalleryFrame(const ParamValues& values, const std::string& title) {
  auto* frame = new ui::CFrame(kDisplayBoardSize, nullptr);
  frame->setBackgroundColor(palette::kBackground);
  auto* label = new ui::CTextLabel(ui::CRect(14, 6, 916, 24), title);
  label->setFont(makeFont(12, ui::kBoldFace));
  label->setFontColor(palette::kText);
  label->setBackColor(ui::kTransparentCColor);
  label->setFrameColor(ui::kTransparentCColor);
  label->setStyle(ui::CTextLabel::kNoFrame);
  label->setHoriAlign(ui::kLeftText);
  label->setMouseEnabled(false);
  frame->addView(label);
  addDisplayBoard(*frame, &values);
  return frame;
}

namespace {

// The frame has to be open before its offscreen window can be fetched. The result is stored first
// so that the frame is closed whether or not the file was written.
bool drawBoard(const ParamValues& values, const std::string& title, const std::string& path) {
  ui::CFrame* frame = makeDisplayGalleryFrame(values, title);
  ui::openOffscreen(*frame);
  ui::OffscreenWindow* window = ui::offscreenWindowOf(*frame);
  window->renderAll();
  const bool written = window->writePng(path);
  frame->close();
  return written;
}

}  // namespace

std::vector<DisplayGalleryBoard> displayGalleryBoards() {
  std::vector<DisplayGalleryBoard> boards;
  for (const Setting& setting : settings()) {
    // Starts from new values each time, so one setting does not leak into the next.
    DisplayGalleryBoard board{setting.file, setting.title, ParamValues()};
    setting.set(board.values);
    boards.push_back(std::move(board));
  }
  for (const char* name : {"Heat Reese", "Zel Dreams", "Fold Siren"}) {
    // A preset that is not found is left out without an error, and the list is then shorter.
    if (const FactoryPreset* preset = findPreset(name)) {
      std::string file = std::string("displays_preset_") + name + ".png";
      // Lower case with underscores: "Heat Reese" becomes displays_preset_heat_reese.png. The cast
      // to unsigned char is needed because std::tolower is undefined for negative values other
      // than EOF.
      for (char& c : file)
        c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      boards.push_back({file, std::string("Factory preset \"") + name + "\"", ParamValues(*preset)});
    }
  }
  return boards;
}

// Files written before a failure stay in the folder, and the boards after it are not tried.
int writeDisplayGallery(const std::string& folder, std::ostream& out, std::ostream& err) {
  for (const DisplayGalleryBoard& board : displayGalleryBoards()) {
    const std::string path = (std::filesystem::path(folder) / board.file).string();
    if (!drawBoard(board.values, board.title, path)) {
      err << "tindral-gallery: cannot write " << path << "\n";
      return 1;
    }
    out << "wrote " << path << "\n";
  }
  return 0;
}

}  // namespace Tindral
