// The preset browser: layout, drawing, search and filters, keys, stars, rename and delete.
#include "editor/preset_browser.h"

#include <algorithm>
#include <cmath>

#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "editor/search_field.h"
#include "editor/text_case.h"
#include "presets/preset_details.h"
#include "ui/draw_context.h"
#include "ui/frame.h"
#include "ui/graphics_path.h"

namespace Tindral {

namespace {

constexpr ui::CColor kShade{0, 0, 0, 110};
constexpr ui::CColor kPanelFill{8, 20, 26, 248};
constexpr ui::CColor kFieldFill{10, 34, 40, 255};
constexpr ui::CColor kGold{255, 206, 84, 255};

// Panel and its parts, in frame coordinates; the bottom depends on the frame's height.
constexpr ui::CCoord kPanelLeft = 10, kPanelTop = 44, kPanelRight = 990, kPanelBottomMargin = 8;
constexpr ui::CRect kSearchRect{22, 54, 330, 78};
// The filter chips share the search field's top and bottom; only their horizontal layout is set
// here.
constexpr ui::CCoord kFilterLeft = 342, kFilterGap = 6;
constexpr ui::CCoord kHeaderTop = 86;
constexpr ui::CCoord kRowsTop = 104;
constexpr ui::CCoord kDetailHeight = 28;
// Columns of a row.
constexpr ui::CCoord kStarLeft = 22, kStarRight = 44;
// Each column ends where the next one starts, and the header and rows both use these edges, so
// moving one resizes its neighbour.
constexpr ui::CCoord kNameLeft = 48, kCategoryLeft = 336, kAuthorLeft = 456, kTagsLeft = 626;
constexpr ui::CCoord kRowsRight = 958, kScrollLeft = 964, kScrollRight = 976;
constexpr ui::CCoord kMenuWidth = 120, kMenuRowHeight = 24;
constexpr int32_t kWheelRows = 3;
// Indexed by menu item in draw(), so the order must agree with kMenuRename and kMenuDelete, which
// mouseDown() tests by position.
constexpr const char* kMenuTitles[] = {"Rename", "Delete"};
constexpr const char* kSearchHint = "Search name, category, author, tags";

// A four-letter label gives 18 + 28 = 46 pixels. Drawing and hit testing both get this width
// through filterRect(), so they cannot disagree.
ui::CCoord filterWidth(const std::string& label) {
  // Roughly the label's width at 11 pixels bold plus padding, so the row needs no font.
  return 18 + 7 * static_cast<ui::CCoord>(label.size());
}

void drawStar(ui::CDrawContext& context, const ui::CRect& box, bool filled) {
  const ui::CPoint c = box.getCenter();
  const double outer = 6.5, inner = 2.8;
  auto path = context.createGraphicsPath();
  // Ten points, 36 degrees apart, alternate between the outer and inner radius. The angle starts
  // at -90 degrees, which is straight up because y grows downwards.
  for (int i = 0; i < 10; ++i) {
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 == 0 ? outer : inner;
    const ui::CPoint p{c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
    if (i == 0)
      path->beginSubpath(p);
    else
      path->addLine(p);
  }
  path->closeSubpath();
  if (filled) {
    context.setFillColor(kGold);
    context.drawGraphicsPath(path, ui::CDrawContext::kPathFilled);
  } else {
    context.setFrameColor(palette::kTextDim.withAlpha(150));
    context.setLineWidth(1);
    context.drawGraphicsPath(path, ui::CDrawContext::kPathStroked);
  }
}

}  // namespace

// The browser's one mouse target and picture: everything but the text fields.
class PresetBrowser::Canvas : public ui::CView {
 public:
  Canvas(const ui::CRect& size, PresetBrowser& owner) : CView(size), owner_(owner) {}
  void draw(ui::CDrawContext* context) override {
    owner_.draw(*context);
    setDirty(false);
  }
  void onMouseDownEvent(ui::MouseDownEvent& event) override {
    // Every mouse event is consumed, including those on the shade, so the controls beneath the
    // open browser do not react.
    event.consumed = true;
    owner_.mouseDown(event.mousePosition, event.buttonState.isRight());
  }
  void onMouseMoveEvent(ui::MouseMoveEvent& event) override {
    event.consumed = true;
    owner_.mouseMove(event.mousePosition);
  }
  void onMouseWheelEvent(ui::MouseWheelEvent& event) override {
    event.consumed = true;
    owner_.wheel(event.deltaY);
  }
  // A copy would share the owner reference with the original, so copying is refused.
  ui::CView* newCopy() const override { return nullptr; }

 private:
  // The canvas is a child view of this owner and holds no state of its own.
  PresetBrowser& owner_;
};

// Builds the browser once, hidden; open() and close() then only reset state and switch visibility.
// Input reaches it by three ways: the canvas forwards the mouse, the search field calls
// setQuery(), and onKey() takes keys. Each changes the state, such as shown_, highlight_ or
// message_, and asks the canvas to repaint from it.
PresetBrowser::PresetBrowser(const ui::CRect& size, EditorHost& host, PickHandler pick)
    : CViewContainer(size), host_(host), pick_(std::move(pick)), filters_(presetFilters()) {
  setTransparency(true);
  panel_ = ui::CRect(kPanelLeft, kPanelTop, kPanelRight, size.getHeight() - kPanelBottomMargin);
  canvas_ = new Canvas(ui::CRect(0, 0, size.getWidth(), size.getHeight()), *this);
  // Added first, so the two text fields lie above it and are not painted over.
  addView(canvas_);

  search_ = new SearchField(kSearchRect, [this](const std::string& text) { setQuery(text); });
  search_->setFont(makeFont(13, ui::kNormalFace));
  search_->setFontColor(palette::kText);
  // The field has no fill of its own because draw() paints its box, and the hint inside it, on the
  // canvas underneath.
  search_->setBackColor(ui::kTransparentCColor);
  search_->setFrameColor(palette::kCyan);
  search_->setStyle(ui::CTextLabel::kRoundRectStyle);
  search_->setRoundRectRadius(3);
  search_->setHoriAlign(ui::kLeftText);
  search_->setTextInset(ui::CPoint(8, 0));
  addView(search_);

  // It has no listener: a rename ends through onKey() or a click, both of which call
  // finishRename().
  renameField_ = new ui::CTextEdit(ui::CRect(), nullptr, -1);
  renameField_->setFont(makeFont(12, ui::kBoldFace));
  renameField_->setFontColor(palette::kText);
  renameField_->setBackColor(kFieldFill);
  renameField_->setFrameColor(palette::kCyan);
  renameField_->setHoriAlign(ui::kLeftText);
  renameField_->setTextInset(ui::CPoint(5, 0));
  renameField_->setVisible(false);
  addView(renameField_);
  setVisible(false);
}

// Rounds down, so a row that would be cut off by the detail line is not counted. With a height of
// 600 the panel ends at 592, which leaves 592 - 28 - 104 = 460 pixels for rows.
int32_t PresetBrowser::visibleRows() const {
  return static_cast<int32_t>((panel_.bottom - kDetailHeight - kRowsTop) / kRowHeight);
}

// Takes an index into the host's presets, not a position in the filtered list, and answers false
// for one out of range.
bool PresetBrowser::isFavourite(int32_t index) const {
  const std::vector<PresetEntry>& entries = host_.presetEntries();
  return index >= 0 && static_cast<size_t>(index) < entries.size() &&
         favourites_.contains(entries[static_cast<size_t>(index)]);
}

// The host's list has to be rescanned before the search index is built from it, and both must be
// ready before refilter(). The query starts empty each time, while the chosen filter is kept from
// the last use.
void PresetBrowser::open() {
  host_.rescanPresets();
  favourites_.reload();
  searchIndex_.setEntries(host_.presetEntries());
  query_.clear();
  search_->setText("");
  menuFor_ = -1;
  renaming_ = -1;
  renameField_->setVisible(false);
  message_.clear();
  hovered_ = -1;
  refilter(false);
  // The current preset highlighted and in view, when the filter shows it.
  const auto current = std::find(shown_.begin(), shown_.end(), host_.currentPreset());
  // When the filter hides the current preset, the first row is highlighted instead, or none when
  // nothing is shown.
  highlight(current == shown_.end() ? (shown_.empty() ? -1 : 0)
                                    : static_cast<int32_t>(current - shown_.begin()));
  setVisible(true);
  if (ui::CFrame* frame = getFrame()) frame->setFocusView(search_);
  repaint();
}

void PresetBrowser::presetsChanged() {
  // Nothing needs updating while closed, since open() rebuilds the index and the list.
  if (!isOpen()) return;
  searchIndex_.setEntries(host_.presetEntries());
  refilter(true);
}

// A rename still in progress is dropped here without being saved; mouseDown() finishes it first
// when it means to keep it.
void PresetBrowser::close() {
  if (!isVisible()) return;
  menuFor_ = -1;
  renaming_ = -1;
  if (ui::CFrame* frame = getFrame()) frame->setFocusView(nullptr);
  renameField_->setVisible(false);
  setVisible(false);
  // A hidden view no longer draws, so the parent must repaint the area it covered.
  if (ui::CView* parent = getParentView()) parent->invalid();
}

void PresetBrowser::setQuery(const std::string& query) {
  query_ = query;
  // When the call comes from the field itself the texts already match and the field is left alone.
  // Escape and other callers need the field brought into line.
  if (search_->getText() != query) search_->setText(query);
  refilter(false);
  // A new search starts from its first match, so Return picks that one at once.
  highlight(shown_.empty() ? -1 : 0);
  repaint();
}

void PresetBrowser::setFilter(size_t index) {
  if (index >= filters_.size()) return;
  filter_ = index;
  refilter(false);
  highlight(shown_.empty() ? -1 : 0);
  repaint();
}

// Rebuilds shown_, which holds preset indices; highlight_, hovered_ and scrollTop_ are positions
// in it and go stale with it. With keepHighlight false the old highlight_ is left as it is, so the
// caller should set a new one.
void PresetBrowser::refilter(bool keepHighlight) {
  // Read before shown_ is replaced, because afterwards the old position may point at another
  // preset.
  const int32_t highlighted = highlight_ >= 0 && static_cast<size_t>(highlight_) < shown_.size()
                                  ? shown_[static_cast<size_t>(highlight_)]
                                  : -1;
  shown_ = searchIndex_.find(host_.presetEntries(), query_, filters_[filter_],
                             [this](const PresetEntry& e) { return favourites_.contains(e); });
  hovered_ = -1;
  if (keepHighlight) {
    const auto at = std::find(shown_.begin(), shown_.end(), highlighted);
    // When the highlighted index has gone, the position is kept as far as the list allows:
    // position 5 in a list now 3 long becomes 2, and in an empty list -1.
    highlight_ = at == shown_.end() ? std::min<int32_t>(highlight_, static_cast<int32_t>(shown_.size()) - 1)
                                    : static_cast<int32_t>(at - shown_.begin());
  }
  // Looks redundant but clamps the old scroll position to the new length, and repaints.
  scrollTo(scrollTop_);
}

// Clamps, so the key handler can pass positions beyond either end: Up on the first row stays
// there, and a page past the end stops on the last. The list scrolls only as far as needed; with
// 20 visible rows from 0, position 25 gives a top of 25 - 20 + 1 = 6, showing rows 6 to 25.
void PresetBrowser::highlight(int32_t position) {
  const auto count = static_cast<int32_t>(shown_.size());
  highlight_ = count == 0 ? -1 : std::clamp(position, 0, count - 1);
  if (highlight_ < 0) {
    scrollTo(0);
  } else if (highlight_ < scrollTop_) {
    scrollTo(highlight_);
  } else if (highlight_ >= scrollTop_ + visibleRows()) {
    scrollTo(highlight_ - visibleRows() + 1);
  }
  repaint();
}

void PresetBrowser::scrollTo(int32_t top) {
  // The last page stays full: 50 presets with 20 visible rows scroll no further than 30. A list
  // shorter than the panel gives 0, never a negative limit.
  const int32_t most = std::max(0, static_cast<int32_t>(shown_.size()) - visibleRows());
  scrollTop_ = std::clamp(top, 0, most);
  repaint();
}

void PresetBrowser::onKey(ui::KeyboardEvent& event) {
  if (!isOpen() || event.type != ui::KeyboardEvent::Type::KeyDown) return;
  const ui::VirtualKey key = event.virt;
  if (renaming_ >= 0) {
    // The rename field takes the typing; Return and Escape end it.
    if (key == ui::VirtualKey::Return || key == ui::VirtualKey::Enter || key == ui::VirtualKey::Escape) {
      finishRename(key != ui::VirtualKey::Escape);
      event.consumed = true;
    }
    // Left unconsumed, so the key can go on to the rename field, and the list's own keys do not
    // act meanwhile.
    return;
  }
  switch (key) {
    case ui::VirtualKey::Escape:
      // Each Escape undoes one thing: first the menu, then the search text, and only then the
      // browser itself.
      if (menuFor_ >= 0)
        menuFor_ = -1;
      else if (!query_.empty())
        setQuery("");
      else
        close();
      repaint();
      break;
    case ui::VirtualKey::Up:
      highlight(highlight_ - 1);
      break;
    case ui::VirtualKey::Down:
      highlight(highlight_ + 1);
      break;
    case ui::VirtualKey::PageUp:
      highlight(highlight_ - visibleRows());
      break;
    case ui::VirtualKey::PageDown:
      highlight(highlight_ + visibleRows());
      break;
    case ui::VirtualKey::Return:
    case ui::VirtualKey::Enter:
      if (highlight_ >= 0) {
        // The position is turned into a preset index before closing, and the handler runs last,
        // when the browser is already out of the way. Calling an empty std::function would throw,
        // hence the test.
        const int32_t index = shown_[static_cast<size_t>(highlight_)];
        close();
        if (pick_) pick_(index);
      }
      break;
    default:
      return;  // typing goes on to the search field
  }
  event.consumed = true;
}

// Returns an empty rectangle for a position that is scrolled out of view or beyond the list.
// Negative positions are rejected before the cast to an unsigned type could make them huge.
ui::CRect PresetBrowser::rowRect(int32_t position) const {
  const int32_t row = position - scrollTop_;
  if (position < 0 || row < 0 || row >= visibleRows() || static_cast<size_t>(position) >= shown_.size())
    return {};
  const ui::CCoord top = kRowsTop + row * kRowHeight;
  return ui::CRect(kStarLeft, top, kRowsRight, top + kRowHeight);
}

ui::CRect PresetBrowser::starRect(int32_t position) const {
  ui::CRect row = rowRect(position);
  if (row.isEmpty()) return row;
  return ui::CRect(kStarLeft, row.top, kStarRight, row.bottom);
}

// Walks the chips from the left because each one's place depends on the widths before it. A
// three-letter first label is 39 wide, so it spans 342 to 381 and the next chip starts at 387.
ui::CRect PresetBrowser::filterRect(size_t index) const {
  ui::CCoord left = kFilterLeft;
  for (size_t i = 0; i < filters_.size(); ++i) {
    const ui::CCoord width = filterWidth(filters_[i].label);
    if (i == index) return ui::CRect(left, kSearchRect.top, left + width, kSearchRect.bottom);
    left += width + kFilterGap;
  }
  return {};
}

ui::CRect PresetBrowser::menuItemRect(int32_t item) const {
  // No menu means empty rectangles, so callers must ask before they reset menuFor_.
  if (menuFor_ < 0 || item < 0 || item >= kMenuItems) return {};
  const ui::CCoord top = menuAt_.y + 4 + item * kMenuRowHeight;
  return ui::CRect(menuAt_.x + 4, top, menuAt_.x + kMenuWidth - 4, top + kMenuRowHeight);
}

// The reverse of rowRect(): from a point to a position in shown_, or -1 for the gaps, the scroll
// bar and the space below the last row.
int32_t PresetBrowser::positionAt(ui::CPoint where) const {
  // The test against kRowsTop must come before the division, as the cast truncates towards zero
  // and would put a point just above the list into row 0.
  if (where.x < kStarLeft || where.x >= kRowsRight || where.y < kRowsTop) return -1;
  const auto row = static_cast<int32_t>((where.y - kRowsTop) / kRowHeight);
  const int32_t position = scrollTop_ + row;
  if (row >= visibleRows() || static_cast<size_t>(position) >= shown_.size()) return -1;
  return position;
}

// The order of the tests decides what a click means: a rename is finished first, an open menu
// takes the click whatever its place, and a click outside the panel closes the browser. Only then
// come the filters, the scroll track and the rows.
void PresetBrowser::mouseDown(ui::CPoint where, bool right) {
  if (renaming_ >= 0) finishRename(true);  // a click elsewhere keeps what was typed
  if (menuFor_ >= 0) {
    // Both hits are worked out while menuFor_ is still set; once it is -1, menuItemRect() returns
    // empty rectangles.
    const bool rename = menuItemRect(kMenuRename).pointInside(where);
    const bool remove = menuItemRect(kMenuDelete).pointInside(where);
    const int32_t entry = menuFor_;
    menuFor_ = -1;  // any click closes the menu
    repaint();
    if (rename)
      beginRename(entry);
    else if (remove)
      deleteEntry(entry);
    return;
  }
  if (!panel_.pointInside(where)) {
    close();
    return;
  }
  for (size_t i = 0; i < filters_.size(); ++i) {
    if (filterRect(i).pointInside(where)) {
      setFilter(i);
      return;
    }
  }
  if (where.x >= kScrollLeft && where.x < kScrollRight && where.y >= kRowsTop) {
    // The scroll track: the row under the click's share of the track comes into view.
    const ui::CCoord track = visibleRows() * kRowHeight;
    const double share = std::clamp((where.y - kRowsTop) / track, 0.0, 1.0);
    // Half the visible rows are subtracted to centre the target: with 100 presets and 20 visible
    // rows, a click halfway down gives 50 - 10 = 40, showing rows 40 to 59. scrollTo() clamps the
    // ends.
    scrollTo(static_cast<int32_t>(std::lround(share * static_cast<double>(shown_.size()))) -
             visibleRows() / 2);
    return;
  }
  const int32_t position = positionAt(where);
  if (position < 0) return;
  const int32_t index = shown_[static_cast<size_t>(position)];
  // Tested before the star, so a right click opens the menu anywhere on the row.
  if (right) {
    if (!host_.presetEntries()[static_cast<size_t>(index)].isUser()) {
      showMessage("Factory presets cannot be renamed or deleted");
      return;
    }
    highlight(position);
    // This is a preset index, unlike highlight_, which is a position.
    menuFor_ = index;
    // Moves the menu left or up near the edges so that it stays inside the panel. The 8 is the
    // menu's margin above and below its items, as in draw().
    menuAt_ = ui::CPoint(std::min(where.x, panel_.right - kMenuWidth - 4),
                         std::min(where.y, panel_.bottom - 8 - kMenuItems * kMenuRowHeight));
    repaint();
    return;
  }
  // The star lies inside the row, so it has to be tested before the row counts as a pick.
  if (starRect(position).pointInside(where)) {
    toggleFavourite(index);
    return;
  }
  close();
  if (pick_) pick_(index);
}

void PresetBrowser::mouseMove(ui::CPoint where) {
  const int32_t position = positionAt(where);
  // Movement within one row changes nothing, so it causes no repaint.
  if (position == hovered_) return;
  hovered_ = position;
  // A message lasts until the pointer reaches another row, whose details then take its place;
  // moving off the rows leaves it standing.
  if (position >= 0) message_.clear();
  repaint();
}

void PresetBrowser::wheel(double deltaY) {
  const int32_t notches = static_cast<int32_t>(std::lround(deltaY));
  // A small delta such as 0.3 rounds to 0 but still counts as one notch, so fine scrolling is not
  // lost. Positive deltas scroll up: from top row 9, one notch leads to 6.
  scrollTo(scrollTop_ - (notches == 0 ? (deltaY > 0 ? 1 : -1) : notches) * kWheelRows);
}

void PresetBrowser::toggleFavourite(int32_t index) {
  const std::vector<PresetEntry>& entries = host_.presetEntries();
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return;
  std::string error;
  if (!favourites_.toggle(entries[static_cast<size_t>(index)], error)) showMessage(error);
  // Under the favourites filter a star decides whether a row is listed, so the list is rebuilt at
  // once and the highlight kept near its place.
  if (filters_[filter_].kind == PresetFilter::Kind::Favourites) refilter(true);
  repaint();
}

// Takes a preset index and does nothing for factory presets, or for a preset the current filter
// hides, since the field needs a row to lie on.
void PresetBrowser::beginRename(int32_t index) {
  const std::vector<PresetEntry>& entries = host_.presetEntries();
  if (index < 0 || static_cast<size_t>(index) >= entries.size() ||
      !entries[static_cast<size_t>(index)].isUser())
    return;
  const auto at = std::find(shown_.begin(), shown_.end(), index);
  if (at == shown_.end()) return;
  // This also scrolls the row into view; for a hidden row rowRect() would be empty and the field
  // would have no size.
  highlight(static_cast<int32_t>(at - shown_.begin()));
  const ui::CRect row = rowRect(highlight_);
  renaming_ = index;
  // Starts 4 pixels left of the name column, so that with the field's inset of 5 the text sits
  // almost where the name was drawn.
  renameField_->setViewSize(ui::CRect(kNameLeft - 4, row.top + 1, kCategoryLeft - 8, row.bottom - 1));
  renameField_->setText(entries[static_cast<size_t>(index)].name);
  renameField_->setVisible(true);
  showMessage("Type the new name, then Return.  Escape = keep the name");
  if (ui::CFrame* frame = getFrame()) {
    frame->setFocusView(renameField_);
    renameField_->selectAll();
  }
}

void PresetBrowser::finishRename(bool confirm) {
  const int32_t index = renaming_;
  // Cleared early, so that the browser is out of rename mode whatever the host answers, and draw()
  // shows the row's name again.
  renaming_ = -1;
  const std::string typed = renameField_->getText();
  renameField_->setVisible(false);
  if (ui::CFrame* frame = getFrame()) frame->setFocusView(search_);
  std::string message;
  // The && keeps a cancelled rename from reaching the host at all.
  if (confirm && host_.renamePreset(index, typed, message)) {
    searchIndex_.setEntries(host_.presetEntries());
    favourites_.reload();
    refilter(false);
    // The renamed preset is looked up by name because its index may have changed.
    // presetNameFromTyped() is applied first, as the stored name can differ from the raw text, and
    // only user presets are compared, since a factory preset could bear the same name.
    const int32_t renamed = host_.presetEntries().empty() ? -1 : [&] {
      const std::string name = presetNameFromTyped(typed);
      for (size_t i = 0; i < host_.presetEntries().size(); ++i)
        if (host_.presetEntries()[i].isUser() && host_.presetEntries()[i].name == name)
          return static_cast<int32_t>(i);
      return -1;
    }();
    const auto at = std::find(shown_.begin(), shown_.end(), renamed);
    if (at != shown_.end()) highlight(static_cast<int32_t>(at - shown_.begin()));
  }
  // On cancel the empty message removes the typing hint, so the detail line returns.
  showMessage(confirm ? message : std::string());
}

void PresetBrowser::deleteEntry(int32_t index) {
  std::string message;
  // The result is not tested: the host's message is shown either way, and rebuilding the index and
  // list after a failure does no harm.
  host_.deletePreset(index, message);
  // The index must be rebuilt before refilter(), because removing an entry shifts the indices of
  // those after it.
  searchIndex_.setEntries(host_.presetEntries());
  favourites_.reload();
  refilter(true);
  showMessage(message);
}

void PresetBrowser::showMessage(const std::string& message) {
  message_ = message;
  repaint();
}

// The canvas paints everything but the text fields, so invalidating it alone is enough.
void PresetBrowser::repaint() {
  if (canvas_) canvas_->invalid();
}

std::string PresetBrowser::detailText() const {
  if (!message_.empty()) return message_;
  // The row under the pointer takes precedence over the one highlighted by keyboard.
  const int32_t position = hovered_ >= 0 ? hovered_ : highlight_;
  if (position < 0 || static_cast<size_t>(position) >= shown_.size())
    return shown_.empty() ? "No preset matches" : "";
  const PresetEntry& entry =
      host_.presetEntries()[static_cast<size_t>(shown_[static_cast<size_t>(position)])];
  // The escaped bytes are a middle dot in UTF-8. A hex escape runs on through any hex digits that
  // follow, so the spaces after it also mark its end.
  std::string text = entry.name + "  \xC2\xB7  " + entry.category;
  if (!entry.author.empty()) text += "  \xC2\xB7  by " + entry.author;
  if (!entry.tags.empty()) text += "  \xC2\xB7  " + joinTags(entry.tags);
  if (!entry.comment.empty()) text += "  \xC2\xB7  " + entry.comment;
  return text;
}

// Called by the canvas. Later parts cover earlier ones, so the shade and panel come first and the
// menu last. It reads the state and changes none of it, and takes its rectangles from the helpers
// that mouse handling uses, so what is drawn is what can be clicked.
void PresetBrowser::draw(ui::CDrawContext& context) {
  setSmoothDrawing(&context);
  const ui::CRect all(0, 0, getViewSize().getWidth(), getViewSize().getHeight());
  context.setFillColor(kShade);
  context.drawRect(all, ui::kDrawFilled);

  auto panel = context.createGraphicsPath();
  panel->addRoundRect(panel_, 6);
  context.setFillColor(kPanelFill);
  context.drawGraphicsPath(panel, ui::CDrawContext::kPathFilled);
  context.setFrameColor(palette::kCyan.withAlpha(120));
  context.setLineWidth(1);
  context.drawGraphicsPath(panel, ui::CDrawContext::kPathStroked);

  // The search field's box and, while it is empty, its hint (the field draws the text).
  auto box = context.createGraphicsPath();
  box->addRoundRect(kSearchRect, 3);
  context.setFillColor(kFieldFill);
  context.drawGraphicsPath(box, ui::CDrawContext::kPathFilled);
  if (query_.empty()) {
    context.setFont(makeFont(12, ui::kNormalFace));
    context.setFontColor(palette::kTextDim);
    context.drawString(
        kSearchHint,
        ui::CRect(kSearchRect.left + 10, kSearchRect.top, kSearchRect.right - 4, kSearchRect.bottom),
        ui::kLeftText);
  }

  context.setFont(makeFont(11, ui::kBoldFace));
  for (size_t i = 0; i < filters_.size(); ++i) {
    const ui::CRect r = filterRect(i);
    auto chip = context.createGraphicsPath();
    chip->addRoundRect(r, 11);
    const bool on = i == filter_;
    context.setFillColor(palette::kCyan.withAlpha(on ? 70 : 14));
    context.drawGraphicsPath(chip, ui::CDrawContext::kPathFilled);
    context.setFrameColor(palette::kCyan.withAlpha(on ? 200 : 60));
    context.drawGraphicsPath(chip, ui::CDrawContext::kPathStroked);
    context.setFontColor(on ? palette::kText : palette::kTextDim);
    context.drawString(filters_[i].label, r, ui::kCenterText);
  }

  context.setFont(makeFont(10, ui::kBoldFace));
  context.setFontColor(palette::kMagenta);
  const ui::CCoord headerBottom = kHeaderTop + 16;
  context.drawString("NAME", ui::CRect(kNameLeft, kHeaderTop, kCategoryLeft, headerBottom), ui::kLeftText);
  context.drawString("CATEGORY", ui::CRect(kCategoryLeft, kHeaderTop, kAuthorLeft, headerBottom),
                     ui::kLeftText);
  context.drawString("AUTHOR", ui::CRect(kAuthorLeft, kHeaderTop, kTagsLeft, headerBottom), ui::kLeftText);
  context.drawString("TAGS", ui::CRect(kTagsLeft, kHeaderTop, kRowsRight, headerBottom), ui::kLeftText);
  const std::string count =
      std::to_string(shown_.size()) + " of " + std::to_string(host_.presetEntries().size());
  context.setFontColor(palette::kTextDim);
  context.drawString(count, ui::CRect(kTagsLeft, kHeaderTop, kRowsRight, headerBottom), ui::kRightText);

  const std::vector<PresetEntry>& entries = host_.presetEntries();
  const int32_t current = host_.currentPreset();
  // Stops at the end of the list or of the panel, whichever comes first, so each position drawn
  // has a non-empty rowRect().
  const int32_t last = std::min(static_cast<int32_t>(shown_.size()), scrollTop_ + visibleRows());
  for (int32_t position = scrollTop_; position < last; ++position) {
    const int32_t index = shown_[static_cast<size_t>(position)];
    // shown_ may be older than the host's list if that has just shrunk; such indices are skipped
    // until the next refilter().
    if (static_cast<size_t>(index) >= entries.size()) continue;
    const PresetEntry& entry = entries[static_cast<size_t>(index)];
    const ui::CRect row = rowRect(position);
    const bool lit = position == highlight_ || position == hovered_;
    if (lit || index == current) {
      ui::CRect r = row;
      r.inset(0, 1);
      auto fill = context.createGraphicsPath();
      fill->addRoundRect(r, 3);
      // The strongest state wins: the highlight at 55, then the hovered row at 32, then the
      // current preset at 18.
      context.setFillColor(palette::kCyan.withAlpha(position == highlight_ ? 55 : lit ? 32 : 18));
      context.drawGraphicsPath(fill, ui::CDrawContext::kPathFilled);
    }
    drawStar(context, starRect(position), favourites_.contains(entry));
    const bool isCurrent = index == current;
    context.setFont(makeFont(12, isCurrent ? ui::kBoldFace : ui::kNormalFace));
    context.setFontColor(isCurrent ? palette::kCyan : palette::kText);
    // The rename field covers this name, so it is not drawn underneath.
    if (index != renaming_)
      context.drawString(entry.name, ui::CRect(kNameLeft, row.top, kCategoryLeft - 8, row.bottom),
                         ui::kLeftText);
    context.setFont(makeFont(11, ui::kNormalFace));
    context.setFontColor(palette::kTextDim);
    context.drawString(entry.category, ui::CRect(kCategoryLeft, row.top, kAuthorLeft - 8, row.bottom),
                       ui::kLeftText);
    context.drawString(entry.author, ui::CRect(kAuthorLeft, row.top, kTagsLeft - 8, row.bottom),
                       ui::kLeftText);
    context.drawString(joinTags(entry.tags), ui::CRect(kTagsLeft, row.top, kRowsRight - 4, row.bottom),
                       ui::kLeftText);
  }

  // The scroll bar, when there is more than the panel shows.
  const int32_t rows = visibleRows();
  if (static_cast<int32_t>(shown_.size()) > rows) {
    const ui::CCoord track = rows * kRowHeight;
    const ui::CRect trackRect(kScrollLeft, kRowsTop, kScrollRight, kRowsTop + track);
    auto trackPath = context.createGraphicsPath();
    trackPath->addRoundRect(trackRect, 4);
    context.setFillColor(palette::kCyan.withAlpha(18));
    context.drawGraphicsPath(trackPath, ui::CDrawContext::kPathFilled);
    const double size = static_cast<double>(shown_.size());
    // The thumb's top and height are shares of the track: with 100 presets and 20 rows it is a
    // fifth of the track high, and at the last scroll position, 80, it ends exactly at the bottom.
    const ui::CCoord thumbTop = kRowsTop + track * scrollTop_ / size;
    // At least 16 pixels, so the thumb stays visible in a long list. That minimum could push it
    // past the track, hence the limit on its bottom edge below.
    const ui::CCoord thumbHeight = std::max<ui::CCoord>(16, track * rows / size);
    auto thumb = context.createGraphicsPath();
    thumb->addRoundRect(
        ui::CRect(kScrollLeft, thumbTop, kScrollRight, std::min(thumbTop + thumbHeight, trackRect.bottom)),
        4);
    context.setFillColor(palette::kCyan.withAlpha(150));
    context.drawGraphicsPath(thumb, ui::CDrawContext::kPathFilled);
  }

  // The detail line.
  const ui::CCoord detailTop = panel_.bottom - kDetailHeight;
  context.setFrameColor(palette::kLine);
  context.drawLine(ui::CPoint(panel_.left + 12, detailTop), ui::CPoint(panel_.right - 12, detailTop));
  context.setFont(makeFont(11, ui::kNormalFace));
  // A message is set apart from preset details by its colour.
  context.setFontColor(message_.empty() ? palette::kText : palette::kCyan);
  context.drawString(detailText(), ui::CRect(kStarLeft, detailTop, kScrollRight, panel_.bottom),
                     ui::kLeftText);

  if (menuFor_ >= 0) {
    // The height allows 4 pixels above and below the items, matching the offset in menuItemRect().
    const ui::CRect menu(menuAt_.x, menuAt_.y, menuAt_.x + kMenuWidth,
                         menuAt_.y + 8 + kMenuItems * kMenuRowHeight);
    auto menuPath = context.createGraphicsPath();
    menuPath->addRoundRect(menu, 5);
    context.setFillColor(kFieldFill);
    context.drawGraphicsPath(menuPath, ui::CDrawContext::kPathFilled);
    context.setFrameColor(palette::kCyan.withAlpha(160));
    context.drawGraphicsPath(menuPath, ui::CDrawContext::kPathStroked);
    context.setFont(makeFont(12, ui::kNormalFace));
    context.setFontColor(palette::kText);
    for (int32_t item = 0; item < kMenuItems; ++item) {
      const ui::CRect r = menuItemRect(item);
      context.drawString(kMenuTitles[item], ui::CRect(r.left + 8, r.top, r.right, r.bottom), ui::kLeftText);
    }
  }
}

}  // namespace Tindral
