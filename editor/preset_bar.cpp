// The preset bar: stepping, opening the browser, save mode with its entries and the
// replace question, the status line.
#include "editor/preset_bar.h"

#include "editor/control_tags.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/zel_button.h"
#include "editor/draw_helpers.h"
#include "editor/editor_content.h"
#include "editor/palette.h"
#include "editor/text_case.h"
#include "platform/folders.h"
#include "presets/preset_details.h"
#include "presets/preset_library.h"
#include "presets/saved_author.h"
#include "ui/frame.h"
#include "ui/text_edit.h"
#include "ui/text_label.h"
#include "ui/view_container.h"

namespace Tindral {

namespace {

constexpr ui::CRect kPreviousRect{524, 13, 548, 39};
constexpr ui::CRect kNameRect{552, 13, 824, 39};
constexpr ui::CRect kNextRect{828, 13, 852, 39};
constexpr ui::CRect kSaveRect{858, 13, 918, 39};
constexpr ui::CRect kStatusRect{552, 40, 934, 53};
constexpr ui::CColor kEntryBack{10, 34, 40, 255};
constexpr const char* kSaveHint = "Type a name, then OK (or Enter).  X = cancel";
// The author and tags entries drop below the bar while a name is typed.
constexpr ui::CRect kDetailsRect{552, 54, 934, 112};
constexpr ui::CColor kDetailsBack{8, 20, 26, 245};

ui::CTextEdit* makeEntry(const ui::CRect& rect) {
  auto* entry = new ui::CTextEdit(rect, nullptr, -1);
  entry->setFont(makeFont(12, ui::kNormalFace));
  entry->setFontColor(palette::kText);
  entry->setBackColor(kEntryBack);
  entry->setFrameColor(palette::kCyan.withAlpha(160));
  entry->setStyle(ui::CTextLabel::kRoundRectStyle);
  entry->setRoundRectRadius(3);
  entry->setHoriAlign(ui::kLeftText);
  entry->setTextInset(ui::CPoint(6, 0));
  return entry;
}

ui::CTextLabel* makeCaption(const ui::CRect& rect, const char* text) {
  auto* label = new ui::CTextLabel(rect);
  label->setFont(makeFont(10, ui::kBoldFace));
  label->setFontColor(palette::kTextDim);
  label->setBackColor(ui::kTransparentCColor);
  label->setFrameColor(ui::kTransparentCColor);
  label->setStyle(ui::CTextLabel::kNoFrame);
  label->setHoriAlign(ui::kRightText);
  label->setMouseEnabled(false);
  label->setText(text);
  return label;
}

}  // namespace

PresetBar::PresetBar(EditorHost& host) : host_(host) {}

void PresetBar::build(ui::CViewContainer& frame, ui::IControlListener* listener) {
  previous_ = new ZelButton(kPreviousRect, listener, kPresetPreviousTag, "<");
  frame.addView(previous_);

  nameButton_ = new MenuButton(kNameRect, listener, kPresetNameTag);
  nameButton_->setTextSource([this] { return host_.currentPresetName(); });
  nameButton_->setClickHandler([this](MenuButton*) { openPresetList(); });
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
  pendingReplace_.clear();
}

void PresetBar::buildSaveDetails(ui::CViewContainer& frame) {
  details_ = new ui::CViewContainer(kDetailsRect);
  details_->setBackgroundColor(kDetailsBack);
  details_->addView(makeCaption(ui::CRect(4, 6, 64, 26), "AUTHOR"));
  authorEntry_ = makeEntry(ui::CRect(72, 6, 376, 26));
  details_->addView(authorEntry_);
  details_->addView(makeCaption(ui::CRect(4, 32, 64, 52), "TAGS"));
  tagsEntry_ = makeEntry(ui::CRect(72, 32, 376, 52));
  details_->addView(tagsEntry_);
  details_->setVisible(false);
  frame.addView(details_);
}

ui::CView* PresetBar::getDetailsPanel() const {
  return details_;
}

void PresetBar::clear() {
  previous_ = next_ = cancel_ = save_ = nullptr;
  nameButton_ = nullptr;
  nameEntry_ = nullptr;
  status_ = nullptr;
  popup_ = nullptr;
  browser_ = nullptr;
  details_ = nullptr;
  authorEntry_ = tagsEntry_ = nullptr;
  saveMode_ = false;
  pendingReplace_.clear();
}

void PresetBar::valueChanged(ui::CControl* control) {
  if (!control || !save_) return;
  switch (control->getTag()) {
    case kPresetPreviousTag:
      step(-1);
      break;
    case kPresetNextTag:
      step(+1);
      break;
    case kPresetSaveTag:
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
        nameEntry_->setWasReturnPressed(false);
        confirmSave();
      }
      break;
    default:  // the name: its click handler opens the list
      break;
  }
}

void PresetBar::onKeyboardEvent(ui::KeyboardEvent& event) {
  if (!save_) return;
  if (browser_ && browser_->isOpen()) {
    browser_->onKey(event);
    return;
  }
  if (event.type != ui::KeyboardEvent::Type::KeyDown) return;
  if (event.virt == ui::VirtualKey::Escape) {
    if (popup_ && popup_->isShown()) {
      popup_->close();
      event.consumed = true;
    } else if (saveMode_ && !pendingReplace_.empty()) {
      // Back to naming: the old preset stays as it is.
      pendingReplace_.clear();
      setStatus(kSaveHint);
      if (ui::CFrame* frame = nameEntry_->getFrame()) frame->setFocusView(nameEntry_);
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
    return;
  }
  if (event.virt == ui::VirtualKey::Tab && saveMode_) {
    focusNextEntry();
    event.consumed = true;
  }
}

void PresetBar::focusNextEntry() {
  ui::CFrame* frame = nameEntry_->getFrame();
  if (!frame) return;
  ui::CView* focus = frame->getFocusView();
  if (!details_) return;
  ui::CTextEdit* next = focus == nameEntry_ ? authorEntry_ : focus == authorEntry_ ? tagsEntry_ : nameEntry_;
  frame->setFocusView(next);
}

const PresetEntry* PresetBar::loadedUserPreset() const {
  const std::vector<PresetEntry>& entries = host_.presetEntries();
  const int32_t current = host_.currentPreset();
  if (current < 0 || static_cast<size_t>(current) >= entries.size()) return nullptr;
  const PresetEntry& entry = entries[static_cast<size_t>(current)];
  return entry.isUser() && entry.name == host_.currentPresetName() ? &entry : nullptr;
}

void PresetBar::presetsChanged() {
  if (nameButton_) nameButton_->invalid();
  if (browser_) browser_->presetsChanged();
}

void PresetBar::selectPreset(int32_t index) {
  host_.loadPreset(index);
  if (nameButton_) nameButton_->invalid();
  setStatus("");
}

void PresetBar::step(int32_t direction) {
  if (saveMode_) leaveSaveMode();
  // The browser shows the presets in list order (factory sounds first, then the user's),
  // so stepping through the list's indices is stepping in the order shown.
  const auto n = static_cast<int32_t>(host_.presetEntries().size());
  if (n == 0) return;
  const int32_t c = host_.currentPreset();
  selectPreset(c < 0 ? 0 : (n + c % n + direction) % n);
}

void PresetBar::openPresetList() {
  if (saveMode_) leaveSaveMode();
  if (popup_ && popup_->isShown()) popup_->close();
  if (browser_)
    browser_->open();
  else
    host_.rescanPresets();
}

void PresetBar::enterSaveMode() {
  if (!save_) return;
  saveMode_ = true;
  const std::string& current = host_.currentPresetName();
  nameEntry_->setText(current == "Init" ? "My sound" : current);
  nameEntry_->setVisible(true);
  // The author from the last save, and the tags of the sound this one started from.
  const std::vector<PresetEntry>& entries = host_.presetEntries();
  const int32_t index = host_.currentPreset();
  const PresetEntry* from = index >= 0 && static_cast<size_t>(index) < entries.size()
                                ? &entries[static_cast<size_t>(index)]
                                : nullptr;
  std::string author = savedAuthor();
  if (author.empty() && from && from->isUser()) author = from->author;
  if (details_) {
    authorEntry_->setText(author);
    tagsEntry_->setText(from ? joinTags(from->tags) : std::string());
    details_->setVisible(true);
  }
  pendingReplace_.clear();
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

void PresetBar::leaveSaveMode() {
  if (!save_) return;
  saveMode_ = false;
  pendingReplace_.clear();
  if (ui::CFrame* frame = nameEntry_->getFrame()) frame->setFocusView(nullptr);
  if (details_) details_->setVisible(false);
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

void PresetBar::confirmSave() {
  if (!save_) return;
  const std::string typed = nameEntry_->getText();
  const std::string name = presetNameFromTyped(typed);
  // The folder may have changed since the list was read: look at it as it is now.
  host_.rescanPresets();
  const PresetEntry* loaded = loadedUserPreset();
  const bool ownName = loaded && loaded->name == name;
  bool taken = false;
  for (const PresetEntry& entry : host_.presetEntries())
    taken = taken || (entry.isUser() && entry.name == name);
  if (!name.empty() && taken && !ownName && pendingReplace_ != name) {
    pendingReplace_ = name;
    setStatus("Replace '" + name + "'? Return = replace, Escape = back");
    if (ui::CFrame* frame = nameEntry_->getFrame()) frame->setFocusView(nameEntry_);
    invalidFrame();
    return;
  }
  pendingReplace_.clear();

  PresetDetails details;
  if (details_) {
    details.author = cleanDetailText(authorEntry_->getText());
    details.tags = splitTags(tagsEntry_->getText());
  }
  if (ownName) details.comment = loaded->comment;  // saving the loaded preset keeps its comment
  std::string message;
  const bool ok = host_.savePreset(typed, details, message);
  if (ok) rememberAuthor(details.author);
  const std::string text = ok ? message + "  (" + folderForDisplay() + ")" : message;
  setStatus(text);
  if (ok) {
    leaveSaveMode();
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
  if (home.empty() || home == "/") return folder;
  if (folder == home) return "~";
  if (folder.size() > home.size() && folder.compare(0, home.size(), home) == 0 && folder[home.size()] == '/')
    return std::string(1, '~').append(folder, home.size(), std::string::npos);
  return folder;
}

void PresetBar::setStatus(const std::string& text) {
  if (status_) status_->setText(text);
}

void PresetBar::invalidFrame() {
  if (save_)
    if (ui::CFrame* frame = save_->getFrame()) frame->invalid();
}

}  // namespace Tindral
