#pragma once
// The server's popup windows in the main window: each a top-level window
// with its own text display, a toggle button in the popup bar (unless it is
// menu-only) and an item in the "&Popups" menu. This object makes them from
// the server's definitions, opens and closes them, remembers where the
// player left them, and fills the session's popups port and the lookup of
// popup displays by name.
//
// Commands a popup sends ("tesselwindow open|close <name>" and its own
// command) are the server's: they run with the server's origin.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <wx/weakref.h>

#include "app/component_list.h"
#include "app/window_layout.h"
#include "config/config_subscriber.h"
#include "display/wx/ansi_display.h"
#include "session/session_ports.h"
#include "widgets/popup_manager_model.h"

class TesselConfig;
class kesl_popup_button;
class kesl_popup_window;
class wxCommandEvent;
class wxFrame;
class wxMenu;

class kesl_mw_popups : public kesl_popups_port,
                       public kesl_text_displays_port,
                       public kesl_component,
                       public kesl_config_subscriber {
 public:
  struct hooks {
    // Runs a popup's command line (no echo, the server's origin).
    std::function<void(const char* command)> run;
    // The focus back to the input line.
    std::function<void()> focus_back;
    std::function<bool()> logged_in;
    std::function<void()> relayout;
    // The menu bar's "&Popups" menu, or null while there is none.
    std::function<wxMenu*()> menu;
    // What the popups' text displays ask of the window (addresses, paste).
    tessel_ansi_window_hooks display_hooks;
  };

  kesl_mw_popups(wxFrame& window, TesselConfig& config, hooks hooks);
  ~kesl_mw_popups() override;
  kesl_mw_popups(const kesl_mw_popups&) = delete;
  kesl_mw_popups& operator=(const kesl_mw_popups&) = delete;

  // Places the buttons of the button list in the popup bar, newest first.
  void apply_layout(const kesl_layout::result& layout);
  void flash_popup_buttons();
  // Fills `menu` with the popup items as they stand.
  void fill_menu(wxMenu& menu);
  // Fills the window's "&Popups" menu, if its menu bar has one.
  void refresh_menu();
  // A "&Popups" menu item was chosen (96 to 113).
  void menu_command(int id);
  // "&Reset Window Positions".
  void reset_positions();
  // Opens or closes the popup of that name; false when there is none.
  bool toggle_named(const std::string& name);

  kesl_popup_manager_model& model() { return model_; }
  kesl_popup_window* window_of(const std::string& name);
  kesl_popup_button* button_of(const std::string& name);

  // kesl_popups_port
  void create(const tessel_rpc::popup_window& popup) override;
  void record_geometry() override;
  void close_all() override;
  void toggle_button(int number) override;

  // kesl_text_displays_port: the popups' displays
  kesl_session_text_display* find_popup_display(const char* name) override;
  void clear_text_received_flags() override;
  void refresh_displays_with_new_text() override;

  // kesl_component
  void stop() override;

  // kesl_config_subscriber
  void setting_changed(const kesl_setting_change& change) override;

 private:
  class display_view;
  struct popup;

  void toggle(int serial);
  void close_box(int serial);
  // Records one popup's place into the character configuration.
  void record(const kesl_popup_entry& entry, const popup& p);
  void size_from_font(const kesl_popup_entry& entry, kesl_popup_window& window);
  void on_menu(wxCommandEvent& event);

  wxFrame& window_;
  TesselConfig& config_;
  hooks hooks_;
  kesl_popup_manager_model model_;
  std::map<int, std::unique_ptr<popup>> popups_;  // by serial
};
