// The preset browser in the open editor: search, filters, favourites, keys, scrolling a
// thousand presets, rename and delete from the context menu, and its pictures.
#include <gtest/gtest.h>

#include "editor/controls/menu_button.h"
#include "editor/search_field.h"
#include "presets/favourites.h"
#include "tests/editor/zel_editor_fixture.h"

namespace Tindral::test {
namespace {

// The tests act as a user does, by clicks, keys and typed text sent to the offscreen window, and
// read the outcome back from the browser, the controller and the preset files. Presets a test
// needs are written before openBrowser, so that the opening finds them. Two kinds of number are in
// play: rects are asked for by row of the shown list, while getShown gives indexes into the
// controller's presetEntries. Filter and search change the rows, so a row number holds only until
// the next such change.
class PresetBrowserTest : public EditorTest {
 protected:
  PresetBrowser& browser() { return *editor_->getPresetBar().getBrowser(); }
  PresetBar& bar() { return editor_->getPresetBar(); }
  // A failed ASSERT here leaves only this helper; the calling test still runs on.
  void openBrowser() {
    click(*editor_->getPresetBar().getNameButton());
    ASSERT_TRUE(browser().isOpen());
  }
  bool key(ui::VirtualKey virt) { return window_->keyDown(0, virt); }
  void clickAt(ui::CPoint where, ui::MouseButtons button = ui::MouseButton::Left) {
    window_->mouseDown(where, button);
    window_->mouseUp(where, button);
  }
  // The names shown, in order.
  std::vector<std::string> shownNames() {
    std::vector<std::string> names;
    // getShown holds entry indexes, not rows, so each name is looked up in the controller's list
    // at the moment of the call.
    for (const int32_t i : browser().getShown()) names.push_back(controller_->presetEntries()[i].name);
    return names;
  }
  size_t filterNamed(const std::string& label) {
    for (size_t i = 0; i < browser().filters().size(); ++i)
      if (browser().filters()[i].label == label) return i;
    // This fails the test but does not stop it; the 0 just gives the caller an index to go on
    // with.
    ADD_FAILURE() << label;
    return 0;
  }
  void userPreset(const std::string& name, const std::string& details = "") {
    // The details must end in a newline, or the value line would join their last line.
    // userPreset("Mine") writes Mine.tdp with the header, "name=Mine" and "5=0.5".
    writeFile(presetDir() / (name + ".tdp"), "Tindral preset 2\nname=" + name + "\n" + details + "5=0.5\n");
  }
  void picture(const std::string& name) {
    // Rendering comes first so that the picture shows the state the test has just reached.
    window_->renderAll();
    EXPECT_TRUE(window_->writePng(picturePath(name)));
  }
};

TEST_F(PresetBrowserTest, SearchFindsNamesTagsAndAuthorsIgnoringCaseAndEscapeClearsThenCloses) {
  userPreset("Quartz Keys", "author=Zoë Ång\ntags=bright, chime\n");
  userPreset("Night Drive", "author=Kim\ntags=dark\n");
  openBrowser();
  EXPECT_EQ(browser().getShown().size(), controller_->presetEntries().size());
  EXPECT_TRUE(browser().getSearchField()->isTextEditing());  // it takes the keyboard
  picture("browser_all.png");

  struct Case {
    const char* typed;
    std::vector<std::string> names;
  };
  // The words of a query may match different fields, but one preset must match them all: "kim
  // dark" finds an author and a tag, "kim chime" finds nothing because those belong to two
  // presets. "my presets" stands in no name, author or tag line; it is the group user presets
  // belong to. The last case also fixes the order: Night Drive comes first though it was written
  // second.
  const Case cases[] = {
      {"quartz", {"Quartz Keys"}},
      {"CHIME", {"Quartz Keys"}},
      {"zoË ÅNG", {"Quartz Keys"}},
      {"kim dark", {"Night Drive"}},
      {"kim chime", {}},
      {"my presets", {"Night Drive", "Quartz Keys"}},
  };
  for (const Case& c : cases) {
    // Emptied first, so that what is typed does not add to the query of the case before.
    browser().setQuery("");
    EXPECT_TRUE(window_->typeText(c.typed)) << c.typed;  // typed into the field, as a user does
    EXPECT_EQ(browser().getQuery(), c.typed);
    EXPECT_EQ(shownNames(), c.names) << c.typed;
  }
  browser().setQuery("");
  window_->typeText("bass");  // a factory category, found as the tag it is
  // Checked before the loop, which would pass without testing anything on an empty list.
  EXPECT_FALSE(browser().getShown().empty());
  for (const int32_t i : browser().getShown()) EXPECT_EQ(controller_->presetEntries()[i].category, "Bass");
  picture("browser_search.png");

  // Escape has two stages: with a query present it empties the query and leaves the list open, and
  // with none it closes the list. Both presses must report the key as handled.
  EXPECT_TRUE(key(ui::VirtualKey::Escape));
  EXPECT_EQ(browser().getQuery(), "");
  EXPECT_TRUE(browser().isOpen());
  EXPECT_TRUE(key(ui::VirtualKey::Escape));
  EXPECT_FALSE(browser().isOpen());
  EXPECT_FALSE(window_->hasKeyboardFocus());  // given back to the host
}

TEST_F(PresetBrowserTest, FiltersAndFavouritesKeptForEveryInstance) {
  userPreset("Mine");
  openBrowser();
  browser().setFilter(filterNamed("My presets"));
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Mine"});
  browser().setFilter(filterNamed("Pad"));
  for (const int32_t i : browser().getShown()) EXPECT_EQ(controller_->presetEntries()[i].category, "Pad");
  clickAt(browser().filterRect(filterNamed("All")).getCenter());
  EXPECT_EQ(browser().getShown().size(), controller_->presetEntries().size());

  // Stars by clicking: the list stays open and nothing loads.
  handler_->edits.clear();
  // Under "All" nothing is filtered out, so row 2 is also entry 2. Two lines on, row 0 of "My
  // presets" is Mine, whose entry index is another number.
  clickAt(browser().starRect(2).getCenter());
  browser().setFilter(filterNamed("My presets"));
  clickAt(browser().starRect(0).getCenter());
  EXPECT_TRUE(browser().isOpen());
  // The log was emptied before the stars were clicked, so any edit here would come from a click
  // that also loaded the row.
  EXPECT_TRUE(handler_->edits.empty());
  browser().setFilter(filterNamed("Favourites"));
  EXPECT_EQ(shownNames(), (std::vector<std::string>{controller_->presetEntries()[2].name, "Mine"}));
  picture("browser_favourites.png");

  // Another instance (the file is shared) sees them; unstarring there shows here at the
  // next opening.
  Favourites other;
  EXPECT_TRUE(other.contains(controller_->presetEntries()[2]));
  std::string error;
  // The entry is already a favourite, so this toggle removes it from the shared file.
  ASSERT_TRUE(other.toggle(controller_->presetEntries()[2], error));
  // One Escape is enough to close, as the query is empty. The Favourites filter is not set again
  // after reopening: the expected list relies on the browser keeping it.
  key(ui::VirtualKey::Escape);
  openBrowser();
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Mine"});
  // Renaming keeps the star.
  std::string message;
  ASSERT_TRUE(controller_->renamePreset(controller_->presets().findUser("Mine"), "Ours", message));
  key(ui::VirtualKey::Escape);
  openBrowser();
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Ours"});
}

TEST_F(PresetBrowserTest, KeysMoveTheHighlightAndReturnLoadsIt) {
  bar().selectPreset(3);
  openBrowser();
  EXPECT_EQ(browser().getHighlight(), 3);  // the loaded preset
  EXPECT_TRUE(key(ui::VirtualKey::Down));
  EXPECT_TRUE(key(ui::VirtualKey::Down));
  EXPECT_TRUE(key(ui::VirtualKey::Up));
  // Starting from 3, down, down and up give 4.
  EXPECT_EQ(browser().getHighlight(), 4);
  EXPECT_TRUE(key(ui::VirtualKey::Return));
  EXPECT_FALSE(browser().isOpen());
  EXPECT_EQ(controller_->currentPreset(), 4);
  // Return on an empty result does nothing; the list stays.
  openBrowser();
  // No click into the field is needed, since opening the list gives it the keyboard.
  window_->typeText("no such sound");
  EXPECT_EQ(browser().getHighlight(), -1);
  EXPECT_EQ(browser().detailText(), "No preset matches");
  EXPECT_TRUE(key(ui::VirtualKey::Return));
  EXPECT_TRUE(browser().isOpen());
  EXPECT_EQ(controller_->currentPreset(), 4);
}

TEST_F(PresetBrowserTest, AThousandPresetsStayInsideTheWindowAndScroll) {
  // Numbers from 1000 to 1999 all have four digits, so sorting as text agrees with sorting by
  // number and "User 1999" ends the list.
  for (int i = 0; i < 1000; ++i) userPreset("User " + std::to_string(1000 + i), "tags=bulk\n");
  openBrowser();
  const auto count = static_cast<int32_t>(browser().getShown().size());
  // The 1000 written here plus the 27 that are there without them. A change to the number of
  // factory presets changes this figure.
  ASSERT_EQ(count, 1027);
  const ui::CRect panel = browser().panelRect();
  EXPECT_GE(panel.left, 0);
  EXPECT_LE(panel.right, ZelEditor::kWidth);
  EXPECT_LE(panel.bottom, ZelEditor::kPluginHeight);
  EXPECT_LE(browser().rowRect(browser().visibleRows() - 1).bottom, panel.bottom);
  EXPECT_TRUE(browser().rowRect(browser().visibleRows()).isEmpty());  // below the panel: not shown

  // The wheel scrolls; the keys keep the highlight in view, to the very end.
  window_->wheel(browser().rowRect(0).getCenter(), -2);
  // Two notches down make six rows, three for each notch.
  EXPECT_EQ(browser().getScrollTop(), 6);
  // The highlight has to stop at the last row and not wrap round. Reaching row 1026 from the top
  // in 60 presses takes pages of 18 rows or more, as 60 times 17 is only 1020.
  for (int i = 0; i < 60; ++i) key(ui::VirtualKey::PageDown);
  EXPECT_EQ(browser().getHighlight(), count - 1);
  // The furthest scroll leaves the last row at the bottom of the panel: with 20 visible rows it
  // would be 1007.
  EXPECT_EQ(browser().getScrollTop(), count - browser().visibleRows());
  EXPECT_FALSE(browser().rowRect(count - 1).isEmpty());
  picture("browser_1000.png");
  // rowRect counts from the start of the list, not from the first row on screen, so the last row
  // has a rect only now that it is scrolled into view.
  clickAt(browser().rowRect(count - 1).getCenter());
  EXPECT_EQ(controller_->currentPresetName(), "User 1999");
}

TEST_F(PresetBrowserTest, ContextMenuRenamesAndDeletesUserPresetsOnly) {
  userPreset("Alpha");
  userPreset("Beta");
  openBrowser();
  browser().setFilter(filterNamed("My presets"));
  // A factory row offers nothing.
  browser().setFilter(filterNamed("All"));
  // Row 0 of the full list is a factory preset; the same row under "My presets" is Alpha.
  clickAt(browser().rowRect(0).getCenter(), ui::MouseButton::Right);
  EXPECT_FALSE(browser().isMenuOpen());
  browser().setFilter(filterNamed("My presets"));

  clickAt(browser().rowRect(0).getCenter(), ui::MouseButton::Right);
  ASSERT_TRUE(browser().isMenuOpen());
  clickAt(browser().menuItemRect(0).getCenter());  // Rename
  ASSERT_TRUE(browser().getRenameField()->isVisible());
  EXPECT_TRUE(browser().getRenameField()->isTextEditing());
  window_->typeText("Gamma");  // replaces the selected old name
  // Return ends the renaming only. It does not load the row and close the list, as it does from
  // the search field.
  EXPECT_TRUE(key(ui::VirtualKey::Return));
  EXPECT_TRUE(browser().isOpen());
  // The list is sorted again after the rename: Alpha stood before Beta, Gamma stands after it.
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"Beta", "Gamma"}));
  EXPECT_TRUE(fs::exists(presetDir() / "Gamma.tdp"));
  EXPECT_EQ(browser().detailText(), "Renamed \"Alpha\" to \"Gamma\"");

  // Escape while renaming keeps the name.
  browser().beginRename(browser().getShown()[0]);
  // The rename was begun with an entry index taken from getShown, here Beta's, and not with a row
  // number.
  window_->typeText("Other");
  EXPECT_TRUE(key(ui::VirtualKey::Escape));
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"Beta", "Gamma"}));

  clickAt(browser().rowRect(0).getCenter(), ui::MouseButton::Right);
  clickAt(browser().menuItemRect(1).getCenter());  // Delete
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Gamma"});
  EXPECT_FALSE(fs::exists(presetDir() / "Beta.tdp"));
  // The freedesktop.org trash keeps the file under files/ and a record of the same name plus
  // .trashinfo under info/; both must be there for a file manager to restore it.
  EXPECT_TRUE(fs::exists(home_ / ".local/share/Trash/files/Beta.tdp"));
  EXPECT_TRUE(fs::exists(home_ / ".local/share/Trash/info/Beta.tdp.trashinfo"));
  EXPECT_EQ(browser().detailText(), "Moved \"Beta\" to the trash");
}

TEST_F(PresetBrowserTest, DetailLineDescribesTheEntryUnderThePointer) {
  userPreset("Told", "author=Ann\ncomment=for the bridge\ntags=soft\n");
  openBrowser();
  browser().setFilter(filterNamed("My presets"));
  // Moving without a click is enough to change the detail line, and it loads nothing.
  window_->mouseMove(browser().rowRect(0).getCenter());
  // The order is fixed as name, group, author, tags, comment, whatever the order in the file,
  // where the comment comes before the tags. The escaped bytes are a middle dot in UTF-8.
  EXPECT_EQ(browser().detailText(),
            "Told  \xC2\xB7  My presets  \xC2\xB7  by Ann  \xC2\xB7  soft  \xC2\xB7  for the bridge");
}

}  // namespace
}  // namespace Tindral::test
