/*
 * Builds the channel window from tabbed panels, each with one hidden kesl_channel_display parented
 * to the panel area. kesl_channel_routing drives the window through the kesl_channel_host
 * overrides: create_tab makes a panel per channel or the combined one, insert_tab places it, and
 * show_text and mark_new_text deliver text and the new-text mark. The rest of the client feeds
 * text in through display_tilde_text and works on the current tab through current_display, which
 * falls back to the placeholder made in the constructor.
 */
#include "display/wx/channel_window.h"

#include <cstdio>

// ------------------------------------------------------------------- display

kesl_channel_display::kesl_channel_display(wxWindow* parent, const std::string& name,
                                           kesl_channel_window_panel* panel)
    : kesl_ansi_display(parent, wxID_ANY), panel_(panel) {
  Hide();
  SetName(wxString::From8BitData(name.c_str()));
  set_frame_enabled(true);
  set_frame_only_when_locked(true);
}

void kesl_channel_display::render(kesl_bitmap& bitmap) {
  kesl_ansi_display::render(bitmap);
  if (!panel_ || !model().frame_visible()) return;
  const kesl_textctrl_frame& frame = model().frame();
  // The frame's height at the top is its outer plus inner width; with 1 and 2 the strip below
  // covers rows 0 to 2.
  const int rows = frame.outer_width + frame.inner_width;
  const kesl_tabbed_window_tab_button* tab = panel_->tab_button();
  if (rows <= 0 || !tab || !GetParent()) return;
  // The tab is a child of the panel area's parent, this display of the panel area.
  const int left = tab->GetPosition().x - GetParent()->GetPosition().x - GetPosition().x;
  // The strip spans exactly the tab's width, from left through left + width - 1.
  bitmap.DrawFilledRectangle(left, 0, left + tab->GetSize().GetWidth() - 1, rows - 1, {0, 0, 0});
}

// --------------------------------------------------------------------- panel

kesl_channel_window_panel::kesl_channel_window_panel(kesl_tabbed_window* owner, const char* name, int page)
    : kesl_tabbed_window_single_panel(owner, name, page) {
  // The panel area is the parent, so the toolkit destroys the display with it, and the weak
  // reference then reads null.
  display_ = new kesl_channel_display(owner->panel_area(), this->name(), this);
}

kesl_channel_window_panel::~kesl_channel_window_panel() { kesl_destroy_once(display_); }

void kesl_channel_window_panel::place(int x, int y, int width, int height) {
  if (!display_) return;
  display_->set_rect(x, y, width, height);
  display_->refresh();
}

void kesl_channel_window_panel::show(bool flag) {
  kesl_tabbed_window_single_panel::show(flag);
  if (display_) display_->Show(flag);
}

// -------------------------------------------------------------------- window

kesl_channel_window::kesl_channel_window(wxWindow* parent) : kesl_tabbed_window(parent) {
  auto* placeholder = new kesl_channel_window_panel(this, placeholder_name, page());
  if (kesl_channel_display* display = placeholder->display()) {
    display->display_text(" \n(Tabbed channel window - messages from other players will appear here.)\n");
    display->set_tooltip("There are no channels to display yet. When\nthere are, they will be displayed here.");
  }
  if (kesl_tabbed_window_tab_button* tab = placeholder->tab_button())
    tab->set_tooltip(
        "There are no channels to display yet. When there are,\nuse the buttons here to switch between "
        "channels.");
  set_placeholder(placeholder);
}

kesl_tab_entry* kesl_channel_window::create_tab(const std::string& name, bool combined) {
  auto* panel = new kesl_channel_window_panel(this, name.c_str(), page());
  kesl_channel_display* display = panel->display();
  kesl_tabbed_window_tab_button* tab = panel->tab_button();
  // The combined tab gets fixed wording; other tabs name their channel.
  if (combined) {
    if (tab) tab->set_tooltip("Display of all channels combined.");
    if (display) {
      display->set_tooltip("Display of all channels combined.");
      display->display_text(" \nTabbed display for all channels combined.");
    }
  } else {
    // The name came from the server: it is only ever an argument.
    char tooltip[96];
    // snprintf cuts a long name to fit the 96-byte tooltip, while the display text below writes
    // the name whole.
    std::snprintf(tooltip, sizeof tooltip, "Tabbed display for channel '%s'.", name.c_str());
    if (tab) tab->set_tooltip(tooltip);
    if (display) {
      display->set_tooltip(tooltip);
      display->display_text(" \nTabbed display for channel '");
      display->display_text(name.c_str());
      display->display_text("'.");
    }
  }
  return panel;
}

void kesl_channel_window::insert_tab(kesl_tab_entry* tab, kesl_tab_entry* reference) {
  if (reference)
    insert_tab_before(panel_of(tab), panel_of(reference));
  else
    add_tab_after_linkage(panel_of(tab), nullptr);
}

void kesl_channel_window::show_text(kesl_tab_entry* tab, const char* text, std::size_t length) {
  if (kesl_channel_display* display = panel_of(tab)->display()) display->xdisplay_tilde_text(text, length);
}

void kesl_channel_window::mark_new_text(kesl_tab_entry* tab) {
  // A tab's pictures do not depend on the mark (it only picks one of them),
  // so marking repaints without painting them again.
  if (kesl_tabbed_window_tab_button* button = panel_of(tab)->tab_button()) button->set_new_text(true);
}

void kesl_channel_window::display_tilde_text(std::string_view channel, const char* text, std::size_t length) {
  // Routing and tab creation are left to routing_, which reaches this window only through the
  // kesl_channel_host overrides.
  routing_.display_tilde_text(channel, text, length);
}

void kesl_channel_window::repaint_received_channels() {
  // Only the shown tab has a picture and a bar to bring up to date now: a
  // hidden display's bar follows its text at the next pass of the event loop
  // (the text control schedules that itself), and showing it paints it whole.
  for (const kesl_channel_routing::channel& c : routing_.channels()) {
    kesl_channel_display* display = panel_of(c.tab)->display();
    // Skipped: a destroyed display, one with no new text since clear_received_flags, and a hidden
    // one.
    if (!display || !display->text_received() || !display->IsShown()) continue;
    display->refresh();
    display->update_scroll_bar();
  }
}

void kesl_channel_window::clear_received_flags() {
  // Clearing every flag lets the next repaint pass skip displays that received nothing newer.
  for (const kesl_channel_routing::channel& c : routing_.channels())
    if (kesl_channel_display* display = panel_of(c.tab)->display()) display->clear_text_received();
}

kesl_channel_display* kesl_channel_window::current_display() const {
  const kesl_tab_entry* current = model().current();
  // The current tab may be one the routing does not hold as a channel, such as the placeholder;
  // then the placeholder's display is used.
  if (routing_.is_channel_tab(current)) return panel_of(current)->display();
  return placeholder() ? static_cast<kesl_channel_window_panel*>(placeholder())->display() : nullptr;
}

void kesl_channel_window::clear_current_selection() {
  kesl_channel_display* display = current_display();
  if (!display) return;
  display->model().clear_selection();
  // The selection lives in the model, so the view is refreshed to stop drawing it.
  display->refresh();
}

bool kesl_channel_window::is_current_following() const {
  const kesl_channel_display* display = current_display();
  return display && display->is_following();
}

void kesl_channel_window::set_current_following(bool on) {
  kesl_channel_display* display = current_display();
  if (!display) return;
  if (on)
    display->follow_end();
  else
    display->lock_scroll();
}

void kesl_channel_window::remove_all_tabs() {
  // The routing forgets its channels before the tabs they point to are destroyed, so it holds no
  // tab that no longer exists.
  routing_.forget_all();
  kesl_tabbed_window::remove_all_tabs();
}

void kesl_channel_window::rebuild_button_images() {
  for (kesl_tabbed_window_single_panel* panel : tabs()) {
    if (kesl_tabbed_window_tab_button* tab = panel->tab_button()) {
      tab->rebuild_images();
      // Each tab button carries a page-move button of its own, which needs the new theme too.
      tab->page_move_button()->rebuild_images();
    }
  }
  if (placeholder() && placeholder()->tab_button()) placeholder()->tab_button()->rebuild_images();
  if (page_button()) page_button()->rebuild_images();
}

kesl_channel_window_panel* kesl_channel_window::find_channel(std::string_view name) const {
  // The name goes through stored_name first, so it is compared in the same form the routing
  // stores.
  const std::string stored = kesl_channel_routing::stored_name(name);
  for (const kesl_channel_routing::channel& c : routing_.channels())
    if (c.name == stored) return panel_of(c.tab);
  return nullptr;
}
