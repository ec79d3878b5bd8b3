#pragma once
// The channel window: the tabbed pane above the main scrollback that
// collects what players say on the game's channels, one tab per channel plus
// "(all)", and "(no channel)" until the first message. Routing and order are
// kesl_channel_routing's; this file holds the windows and the operations the
// main window and the command line use on the current tab.

#include <cstddef>
#include <string>
#include <string_view>

#include <wx/weakref.h>

#include "display/channel_routing.h"
#include "display/wx/ansi_display.h"
#include "widgets/wx/tabbed_window.h"

class kesl_channel_window_panel;

// One tab's scrollback. Its frame shows only while the user has scrolled
// back, and then joins the tab above it without a line between them.
class kesl_channel_display : public kesl_ansi_display {
 public:
  kesl_channel_display(wxWindow* parent, const std::string& name, kesl_channel_window_panel* panel);
  void render(kesl_bitmap& bitmap) override;
  kesl_channel_window_panel* panel() const { return panel_; }

 private:
  kesl_channel_window_panel* panel_;
};

class kesl_channel_window_panel : public kesl_tabbed_window_single_panel {
 public:
  kesl_channel_window_panel(kesl_tabbed_window* owner, const char* name, int page);
  ~kesl_channel_window_panel() override;

  void place(int x, int y, int width, int height) override;
  void show(bool flag) override;
  // Null once its parent window destroyed it.
  kesl_channel_display* display() const { return display_; }

 private:
  wxWeakRef<kesl_channel_display> display_;
};

class kesl_channel_window : public kesl_tabbed_window, private kesl_channel_host {
 public:
  static constexpr const char* placeholder_name = "(no channel)";

  explicit kesl_channel_window(wxWindow* parent);

  // Tilde-coded text of one channel, into its tab and "(all)".
  void display_tilde_text(std::string_view channel, const char* text, std::size_t length);
  // Repaints every channel display that received text since its flag was
  // cleared.
  void repaint_received_channels();
  void clear_received_flags();

  // The display of the current tab, or the placeholder's.
  kesl_channel_display* current_display() const;
  void clear_current_selection();
  bool is_current_following() const;
  // On: follow the newest line; off: lock the scroll position.
  void set_current_following(bool on);

  // Forgets every channel, then destroys their tabs; the placeholder stays.
  void remove_all_tabs() override;
  // Paints every button of the window again in the current button theme.
  void rebuild_button_images();

  const kesl_channel_routing& routing() const { return routing_; }
  kesl_channel_window_panel* panel_of(const kesl_tab_entry* tab) const {
    return static_cast<kesl_channel_window_panel*>(as_panel(tab));
  }
  kesl_channel_window_panel* find_channel(std::string_view name) const;

 private:
  kesl_tab_entry* create_tab(const std::string& name, bool combined) override;
  void insert_tab(kesl_tab_entry* tab, kesl_tab_entry* reference) override;
  const kesl_tab_entry* current_tab() const override { return model().current(); }
  void show_text(kesl_tab_entry* tab, const char* text, std::size_t length) override;
  void mark_new_text(kesl_tab_entry* tab) override;

  kesl_channel_routing routing_{*this};
};
