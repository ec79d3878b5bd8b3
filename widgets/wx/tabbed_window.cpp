/*
 * Implements the tab control's windows on top of kesl_tab_model. The model decides order, pages,
 * the current tab and every rectangle. relayout() and show() walk model_.tabs() and pair entry i
 * with layout.tabs[i] and with plan.tabs[i]. The tab buttons, page button and panel area are
 * children of the parent window and are held through weak references, so each one is destroyed
 * once, by whichever of owner or parent goes first. Calls that change the model end in relayout()
 * and/or show(visible_) so the windows follow it.
 */
#include "widgets/wx/tabbed_window.h"

#include <wx/event.h>

#include <cstring>

#include "core/log.h"
#include "widgets/themes.h"
#include "widgets/wx/font.h"

namespace {

// The current tab looks normal. A background tab looks pressed when it has unseen text and
// disabled otherwise.
int tab_state(bool current, bool new_text) {
  if (current) return KESL_BUTTON_NORMAL;
  return new_text ? KESL_BUTTON_PRESSED : KESL_BUTTON_DISABLED;
}

}  // namespace

// ---------------------------------------------------------- transparent window

void kesl_transparent_window::set_rect(int x, int y, int width, int height) {
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  // Subclasses place their children from the new rectangle.
  relayout();
}

void kesl_transparent_window::set_visible(bool visible) {
  visible_ = visible;
  // The flag is kept so that later show(visible_) calls apply it again.
  show(visible);
}

// ------------------------------------------------------------------- buttons

kesl_tabbed_window_paging_button::kesl_tabbed_window_paging_button(wxWindow* parent,
                                                                   kesl_tabbed_window_tab_button* tab,
                                                                   kesl_tabbed_window* window)
    : kesl_button(parent), tab_(tab), window_(window) {
  rebuild_images();
}

void kesl_tabbed_window_paging_button::rebuild_images() {
  const wxSize client = GetClientSize();
  kesl_button_picture_set pictures;
  kesl_paint_paging_pictures(pictures, client.GetWidth(), client.GetHeight(), kesl_current_button_theme());
  take_pictures(std::move(pictures));
}

void kesl_tabbed_window_paging_button::handle_mouse(wxMouseEvent& event) {
  if (event.LeftDown()) press();
}

void kesl_tabbed_window_paging_button::press() {
  // The tabbed window's page button swaps pages. A tab's page-move button moves its panel to the
  // other page, and it does nothing when it has no tab or panel.
  if (window_) {
    window_->swap_pages();
  } else if (tab_ && tab_->panel()) {
    kesl_tabbed_window_single_panel* panel = tab_->panel();
    panel->owner()->move_to_other_page(panel);
  }
}

kesl_tabbed_window_tab_button::kesl_tabbed_window_tab_button(wxWindow* parent,
                                                             kesl_tabbed_window_single_panel* panel)
    : kesl_button(parent), panel_(panel) {
  Hide();
  // The page-move button is a child of the tab button, so set_rect places it in the tab's own
  // coordinates.
  page_move_ = new kesl_tabbed_window_paging_button(this, this, nullptr);
  // Both buttons start disabled, and the tab stays hidden until show() applies the model's plan.
  page_move_->set_state(KESL_BUTTON_DISABLED);
  set_state(KESL_BUTTON_DISABLED);
  rebuild_images();
}

void kesl_tabbed_window_tab_button::apply_look() {
  const int state = tab_state(current_, new_text_);
  set_state(state);
  page_move_->set_state(state);
}

void kesl_tabbed_window_tab_button::set_current(bool on) {
  if (on == current_) return;
  current_ = on;
  apply_look();
}

void kesl_tabbed_window_tab_button::set_new_text(bool on) {
  if (on == new_text_) return;
  new_text_ = on;
  apply_look();
}

void kesl_tabbed_window_tab_button::set_rect(int x, int y, int width, int height) {
  kesl_button::set_rect(x, y, width, height);
  const wxSize size = GetSize();
  const int w = size.GetWidth(), h = size.GetHeight();
  // This makes a square at the tab's right end. For a 60x20 tab it sits at x 41, y 3 and measures
  // 15x15.
  page_move_->set_rect(w - h + 1, 3, h - 5, h - 5);
}

void kesl_tabbed_window_tab_button::set_size(int width, int height) {
  // Only the size changes; the current position is kept.
  const wxPoint at = GetPosition();
  set_rect(at.x, at.y, width, height);
}

void kesl_tabbed_window_tab_button::rebuild_images() {
  const wxSize client = GetClientSize();
  kesl_button_picture_set pictures;
  kesl_paint_tab_pictures(pictures, client.GetWidth(), client.GetHeight(), kesl_current_button_theme(), font(),
                          label().c_str());
  take_pictures(std::move(pictures));
}

void kesl_tabbed_window_tab_button::handle_mouse(wxMouseEvent& event) {
  if (event.LeftDown()) press();
}

void kesl_tabbed_window_tab_button::press() {
  // A tab button without a panel ignores clicks.
  if (!panel_) return;
  panel_->owner()->select_tab(panel_);
  // Opening a tab marks its text as seen, and the look is updated for the new flags.
  if (new_text_) {
    new_text_ = false;
    apply_look();
  }
}

// -------------------------------------------------------------------- panels

kesl_tabbed_window_single_panel::kesl_tabbed_window_single_panel(kesl_tabbed_window* owner, const char* name,
                                                                 int page)
    : owner_(owner), name_(name ? name : "", name ? strnlen(name, max_name) : 0) {
  this->page = page;
  // The button is a child of the owner's parent window, not of the panel area, and it takes the
  // owner's font override.
  auto* button = new kesl_tabbed_window_tab_button(owner->parent(), this);
  button->set_font(owner->font_override());
  button->set_label(name_.c_str());
  tab_button_ = button;
}

// The tab button is destroyed unless its parent window already destroyed it.
kesl_tabbed_window_single_panel::~kesl_tabbed_window_single_panel() { kesl_destroy_once(tab_button_); }

kesl_tabbed_window_panel_parent::kesl_tabbed_window_panel_parent(wxWindow* parent, kesl_tabbed_window* window)
    : kesl_embedded_window(parent, wxID_ANY, "tabbed window border", wxDefaultPosition, wxSize(20, 20),
                           wxBORDER_NONE),
      window_(window) {}

void kesl_tabbed_window_panel_parent::render(kesl_bitmap& bitmap) {
  int opening_x = 0, opening_width = 0;
  const kesl_tabbed_window_single_panel* opened = window_ ? window_->opened_panel() : nullptr;
  if (opened && opened->tab_button()) {
    const wxRect tab = opened->tab_button()->GetRect();
    // The opening is measured from the panel area's own x, so the frame leaves a gap under the
    // opened tab. For example, a tab at x 40 over an area at x 10 gives an opening at 10. With no
    // opened tab the opening is 0 wide.
    opening_x = tab.x - GetPosition().x;
    opening_width = tab.width;
  }
  kesl_paint_tab_panel_area(bitmap, window_ != nullptr, opening_x, opening_width);
}

// ------------------------------------------------------------- tabbed window

kesl_tabbed_window::kesl_tabbed_window(wxWindow* parent) : kesl_transparent_window(parent) {
  // The tabbed window stays hidden until set_visible.
  visible_ = false;
  panel_area_ = new kesl_tabbed_window_panel_parent(parent, this);
  panel_area_->Hide();
  // The page button and the panel area start hidden until show() runs.
  page_button_ = new kesl_tabbed_window_paging_button(parent, nullptr, this);
  page_button_->Hide();
}

kesl_tabbed_window::~kesl_tabbed_window() {
  // Each panel's destructor destroys its tab button. The placeholder goes next, then the page
  // button and the panel area, each only if still alive.
  for (kesl_tab_entry* entry : model_.remove_all()) delete as_panel(entry);
  delete placeholder_;
  kesl_destroy_once(page_button_);
  kesl_destroy_once(panel_area_);
}

void kesl_tabbed_window::add_tab_after_linkage(kesl_tabbed_window_single_panel* panel,
                                               kesl_tabbed_window_single_panel* reference) {
  // A missing reference is only logged, and layout and show still run.
  if (!model_.add_after(panel, reference))
    kesl_log_at(1, "Error in kesl_tabbed_window::add_tab_after_linkage(), ref not found in tab list.\n");
  relayout();
  show(visible_);
}

void kesl_tabbed_window::add_tab_before_linkage(kesl_tabbed_window_single_panel* panel,
                                                kesl_tabbed_window_single_panel* reference) {
  // This neither lays out nor shows; callers such as insert_tab_before do that afterwards.
  if (!model_.add_before(panel, reference))
    kesl_log_at(1, "Error in kesl_tabbed_window::add_tab_before_linkage(), ref not found in tab list.\n");
}

void kesl_tabbed_window::insert_tab_before(kesl_tabbed_window_single_panel* panel,
                                           kesl_tabbed_window_single_panel* reference) {
  add_tab_before_linkage(panel, reference);
  relayout();
  show(visible_);
}

void kesl_tabbed_window::select_tab(kesl_tabbed_window_single_panel* panel) {
  // Selecting changes no geometry, so only the frame opening is repainted and visibility applied
  // again.
  model_.select(panel);
  repaint_panel_area();
  show(visible_);
}

void kesl_tabbed_window::swap_pages() {
  model_.swap_pages();
  // The page number is used directly as the button state.
  if (page_button_) page_button_->set_state(model_.page());
  relayout();
  show(visible_);
}

void kesl_tabbed_window::move_to_other_page(kesl_tabbed_window_single_panel* panel) {
  kesl_tab_model::move_to_other_page(panel);
  relayout();
  show(visible_);
}

void kesl_tabbed_window::set_placeholder(kesl_tabbed_window_single_panel* panel) {
  // Passing the current placeholder again returns here, so it is not deleted.
  if (panel == placeholder_) return;
  // The old placeholder is deleted first, and a null panel leaves none.
  delete placeholder_;
  placeholder_ = panel;
  model_.set_placeholder(panel);
  if (!panel) return;
  if (kesl_tabbed_window_tab_button* tab = panel->tab_button()) {
    // The placeholder's tab always looks current and never shows a page-move button.
    tab->set_current(true);
    tab->Show(visible_);
    tab->page_move_button()->Hide();
  }
  panel->show(visible_);
}

std::vector<kesl_tabbed_window_single_panel*> kesl_tabbed_window::tabs() const {
  std::vector<kesl_tabbed_window_single_panel*> out;
  for (kesl_tab_entry* entry : model_.tabs()) out.push_back(as_panel(entry));
  return out;
}

kesl_tabbed_window_single_panel* kesl_tabbed_window::opened_panel() const {
  return as_panel(model_.opened_tab());
}

void kesl_tabbed_window::set_font(const kesl_glyph_table* font) {
  font_ = font;
  // The new font reaches every tab button, the placeholder's included, and relayout() then refits
  // the tab widths. Tabs created later take font_override() in their constructor.
  for (kesl_tabbed_window_single_panel* panel : tabs())
    if (panel->tab_button()) panel->tab_button()->set_font(font);
  if (placeholder_ && placeholder_->tab_button()) placeholder_->tab_button()->set_font(font);
  relayout();
}

const kesl_glyph_table& kesl_tabbed_window::font() const { return font_ ? *font_ : kesl_interface_font(); }

void kesl_tabbed_window::repaint_panel_area() {
  if (panel_area_) panel_area_->refresh();
}

void kesl_tabbed_window::relayout() {
  // The weak references become null once the parent window has destroyed these children.
  if (!panel_area_ || !page_button_) return;  // gone with the parent window
  const kesl_tab_layout layout =
      model_.layout(rect(), kesl_bitmap::MeasureText(font(), kesl_tab_model::measure_text));
  const kesl_rect& p = layout.page_button;
  page_button_->set_rect(p.x, p.y, p.width, p.height);
  const kesl_rect& area = layout.panel_area;
  panel_area_->set_rect(area.x, area.y, area.width, area.height);
  const kesl_rect& content = layout.content;
  if (placeholder_) {
    const kesl_rect& t = layout.placeholder_tab;
    if (placeholder_->tab_button()) placeholder_->tab_button()->set_rect(t.x, t.y, t.width, t.height);
    placeholder_->place(content.x, content.y, content.width, content.height);
  }
  const std::vector<kesl_tab_entry*>& entries = model_.tabs();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    kesl_tabbed_window_single_panel* panel = as_panel(entries[i]);
    const kesl_rect& t = layout.tabs[i];
    // Only tabs on the current page get new button rectangles; show() hides the others. Every
    // panel's content gets the content rectangle.
    if (panel->page == model_.page() && panel->tab_button())
      panel->tab_button()->set_rect(t.x, t.y, t.width, t.height);
    panel->place(content.x, content.y, content.width, content.height);
  }
  repaint_panel_area();
}

void kesl_tabbed_window::show(bool visible) {
  if (!panel_area_ || !page_button_) return;  // gone with the parent window
  // The model decides per tab whether its content, tab and current look are shown.
  const kesl_tab_visibility plan = model_.visibility(visible);
  panel_area_->Show(visible);
  const std::vector<kesl_tab_entry*>& entries = model_.tabs();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    kesl_tabbed_window_single_panel* panel = as_panel(entries[i]);
    const kesl_tab_visibility::tab& t = plan.tabs[i];
    panel->show(t.content_shown);
    kesl_tabbed_window_tab_button* tab = panel->tab_button();
    if (!tab) continue;
    // Tabs off the current page are hidden whatever the plan's tab_shown says.
    if (t.on_page) {
      tab->set_current(t.current);
      tab->Show(t.tab_shown);
      tab->refresh();
    } else {
      tab->Show(false);
    }
  }
  if (placeholder_) {
    placeholder_->show(plan.placeholder_shown);
    if (placeholder_->tab_button()) placeholder_->tab_button()->Show(plan.placeholder_shown);
  }
  // The page button follows the requested visibility.
  page_button_->Show(visible);
  repaint_panel_area();
}

void kesl_tabbed_window::remove_all_tabs() {
  // The placeholder stays, and show() applies the emptied model.
  for (kesl_tab_entry* entry : model_.remove_all()) delete as_panel(entry);
  show(visible_);
}
