// The preset browser the preset name opens: a search field that takes the keyboard while
// the browser is open, a row of filters (All, the factory categories, "My presets",
// "Favourites"), the matching presets as rows (a star, name, category, author, tags) that
// scroll when there are more than the panel holds, and a detail line for the entry under
// the pointer. Up and Down move the highlight, Return loads it, Escape clears the search and
// then closes; a star toggles a favourite; a right click on a user preset offers Rename and
// Delete (to the desktop's trash). The presets themselves are the editor host's; favourites
// are kept in their own file (presets/favourites.h). User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_host.h"
#include "presets/favourites.h"
#include "presets/preset_search.h"
#include "ui/events.h"
#include "ui/view_container.h"

namespace Tindral {

class SearchField;
namespace ui {
class CTextEdit;
}  // namespace ui

class PresetBrowser : public ui::CViewContainer {
 public:
  // Loads entry index and closes the browser (the preset bar's selectPreset).
  using PickHandler = std::function<void(int32_t index)>;

  static constexpr ui::CCoord kRowHeight = 22;

  // Covers size (the whole frame), hidden until opened. host must outlive the browser.
  PresetBrowser(const ui::CRect& size, EditorHost& host, PickHandler pick);

  // Reads the folder and the favourites again, clears the search, highlights the current
  // preset and takes the keyboard for the search field.
  void open();
  // Hides the browser and gives the keyboard back.
  void close();
  bool isOpen() const { return isShown(); }
  // The host's list changed (another view saved, a rescan): the rows follow it.
  void presetsChanged();

  // The keys the browser uses while open (from the editor's keyboard hook, before the
  // search field): Escape, Up, Down, Page Up, Page Down, Return and Enter. Sets consumed
  // when it used the key.
  void onKey(ui::KeyboardEvent& event);

  // The search text, as typed into the field.
  void setQuery(const std::string& query);
  const std::string& getQuery() const { return query_; }
  // Filter i of filters().
  void setFilter(size_t index);
  size_t getFilter() const { return filter_; }
  const std::vector<PresetFilter>& filters() const { return filters_; }

  // The entries shown, in order (indices into the host's list), the highlighted position
  // in it (-1 with none), and the first row scrolled into view.
  const std::vector<int32_t>& getShown() const { return shown_; }
  int32_t getHighlight() const { return highlight_; }
  int32_t getScrollTop() const { return scrollTop_; }
  int32_t visibleRows() const;
  bool isFavourite(int32_t index) const;
  // The detail line's text now.
  std::string detailText() const;
  // Where things are, in frame coordinates, for the tests and the pictures: shown row
  // position's rectangle (empty when scrolled away), its star, filter i's button, the
  // context menu's items.
  ui::CRect rowRect(int32_t position) const;
  ui::CRect starRect(int32_t position) const;
  ui::CRect filterRect(size_t index) const;
  ui::CRect menuItemRect(int32_t item) const;
  ui::CRect panelRect() const { return panel_; }
  SearchField* getSearchField() const { return search_; }
  ui::CTextEdit* getRenameField() const { return renameField_; }
  bool isMenuOpen() const { return menuFor_ >= 0; }

  // Stars or unstars entry index; the row leaves the favourites filter at once.
  void toggleFavourite(int32_t index);
  // Begins renaming entry index in place (user presets only); Return confirms.
  void beginRename(int32_t index);
  // Moves entry index's file to the trash (user presets only).
  void deleteEntry(int32_t index);

  ui::CView* newCopy() const override { return nullptr; }

 private:
  class Canvas;
  friend class Canvas;
  static constexpr int32_t kMenuRename = 0, kMenuDelete = 1, kMenuItems = 2;  // the context menu

  void refilter(bool keepHighlight);
  void highlight(int32_t position);
  void scrollTo(int32_t top);
  void finishRename(bool confirm);
  void showMessage(const std::string& message);
  void repaint();
  // What the canvas hands over.
  void mouseDown(ui::CPoint where, bool right);
  void mouseMove(ui::CPoint where);
  void wheel(double deltaY);
  void draw(ui::CDrawContext& context);
  int32_t positionAt(ui::CPoint where) const;

  EditorHost& host_;
  PickHandler pick_;
  Favourites favourites_;
  PresetSearch searchIndex_;
  std::vector<PresetFilter> filters_;
  Canvas* canvas_ = nullptr;
  SearchField* search_ = nullptr;
  ui::CTextEdit* renameField_ = nullptr;
  ui::CRect panel_;
  std::string query_;
  size_t filter_ = 0;
  std::vector<int32_t> shown_;
  int32_t highlight_ = -1;
  int32_t hovered_ = -1;
  int32_t scrollTop_ = 0;
  int32_t menuFor_ = -1;   // entry index the context menu is open for
  ui::CPoint menuAt_;      // its top-left corner
  int32_t renaming_ = -1;  // entry index being renamed
  std::string message_;    // shown in the detail line until the pointer moves on
};

}  // namespace Tindral
