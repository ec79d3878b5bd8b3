#pragma once
// A tab control built from the client's own buttons: a row of tab buttons on
// one of two pages, a page button that switches pages, a page-move button in
// every tab, and a framed panel area in which the current tab's content is
// shown. The tabs' order, pages, current tab and geometry live in
// kesl_tab_model; the classes here own the windows and apply the model.
//
// Lifetime: the tabbed window owns its panels, placeholder, panel area and
// page button; each panel owns its tab button. Every window is destroyed
// exactly once: by its owner, or by its parent window when that goes first.

#include <memory>
#include <string>
#include <vector>

#include <wx/weakref.h>

#include "widgets/tab_model.h"
#include "widgets/wx/embedded_window.h"
#include "widgets/wx/image_button.h"

// Destroys a window unless its parent already took it down with itself.
template <class Window>
void kesl_destroy_once(wxWeakRef<Window>& window) {
  if (Window* alive = window.get()) {
    window.Release();
    alive->Destroy();
  }
}

class kesl_glyph_table;
class kesl_tabbed_window;
class kesl_tabbed_window_tab_button;
class kesl_tabbed_window_single_panel;

// A rectangle and a visibility flag, with no window of its own: subclasses
// place real children of the parent window inside the rectangle.
class kesl_transparent_window {
 public:
  explicit kesl_transparent_window(wxWindow* parent) : parent_(parent) {}
  virtual ~kesl_transparent_window() = default;
  kesl_transparent_window(const kesl_transparent_window&) = delete;
  kesl_transparent_window& operator=(const kesl_transparent_window&) = delete;

  virtual void show(bool visible) = 0;
  virtual void relayout() = 0;

  void set_rect(int x, int y, int width, int height);
  void set_visible(bool visible);

  kesl_rect rect() const { return {x_, y_, width_, height_}; }
  bool visible() const { return visible_; }
  wxWindow* parent() const { return parent_; }

 protected:
  int x_ = 0, y_ = 0, width_ = 10, height_ = 10;
  bool visible_ = true;

 private:
  wxWindow* parent_;
};

// The page button of a tabbed window (no panel), or the page-move button
// inside a tab (its panel pointer is the tab button, no tabbed window).
class kesl_tabbed_window_paging_button : public kesl_button {
 public:
  kesl_tabbed_window_paging_button(wxWindow* parent, kesl_tabbed_window_tab_button* tab,
                                   kesl_tabbed_window* window);
  void rebuild_images() override;
  // Only a left press counts; the pointer changes nothing.
  void handle_mouse(wxMouseEvent& event) override;
  // The toolkit's press, for tests and the tab's own handling.
  void press();

 private:
  kesl_tabbed_window_tab_button* tab_;
  kesl_tabbed_window* window_;
};

class kesl_tabbed_window_tab_button : public kesl_button {
 public:
  kesl_tabbed_window_tab_button(wxWindow* parent, kesl_tabbed_window_single_panel* panel);

  kesl_tabbed_window_single_panel* panel() const { return panel_; }
  kesl_tabbed_window_paging_button* page_move_button() const { return page_move_; }
  // Each does nothing when the flag is unchanged, else stores it and sets
  // the look: current 0, unseen text 1, otherwise 2 (page-move button too).
  void set_current(bool on);
  void set_new_text(bool on);
  bool is_current() const { return current_; }
  bool new_text() const { return new_text_; }

  void set_rect(int x, int y, int width, int height) override;
  void set_size(int width, int height) override;
  void rebuild_images() override;
  void handle_mouse(wxMouseEvent& event) override;
  void press();

 private:
  void apply_look();

  kesl_tabbed_window_single_panel* panel_;
  kesl_tabbed_window_paging_button* page_move_;
  bool new_text_ = false;
  bool current_ = false;
};

// One tab: its tab button and whatever content a subclass shows for it.
class kesl_tabbed_window_single_panel : public kesl_tab_entry {
 public:
  static constexpr std::size_t max_name = 39;

  // Creates the tab button (hidden, state 2, labelled with the name cut to
  // 39 bytes) as a child of the owner's parent window.
  kesl_tabbed_window_single_panel(kesl_tabbed_window* owner, const char* name, int page);
  virtual ~kesl_tabbed_window_single_panel();
  kesl_tabbed_window_single_panel(const kesl_tabbed_window_single_panel&) = delete;
  kesl_tabbed_window_single_panel& operator=(const kesl_tabbed_window_single_panel&) = delete;

  // The content's rectangle in the panel area.
  virtual void place(int x, int y, int width, int height) = 0;
  // Stores the flag; subclasses show or hide their content after calling it.
  virtual void show(bool flag) { shown_ = flag; }

  bool shown() const { return shown_; }
  const std::string& name() const { return name_; }
  kesl_tabbed_window* owner() const { return owner_; }
  // Null once its parent window destroyed it.
  kesl_tabbed_window_tab_button* tab_button() const { return tab_button_; }

 private:
  kesl_tabbed_window* owner_;
  std::string name_;
  wxWeakRef<kesl_tabbed_window_tab_button> tab_button_;
  bool shown_ = false;
};

// The framed area under the tabs; the parent of every panel's content.
class kesl_tabbed_window_panel_parent : public kesl_embedded_window {
 public:
  kesl_tabbed_window_panel_parent(wxWindow* parent, kesl_tabbed_window* window);
  void resized(bool) override {}
  void render(kesl_bitmap& bitmap) override;

 private:
  kesl_tabbed_window* window_;
};

class kesl_tabbed_window : public kesl_transparent_window {
 public:
  explicit kesl_tabbed_window(wxWindow* parent);
  ~kesl_tabbed_window() override;

  // Insert after the reference (none: at the end), then lay out and show.
  void add_tab_after_linkage(kesl_tabbed_window_single_panel* panel,
                             kesl_tabbed_window_single_panel* reference);
  // Insert before the reference (none: at the front); no layout.
  void add_tab_before_linkage(kesl_tabbed_window_single_panel* panel,
                              kesl_tabbed_window_single_panel* reference);
  void insert_tab_before(kesl_tabbed_window_single_panel* panel,
                         kesl_tabbed_window_single_panel* reference);
  void select_tab(kesl_tabbed_window_single_panel* panel);
  void swap_pages();
  // Moves a tab to the other page and shows the result.
  void move_to_other_page(kesl_tabbed_window_single_panel* panel);
  // Takes the panel shown while the page has no tab (destroys the old one).
  void set_placeholder(kesl_tabbed_window_single_panel* panel);
  void relayout() override;
  void show(bool visible) override;
  // Destroys every tab's panel; the placeholder stays.
  virtual void remove_all_tabs();

  // Labels and measure; null is the shared interface font.
  void set_font(const kesl_glyph_table* font);
  const kesl_glyph_table* font_override() const { return font_; }
  const kesl_glyph_table& font() const;

  const kesl_tab_model& model() const { return model_; }
  std::vector<kesl_tabbed_window_single_panel*> tabs() const;
  kesl_tabbed_window_single_panel* current() const { return as_panel(model_.current()); }
  kesl_tabbed_window_single_panel* placeholder() const { return placeholder_; }
  int page() const { return model_.page(); }
  kesl_tabbed_window_panel_parent* panel_area() const { return panel_area_; }
  kesl_tabbed_window_paging_button* page_button() const { return page_button_; }
  // The panel whose tab the panel area opens under, or null.
  kesl_tabbed_window_single_panel* opened_panel() const;

 protected:
  static kesl_tabbed_window_single_panel* as_panel(const kesl_tab_entry* entry) {
    return static_cast<kesl_tabbed_window_single_panel*>(const_cast<kesl_tab_entry*>(entry));
  }
  void repaint_panel_area();

 private:
  kesl_tab_model model_;
  kesl_tabbed_window_single_panel* placeholder_ = nullptr;
  wxWeakRef<kesl_tabbed_window_panel_parent> panel_area_;
  wxWeakRef<kesl_tabbed_window_paging_button> page_button_;
  const kesl_glyph_table* font_ = nullptr;
};
