#pragma once
// The bookkeeping of a tabbed window without its windows: the tabs in display
// order, each on one of two pages, the page shown, the current tab, the tab
// remembered as current on the other page, the placeholder shown when the
// page has no tab, and the arithmetic that places tabs, page button and
// panel area in the window's rectangle.

#include <cstddef>
#include <vector>

#include "widgets/bitmap.h"

// What the model knows of a tab; the window layer's panels derive from it.
struct kesl_tab_entry {
  int page = 0;  // 0 or 1
};

struct kesl_rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  constexpr bool operator==(const kesl_rect&) const = default;
};

// Where everything goes for one rectangle and label font size.
struct kesl_tab_layout {
  int bar_height = 0;  // B
  int tab_width = 0;   // T
  kesl_rect page_button;
  kesl_rect panel_area;
  // The placeholder's tab, in the first tab position.
  kesl_rect placeholder_tab;
  // Per tab of the list, in order; width 0 for a tab on the other page.
  std::vector<kesl_rect> tabs;
  // Every panel's content, in the panel area's coordinates.
  kesl_rect content;
};

// What show(v) does to each part, computed after the current tab is made valid.
struct kesl_tab_visibility {
  struct tab {
    bool content_shown = false;  // the panel's show(flag)
    bool tab_shown = false;
    bool on_page = false;  // lies on the current page (its tab gets a current flag)
    bool current = false;
  };
  std::vector<tab> tabs;  // per tab of the list, in order
  bool placeholder_shown = false;
};

class kesl_tab_model {
 public:
  // The measured width of the longest tab label used for sizing.
  static constexpr const char* measure_text = "01234567890123456789";

  const std::vector<kesl_tab_entry*>& tabs() const { return tabs_; }
  bool contains(const kesl_tab_entry* entry) const;
  int page() const { return page_; }
  kesl_tab_entry* current() const { return current_; }
  kesl_tab_entry* remembered() const { return remembered_; }
  kesl_tab_entry* placeholder() const { return placeholder_; }
  void set_placeholder(kesl_tab_entry* entry) { placeholder_ = entry; }

  // Inserts after the reference, or at the end without one. A reference not
  // in the list appends and returns false. A null entry inserts nothing.
  bool add_after(kesl_tab_entry* entry, const kesl_tab_entry* reference);
  // Inserts before the reference, or at the front without one. A reference
  // not in the list puts the entry at the front and returns false.
  bool add_before(kesl_tab_entry* entry, const kesl_tab_entry* reference);
  // A tab of the list becomes current; anything else is ignored.
  void select(kesl_tab_entry* entry);
  // The current tab stays when it lies on the shown page; otherwise the first
  // tab of the page becomes current; a page without tabs keeps it as it was.
  void make_current_valid();
  // Shows the other page: current and remembered tab change places, then the
  // current tab is made valid.
  void swap_pages();
  // Moves a tab to the other page.
  static void move_to_other_page(kesl_tab_entry* entry) { entry->page ^= 1; }
  // Forgets current and remembered tab and empties the list; returns the
  // tabs that were in it, for their owner to destroy.
  std::vector<kesl_tab_entry*> remove_all();

  // The tab whose tab button the panel area opens under: the current tab
  // when it lies on the shown page, else the placeholder (may be null).
  const kesl_tab_entry* opened_tab() const;
  int count_on_page() const;

  // The places of everything for the window's rectangle; `label` is the
  // measured size of measure_text in the label font.
  kesl_tab_layout layout(const kesl_rect& window, const kesl_size& label) const;
  // Makes the current tab valid, then says what is shown for visible v.
  kesl_tab_visibility visibility(bool visible);

 private:
  std::vector<kesl_tab_entry*> tabs_;
  kesl_tab_entry* current_ = nullptr;
  kesl_tab_entry* remembered_ = nullptr;
  kesl_tab_entry* placeholder_ = nullptr;
  int page_ = 0;
};
