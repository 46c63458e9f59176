// The editor's view tree: the header (backdrop, logo, tabs, preset bar, master volume) and
// the four pages, each laid out from its table. Positions on a page are relative to the
// page, whose origin lies at frame (0, 56).
#include <string>

#include "editor/backdrop.h"
#include "editor/controls/popup_list.h"
#include "editor/controls/tab_button.h"
#include "editor/editor_content.h"
#include "editor/logo.h"
#include "model/param_groups.h"
#include "model/vendor.h"
#include "ui/frame.h"

namespace Tindral {

namespace {

using namespace ParamId;

// One row of a page's knob table, passed field by field to addKnob. x and y are relative to the
// page, so a knob at y 50 lies at 106 in the window.
struct Knob {
  ui::CCoord x, y, size;
  int32_t id;
  const char* label;
};

// One line of help text for addLabel. Nothing here wraps, so longer text is broken by hand into
// several rows.
struct Line {
  ui::CCoord x, y, width;
  const char* text;
};

// Indexed by page number in buildUi, so it needs an entry for each of the kPageCount tabs, in the
// order the pages are built there.
constexpr const char* kTabTitles[] = {"OSC", "FX", "HEAT", "GLOBAL"};

// Page 0: everything but the two oscillator columns, which repeat with an offset.
constexpr Knob kOscPageKnobs[] = {
    {814, 50, 50, SubLevel, "Sub"},
    {910, 50, 50, NoiseLevel, "Noise"},
    {814, 182, 40, Fm, "FM  B > A"},
    {192, 334, 50, FilterCutoff, "Cutoff"},
    {262, 338, 40, FilterResonance, "Resonance"},
    {330, 338, 40, FilterDrive, "Drive"},
    {262, 412, 34, FilterEnvAmount, "Env amt"},
    {330, 412, 34, FilterKeyTrack, "Key track"},
};
constexpr Line kFmHelp[] = {{874, 186, 112, "Osc B bends"},
                            {874, 200, 112, "osc A's wave."},
                            {874, 216, 112, "B level 0 = pure FM."}};

constexpr Knob kFxPageKnobs[] = {
    {82, 86, 96, ChorusMix, "Mix"},
    {296, 212, 70, DelayTime, "Time"},
    {416, 212, 70, DelayFeedback, "Feedback"},
    {536, 212, 70, DelayMix, "Mix"},
    {700, 212, 70, ReverbSize, "Size"},
    {840, 212, 70, ReverbMix, "Mix"},
};

constexpr Knob kHeatPageKnobs[] = {
    {36, 302, 56, HeatSplitLowMid, "Split 1"},
    {150, 302, 56, HeatSplitMidHigh, "Split 2"},
    {300, 294, 72, HeatMix, "Heat mix"},
};
// buildHeatPage reads exactly four entries. The last is two adjacent literals that join into one
// string; a comma between them would make a fifth entry that is not shown.
constexpr const char* kHeatHelp[] = {
    "From VESPRA-9: the sound is split into low, mid and high, each band is driven through its own curve,",
    "then blended back with the clean sound. Tape = smooth and warm, Tube = rich and a bit lopsided,",
    "Hard clip = gritty, Wavefold = wild and metallic. Heat mix at 0% = off (old songs sound the same).",
    "It sits after the filter and before chorus, delay and reverb. Great on Reese, growls and "
    "drums-in-a-synth.",
};

constexpr Knob kGlobalPageKnobs[] = {
    {40, 76, 70, Glide, "Glide"},
    {190, 76, 70, VelocitySensitivity, "Velocity"},
    {340, 76, 70, PitchBendRange, "Bend range"},
};

}  // namespace

// Needs frame_ to exist already. The order of the adds matters: the backdrop comes first because
// it covers the whole window, the pages follow in tab order, and the popup list comes last so that
// it lies over everything else.
void EditorContent::buildUi() {
  currentContainer_ = nullptr;
  const ui::CCoord height = getHeight();
  auto* backdrop = new Backdrop(ui::CRect(0, 0, kWidth, height));
  // The backdrop spans the whole window and only decorates it, so it takes no part in mouse
  // handling.
  backdrop->setMouseEnabled(false);
  add(backdrop);
  auto* logo = new Logo(ui::CRect(10, 4, 250, 48));
  logo->setMouseEnabled(false);
  add(logo);

  for (int32_t i = 0; i < kPageCount; ++i) {
    // Tabs are 66 wide with a gap of 6: the first spans 232 to 298, the second 304 to 370. The
    // first overlaps the logo's rectangle, which ends at 250; the logo ignores the mouse, so it
    // does not take that tab's clicks.
    const ui::CCoord left = 232 + 72 * i;
    auto* tab = new TabButton(ui::CRect(left, 14, left + 66, 38), this, kFirstTabTag + i, kTabTitles[i]);
    add(tab);
    tabs_.push_back(tab);
  }

  presetBar_.build(*frame_, this);

  addLabel(900, 19, 44, "VOL", true);
  addKnob(950, 9, 34, Volume, "Vol", false);

  // Each beginPage redirects the adds that follow into a new page. The order of these four pairs
  // gives the page numbers that selectTab and kTabTitles use.
  beginPage();
  buildOscPage();
  beginPage();
  buildFxPage();
  beginPage();
  buildHeatPage();
  beginPage();
  buildGlobalPage();
  // Back to the frame. Otherwise the popup list would become a child of the GLOBAL page, shifted
  // down by 56 and shown only with that page.
  currentContainer_ = nullptr;
  // The standalone program's play panel fills the bottom 124 pixels.
  if (isStandalone()) playPanel_.build(*this, *frame_);

  auto* popup = new PopupList(ui::CRect(0, 0, kWidth, height));
  add(popup);
  presetBar_.setPopupList(popup);

  selectTab(0);
  // Runs once all controls are bound. Filling the cache with the host's present values lets a
  // later notice that carries an equal value be recognised as no change. The bound check keeps an
  // id beyond the parameters from writing past the array.
  for (auto& [id, control] : controls_) {
    (void)control;
    const double v = host_.parameterValue(id);
    if (id < kParamCount) valueCache_[static_cast<size_t>(id)] = v;
    updateValueLabel(id, v);
  }
}

void EditorContent::buildOscPage() {
  for (int32_t k = 0; k < 2; ++k) {
    const OscIds& osc = k == 0 ? kOscAIds : kOscBIds;
    // u and v are the column's left and right edges: 14 and 390 for oscillator A, 406 and 782 for
    // B. Everything in the column is placed from them, so both stay alike.
    const ui::CCoord u = 14 + 392 * k, v = u + 376;
    addSection(ui::CRect(u, 10, v, 36), k == 0 ? "OSC A" : "OSC B");
    addToggle(v - 46, 11, osc.on, "ON");
    addChoiceButton(u, 42, 222, osc.wavetable);
    addDisplay(waveDisplay(osc), ui::CRect(u, 70, u + 222, 206));
    addKnob(u + 240, 44, 50, osc.position, "Position");
    addKnob(u + 314, 44, 50, osc.level, "Level");
    addKnob(u + 246, 138, 38, osc.unison, "Unison");
    addKnob(u + 320, 138, 38, osc.detune, "Detune");
    const int32_t tuning[] = {osc.octave, osc.semitone, osc.fine, osc.stereo};
    const char* tuningLabels[] = {"Octave", "Semi", "Fine", "Stereo"};
    for (int32_t j = 0; j < 4; ++j) addKnob(u + 18 + 92 * j, 220, 32, tuning[j], tuningLabels[j]);
    addDivider(k == 0 ? 398 : 792, 40, 236);
  }

  addSection(ui::CRect(800, 10, 986, 36), "SUB  /  NOISE  /  FM");
  addLabel(800, 132, 186, "SUB SHAPE");
  addChoiceButton(800, 148, 186, SubShape);
  for (const Line& line : kFmHelp) addLabel(line.x, line.y, line.width, line.text);

  addSection(ui::CRect(14, 300, 390, 326), "FILTER");
  addChoiceButton(14, 332, 160, FilterType);
  // The braces hold a range of ids, not a list of two, so what repaints this picture depends on
  // the order of the ids in model/params.h. The same goes for the other displays built this way.
  addDisplay({DisplayKind::Filter, {FilterType, FilterResonance}}, ui::CRect(14, 360, 174, 472));
  for (const Knob& knob : kOscPageKnobs) addKnob(knob.x, knob.y, knob.size, knob.id, knob.label);
  addDivider(398, 330, 236);

  for (int32_t k = 0; k < 2; ++k) {
    const EnvIds& env = k == 0 ? kAmpEnvIds : kModEnvIds;
    // The envelope columns span 406 to 586 and 602 to 782, lining up with oscillator B's column
    // above.
    const ui::CCoord left = 406 + 196 * k, right = left + 180;
    addSection(ui::CRect(left, 300, right, 326), k == 0 ? "AMP ENV" : "MOD ENV");
    addDisplay(envDisplay(k == 0 ? DisplayKind::AmpEnv : DisplayKind::ModEnv, env),
               ui::CRect(left, 332, right, 412));
    const int32_t stages[] = {env.attack, env.decay, env.sustain, env.release};
    const char* names[] = {"A", "D", "S", "R"};
    // With a step of 46 the first envelope's knobs start at 410, 456, 502 and 548; the last ends
    // at 578, inside the column's right edge of 586.
    for (int32_t j = 0; j < 4; ++j) addKnob(left + 4 + 46 * j, 422, 30, stages[j], names[j]);
    // Only the modulation envelope has this knob, in a row of its own below the four stages.
    if (k == 1) addKnob(left + 70, 480, 30, ModEnvToPosition, "Env > Pos");
    addDivider(right + 8, 330, 236);
  }

  addSection(ui::CRect(800, 300, 986, 326), "LFO");
  addChoiceButton(870, 301, 116, LfoShape);
  // Both ends of the range are the same id: the picture depends on the shape alone, so turning the
  // rate or depth knobs does not repaint it.
  addDisplay({DisplayKind::Lfo, {LfoShape, LfoShape}}, ui::CRect(800, 332, 986, 412));
  const int32_t lfoIds[] = {LfoRate, LfoToPitch, LfoToCutoff, LfoToPosition};
  const char* lfoNames[] = {"Rate", "Pitch", "Cutoff", "Pos"};
  for (int32_t j = 0; j < 4; ++j) addKnob(806 + 46 * j, 422, 30, lfoIds[j], lfoNames[j]);
}

void EditorContent::buildFxPage() {
  addSection(ui::CRect(14, 16, 250, 42), "CHORUS");
  addLabel(14, 236, 236, "Widens and thickens the sound.");
  addDivider(266, 46, 520);
  addSection(ui::CRect(282, 16, 622, 42), "DELAY  (PING-PONG)");
  addDisplay({DisplayKind::Delay, {DelayTime, DelayMix}}, ui::CRect(282, 50, 622, 186));
  addDivider(638, 46, 520);
  addSection(ui::CRect(654, 16, 986, 42), "REVERB");
  addDisplay({DisplayKind::Reverb, {ReverbSize, ReverbMix}}, ui::CRect(654, 50, 986, 186));
  for (const Knob& knob : kFxPageKnobs) addKnob(knob.x, knob.y, knob.size, knob.id, knob.label);
  addLabel(282, 336, 704,
           "The effects come after the filter. A gentle limiter at the very end keeps things from clipping.");
}

void EditorContent::buildHeatPage() {
  addSection(ui::CRect(14, 16, 466, 42), "HEAT  /  MULTIBAND DRIVE");
  addDisplay({DisplayKind::Heat, {HeatMix, HeatHighLevel}}, ui::CRect(14, 50, 466, 278));
  for (const Knob& knob : kHeatPageKnobs) addKnob(knob.x, knob.y, knob.size, knob.id, knob.label);
  addDivider(482, 46, 520);

  const char* bands[] = {"LOW", "MID", "HIGH"};
  for (int32_t k = 0; k < 3; ++k) {
    // Columns start at 498, 664 and 830, each 150 wide. The drive knob (40 + 70 / 2) and the level
    // knob (45 + 60 / 2) are both centred at 75, the middle of the column.
    const ui::CCoord x = 498 + 166 * k;
    const HeatBandIds& band = kHeatBandIds[k];
    addSection(ui::CRect(x, 16, x + 150, 42), bands[k]);
    addLabel(x, 50, 150, "CURVE");
    addChoiceButton(x, 66, 150, band.curve);
    addKnob(x + 40, 112, 70, band.drive, "Drive");
    addKnob(x + 45, 226, 60, band.level, "Level");
  }
  for (int32_t j = 0; j < 4; ++j) addLabel(498, 346 + 16 * j, 488, kHeatHelp[j]);
}

void EditorContent::buildGlobalPage() {
  addSection(ui::CRect(14, 16, 484, 42), "VOICE");
  for (const Knob& knob : kGlobalPageKnobs) addKnob(knob.x, knob.y, knob.size, knob.id, knob.label);
  addLabel(14, 206, 470, "16 notes at once. Glide slides between notes. Sustain pedal works.");
  addDivider(500, 46, 520);
  addSection(ui::CRect(516, 16, 986, 42), "ABOUT");
  // The folder line names the real presets folder, as the user finds it in a file manager.
  const std::string about[] = {
      "TINDRAL 0.5  /  a wavetable synth by Brellic Studios",
      "8 wavetables (incl. Vespra from VESPRA-9), FM, multiband Heat.",
      "Presets: < > to step, click the name for the list.",
      "Save your own: Save, type a name, OK.",
      "Your presets live in " + PresetBar::folderForDisplay() + ".",
      "Ctrl+click a knob = reset. Drag up / down to turn.",
      kVendorUrl,
  };
  // The count must match the about array: a line added there is shown only if the 7 grows too. The
  // lines run from y 56 to 176.
  for (int32_t j = 0; j < 7; ++j) addLabel(516, 56 + 20 * j, 470, about[j]);
}

}  // namespace Tindral
