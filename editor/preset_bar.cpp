// The preset bar: stepping, the grouped list, save mode with its name entry, the status line.
#include "editor/preset_bar.h"

#include <cmath>

#include "editor/control_tags.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/zel_button.h"
#include "editor/draw_helpers.h"
#include "editor/editor_content.h"
#include "editor/palette.h"
#include "editor/text_case.h"
#include "platform/folders.h"
#include "presets/preset_library.h"
#include "ui/frame.h"
#include "ui/text_edit.h"
#include "ui/text_label.h"

namespace Tindral {

namespace {

// The cancel button reuses kNextRect and the name entry reuses kNameRect. Save mode swaps which
// view of each pair is visible, so a change to either rectangle moves both.
constexpr ui::CRect kPreviousRect{524, 13, 548, 39};
constexpr ui::CRect kNameRect{552, 13, 824, 39};
constexpr ui::CRect kNextRect{828, 13, 852, 39};
constexpr ui::CRect kSaveRect{858, 13, 918, 39};
constexpr ui::CRect kStatusRect{552, 40, 934, 53};
constexpr ui::CColor kEntryBack{10, 34, 40, 255};
constexpr ui::CCoord kListColumnWidth = 132;
constexpr const char* kSaveHint = "Type a name, then OK (or Enter).  X = cancel";

}  // namespace

PresetBar::PresetBar(EditorHost& host) : host_(host) {}

// Creates every view in its normal state, with the entry and the cancel button hidden, which is
// why saveMode_ is reset at the end. The popup list is not made here; setPopupList() has to supply
// it, again after each clear().
void PresetBar::build(ui::CViewContainer& frame, ui::IControlListener* listener) {
  previous_ = new ZelButton(kPreviousRect, listener, kPresetPreviousTag, "<");
  frame.addView(previous_);

  nameButton_ = new MenuButton(kNameRect, listener, kPresetNameTag);
  nameButton_->setTextSource([this] { return host_.currentPresetName(); });
  nameButton_->setClickHandler([this](MenuButton* button) { openPresetList(button->getFrameRect()); });
  frame.addView(nameButton_);

  nameEntry_ = new ui::CTextEdit(kNameRect, listener, kPresetEntryTag);
  nameEntry_->setFont(makeFont(13, ui::kBoldFace));
  nameEntry_->setFontColor(palette::kText);
  nameEntry_->setBackColor(kEntryBack);
  nameEntry_->setFrameColor(palette::kCyan);
  nameEntry_->setStyle(ui::CTextLabel::kRoundRectStyle);
  nameEntry_->setRoundRectRadius(3);
  nameEntry_->setVisible(false);
  frame.addView(nameEntry_);

  next_ = new ZelButton(kNextRect, listener, kPresetNextTag, ">");
  frame.addView(next_);
  cancel_ = new ZelButton(kNextRect, listener, kPresetCancelTag, "X");
  cancel_->setVisible(false);
  frame.addView(cancel_);
  save_ = new ZelButton(kSaveRect, listener, kPresetSaveTag, "SAVE");
  frame.addView(save_);

  status_ = new ui::CTextLabel(kStatusRect);
  status_->setFont(makeFont(10, ui::kNormalFace));
  status_->setFontColor(palette::kTextDim);
  status_->setBackColor(ui::kTransparentCColor);
  status_->setFrameColor(ui::kTransparentCColor);
  status_->setStyle(ui::CTextLabel::kNoFrame);
  status_->setHoriAlign(ui::kCenterText);
  status_->setMouseEnabled(false);
  frame.addView(status_);
  saveMode_ = false;
}

// Only forgets the pointers and deletes nothing. A null save_ then marks the bar as not built, and
// the event and save mode methods return early on it.
void PresetBar::clear() {
  previous_ = next_ = cancel_ = save_ = nullptr;
  nameButton_ = nullptr;
  nameEntry_ = nullptr;
  status_ = nullptr;
  popup_ = nullptr;
  saveMode_ = false;
}

void PresetBar::valueChanged(ui::CControl* control) {
  // The views are built and forgotten together, so testing save_ covers nameEntry_ as well.
  if (!control || !save_) return;
  switch (control->getTag()) {
    case kPresetPreviousTag:
      step(-1);
      break;
    case kPresetNextTag:
      step(+1);
      break;
    case kPresetSaveTag:
      // One button serves both steps: its first press opens the name entry, and its next, titled
      // OK, saves.
      if (saveMode_)
        confirmSave();
      else
        enterSaveMode();
      break;
    case kPresetCancelTag:
      if (saveMode_) leaveSaveMode();
      break;
    case kPresetEntryTag:
      // The text is read only at confirmation; Return in the entry confirms.
      if (saveMode_ && nameEntry_->getWasReturnPressed()) {
        // The flag is cleared before saving, so a later change report from the entry cannot
        // confirm the same Return twice.
        nameEntry_->setWasReturnPressed(false);
        confirmSave();
      }
      break;
    default:  // the name: its click handler opens the list
      break;
  }
}

void PresetBar::onKeyboardEvent(ui::KeyboardEvent& event) {
  if (event.type != ui::KeyboardEvent::Type::KeyDown || !save_) return;
  if (event.virt == ui::VirtualKey::Escape) {
    // The list goes first, so one Escape closes only the list and save mode needs a second one.
    // With neither active the key stays unconsumed.
    if (popup_ && popup_->isShown()) {
      popup_->close();
      event.consumed = true;
    } else if (saveMode_) {
      leaveSaveMode();
      event.consumed = true;
    }
    return;
  }
  if ((event.virt == ui::VirtualKey::Return || event.virt == ui::VirtualKey::Enter) && saveMode_) {
    save_->setValue(1);
    save_->valueChanged();  // through the editor's dispatch, as a click on OK
    event.consumed = true;
  }
}

void PresetBar::presetsChanged() {
  if (nameButton_) nameButton_->invalid();
}

// The common end of stepping and of a pick from the list. Emptying the status line removes the
// outcome of an earlier save.
void PresetBar::selectPreset(int32_t index) {
  host_.loadPreset(index);
  if (nameButton_) nameButton_->invalid();
  setStatus("");
}

void PresetBar::step(int32_t direction) {
  // Stepping abandons a name being typed, without saving it.
  if (saveMode_) leaveSaveMode();
  const auto n = static_cast<int32_t>(host_.presetEntries().size());
  if (n == 0) return;
  const int32_t c = host_.currentPreset();
  // Adding n keeps the sum from going negative, so the steps wrap: with 5 presets, "<" from 0
  // gives (5 + 0 - 1) % 5 = 4, and ">" from 4 gives 10 % 5 = 0. With no current preset both
  // directions load the first, and c % n brings an index beyond the list back into range.
  selectPreset(c < 0 ? 0 : (n + c % n + direction) % n);
}

// Works in two passes: the categories are collected first, then the presets are scanned once per
// category. Items are regrouped, but their values remain indices into the host's own list, which
// is what selectPreset() expects.
std::vector<PopupItem> PresetBar::presetItems(const EditorHost& host) {
  // Categories recur in the factory order (Lead, Pad ... then Lead, Pad again); one column
  // per category, in the order of first appearance, keeps the list inside the window.
  const std::vector<PresetEntry>& presets = host.presetEntries();
  const int32_t current = host.currentPreset();
  std::vector<std::string> categories;
  for (const PresetEntry& entry : presets) {
    bool known = false;
    for (const std::string& c : categories) known = known || c == entry.category;
    if (!known) categories.push_back(entry.category);
  }
  std::vector<PopupItem> items;
  items.reserve(presets.size() + categories.size());
  for (const std::string& category : categories) {
    // The value -1 is not a preset index, and the pick handler in openPresetList() drops negative
    // values.
    items.push_back({upperCase(category), -1, true, false, {}});
    for (size_t i = 0; i < presets.size(); ++i) {
      if (presets[i].category != category) continue;
      const auto index = static_cast<int32_t>(i);
      items.push_back({presets[i].name, index, false, index == current, {}});
    }
  }
  return items;
}

ui::CCoord PresetBar::listColumnWidth(const std::vector<PopupItem>& items) {
  // Columns as the list lays them out: one per header, and another after every full one.
  int32_t columns = 1, row = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    // A header counts as a row of its column. The first item never opens a second column, even
    // when it is a header, and a header that follows a full column opens just one.
    if ((items[i].header && i > 0) || row >= PopupList::kMaxRows) {
      ++columns;
      row = 0;
    }
    ++row;
  }
  // Many user presets make more columns than the window holds at full width; narrower
  // columns keep every entry on screen and reachable.
  const ui::CCoord room = EditorContent::kWidth - 2 * PopupList::kMargin - 2 * PopupList::kPadding;
  // With a room of 960, seven columns take 924 and keep the full 132; eight would need 1056 and
  // get 960 / 8 = 120 each. Since columns starts at 1, an empty list does not divide by zero.
  if (columns * kListColumnWidth <= room) return kListColumnWidth;
  return std::floor(room / columns);
}

// Rescans before building the items, so their indices match the list a pick is loaded from. The
// popup gets the anchor's height but nearly the editor's full width, to leave space for many
// columns.
void PresetBar::openPresetList(const ui::CRect& anchor) {
  if (saveMode_) leaveSaveMode();
  host_.rescanPresets();
  if (!popup_) return;
  std::vector<PopupItem> items = presetItems(host_);
  popup_->showPopup(ui::CRect(10, anchor.top, EditorContent::kWidth - 10, anchor.bottom), items,
                    listColumnWidth(items), [this](int32_t index) {
                      if (index >= 0) selectPreset(index);
                    });
}

void PresetBar::enterSaveMode() {
  if (!save_) return;
  saveMode_ = true;
  const std::string& current = host_.currentPresetName();
  // "Init" is not offered as a name for a saved sound; other names are proposed as they stand,
  // ready to be saved again.
  nameEntry_->setText(current == "Init" ? "My sound" : current);
  nameEntry_->setVisible(true);
  nameButton_->setVisible(false);
  save_->setTitle("OK");
  save_->invalid();
  cancel_->setVisible(true);
  previous_->setVisible(false);
  next_->setVisible(false);
  setStatus(kSaveHint);
  // The keyboard is taken only now, while the name is typed; hiding the entry gives it back.
  if (ui::CFrame* frame = nameEntry_->getFrame()) frame->setFocusView(nameEntry_);
  invalidFrame();
}

// The exact reverse of enterSaveMode(). It also empties the status line, so a caller with
// something to report must set it afterwards.
void PresetBar::leaveSaveMode() {
  if (!save_) return;
  saveMode_ = false;
  nameEntry_->setVisible(false);
  nameButton_->setVisible(true);
  save_->setTitle("SAVE");
  save_->invalid();
  cancel_->setVisible(false);
  previous_->setVisible(true);
  next_->setVisible(true);
  setStatus("");
  invalidFrame();
}

// On failure the bar stays in save mode with the typed name intact and the host's message showing,
// so the user can correct the name and try again.
void PresetBar::confirmSave() {
  if (!save_) return;
  std::string message;
  const bool ok = host_.savePreset(nameEntry_->getText(), message);
  const std::string text = ok ? message + "  (" + folderForDisplay() + ")" : message;
  setStatus(text);
  if (ok) {
    leaveSaveMode();
    // Set a second time because leaveSaveMode() has just cleared it.
    setStatus(text);
    nameButton_->invalid();
  } else if (ui::CFrame* frame = nameEntry_->getFrame()) {
    // Still naming: the entry keeps (or takes back) the keyboard.
    frame->setFocusView(nameEntry_);
  }
  invalidFrame();
}

std::string PresetBar::folderForDisplay() {
  std::string folder = presetsFolder();
  std::string home = platform::homeFolder();
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // An empty home would match every folder, and "/" would match every absolute path, so neither is
  // abbreviated.
  if (home.empty() || home == "/") return folder;
  if (folder == home) return "~";
  // The slash test keeps the match to whole folder names: with home "/home/ann",
  // "/home/ann/Presets" becomes "~/Presets" while "/home/anna/Presets" stays whole. The size test
  // comes first so that the index is in range.
  if (folder.size() > home.size() && folder.compare(0, home.size(), home) == 0 && folder[home.size()] == '/')
    return std::string(1, '~').append(folder, home.size(), std::string::npos);
  return folder;
}

void PresetBar::setStatus(const std::string& text) {
  if (status_) status_->setText(text);
}

// Redraws the whole frame because save mode shows and hides several views at once. save_ serves
// only as the way to the frame.
void PresetBar::invalidFrame() {
  if (save_)
    if (ui::CFrame* frame = save_->getFrame()) frame->invalid();
}

}  // namespace Tindral
