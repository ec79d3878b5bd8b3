/*
 * Keeps the tab list, two pages and the current, remembered and placeholder pointers, and derives
 * layout and visibility from them. The model owns no entry: it stores raw pointers and hands them
 * back from remove_all. The add functions and select leave current_ as they find it on page terms.
 * swap_pages and visibility run make_current_valid before current_ is relied on.
 */
#include "widgets/tab_model.h"

#include <algorithm>

bool kesl_tab_model::contains(const kesl_tab_entry* entry) const {
  return entry && std::find(tabs_.begin(), tabs_.end(), entry) != tabs_.end();
}

bool kesl_tab_model::add_after(kesl_tab_entry* entry, const kesl_tab_entry* reference) {
  // A null entry inserts nothing yet still reports success.
  if (!entry) return true;
  if (!reference) {
    tabs_.push_back(entry);
    return true;
  }
  const auto at = std::find(tabs_.begin(), tabs_.end(), reference);
  if (at == tabs_.end()) {
    tabs_.push_back(entry);
    return false;
  }
  tabs_.insert(at + 1, entry);
  return true;
}

bool kesl_tab_model::add_before(kesl_tab_entry* entry, const kesl_tab_entry* reference) {
  if (!entry) return true;
  if (!reference) {
    tabs_.insert(tabs_.begin(), entry);
    return true;
  }
  const auto at = std::find(tabs_.begin(), tabs_.end(), reference);
  if (at == tabs_.end()) {
    tabs_.insert(tabs_.begin(), entry);
    return false;
  }
  tabs_.insert(at, entry);
  return true;
}

void kesl_tab_model::select(kesl_tab_entry* entry) {
  if (contains(entry)) current_ = entry;
}

void kesl_tab_model::make_current_valid() {
  // If no tab lies on page_, current_ keeps its old value, even one on the other page.
  if (current_ && current_->page == page_) return;
  for (kesl_tab_entry* entry : tabs_) {
    if (entry->page == page_) {
      current_ = entry;
      return;
    }
  }
}

void kesl_tab_model::swap_pages() {
  // XOR flips page_ between 0 and 1; the swap makes the old current tab the remembered one, which
  // comes back when the pages swap again.
  page_ ^= 1;
  std::swap(current_, remembered_);
  make_current_valid();
}

std::vector<kesl_tab_entry*> kesl_tab_model::remove_all() {
  current_ = nullptr;
  remembered_ = nullptr;
  std::vector<kesl_tab_entry*> removed;
  removed.swap(tabs_);
  return removed;
}

const kesl_tab_entry* kesl_tab_model::opened_tab() const {
  // Also requires current_ to still be in the list; otherwise the placeholder, possibly null, is
  // returned.
  if (current_ && current_->page == page_ && contains(current_)) return current_;
  return placeholder_;
}

int kesl_tab_model::count_on_page() const {
  return static_cast<int>(std::count_if(tabs_.begin(), tabs_.end(),
                                        [this](const kesl_tab_entry* e) { return e->page == page_; }));
}

kesl_tab_layout kesl_tab_model::layout(const kesl_rect& window, const kesl_size& label) const {
  kesl_tab_layout out;
  const int X = window.x, Y = window.y, W = window.width, H = window.height;
  // Example: window width 400, label height 16 and label width 150 give B = 20 and a = 377; with 3
  // tabs T = min(125 - 2, 150) = 123, and the page button sits at X + 380, 16 x 16.
  const int B = label.height + 4;
  const int a = std::max(W - B - 3, 1);
  // At least 1, so an empty page still divides safely and the placeholder tab is sized like a lone
  // tab.
  const int n = std::max(count_on_page(), 1);
  const int T = std::min(a / n - 2, label.width);
  out.bar_height = B;
  out.tab_width = T;
  out.page_button = {X + a + 3, Y + 2, B - 4, B - 4};
  out.panel_area = {X, Y + B, W, H - B};
  out.placeholder_tab = {X + 1, Y, T, B};
  // The panel area is placed through set_rect, which raises sides below 1.
  const int area_width = std::max(out.panel_area.width, 1);
  const int area_height = std::max(out.panel_area.height, 1);
  // Content is inset 2 pixels left and right and 1 pixel top and bottom.
  out.content = {2, 1, area_width - 4, area_height - 2};
  int x = X + 1;
  out.tabs.reserve(tabs_.size());
  for (const kesl_tab_entry* entry : tabs_) {
    if (entry->page == page_) {
      out.tabs.push_back({x, Y, T, B});
      // Tabs on the page are packed left with 2-pixel gaps; the others get an empty rect, so
      // indices match tabs().
      x += T + 2;
    } else {
      out.tabs.push_back({});
    }
  }
  return out;
}

kesl_tab_visibility kesl_tab_model::visibility(bool visible) {
  make_current_valid();
  kesl_tab_visibility out;
  out.tabs.reserve(tabs_.size());
  int counted = 0;
  for (const kesl_tab_entry* entry : tabs_) {
    kesl_tab_visibility::tab t;
    if (entry->page == page_) {
      t.on_page = true;
      t.current = entry == current_;
      t.content_shown = visible && t.current;
      t.tab_shown = visible;
      ++counted;
    }
    out.tabs.push_back(t);
  }
  // The placeholder shows only while visible, on an empty page, and when one is set.
  out.placeholder_shown = visible && counted == 0 && placeholder_;
  return out;
}
