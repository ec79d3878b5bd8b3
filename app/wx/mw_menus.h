#pragma once
// The main window's menu bar and what its items do. The bar is built from
// the menu table (app/menu_table.h). Every check and radio mark follows its
// setting whoever changed it (a menu item, a key, a "//" command, the
// server, a character's settings chosen at login): the marks hear the
// configuration manager's changes and its mark requests. Items act from the
// setting as it stands, never from the item's own toggled state, through
// the same setters and screens the keys and "//" commands use.

#include <memory>

#include "app/menu_table.h"
#include "config/config_subscriber.h"

class kesl_mw;
class kesl_file_font_dialogs;
class kesl_client_system_config;
class TesselConfig;
class wxCommandEvent;
class wxMenu;
class wxMenuBar;

class kesl_mw_menus : public kesl_config_subscriber {
 public:
  // Builds the bar, gives it to `window` and starts following `config`
  // until destroyed.
  kesl_mw_menus(kesl_mw& window, TesselConfig& config, kesl_client_system_config& system);
  ~kesl_mw_menus() override;
  kesl_mw_menus(const kesl_mw_menus&) = delete;
  kesl_mw_menus& operator=(const kesl_mw_menus&) = delete;

  // Every mark from its setting again, and the map size items greyed or
  // enabled with the automap. Any feature that changes what the marks show
  // without a setter calls it (through kesl_mw::update_map_menu_and_tooltips).
  void refresh();

  // Runs the command with this number as a click would; false for a number
  // no item of the table has.
  bool run(int id);

  // A click on the item with this number as the toolkit delivers it: a
  // check item's mark flipped (a radio item's set), then its command. False
  // when there is no such item in the bar or it is greyed.
  bool click(int id);

  // The file and font dialogs used from now on (tests answer them); null
  // brings back the toolkit's own.
  void set_dialogs(kesl_file_font_dialogs* dialogs);

  // "&Popups", which the popup windows fill.
  wxMenu* popups_menu() const;
  wxMenuBar* bar() const { return bar_; }
  // The value a check or radio item shows (the system switches for sound and music).
  int setting_value(const kesl_menu_item& item) const;

  void setting_changed(const kesl_setting_change& change) override;

 private:
  class marks_port;

  void on_menu(wxCommandEvent& event);
  // Sets the marks of every item that shows `item`'s setting.
  void mark_like(const kesl_menu_item& item);
  void enable_map_items();
  void save_logfile();
  void change_font(bool button_font);
  void show_help(const char* command);
  void tell(const char* text);

  kesl_mw& window_;
  TesselConfig& config_;
  kesl_client_system_config& system_;
  kesl_file_font_dialogs* dialogs_;
  wxMenuBar* bar_;  // owned by the window
  std::unique_ptr<marks_port> marks_;
};
