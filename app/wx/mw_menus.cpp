/*
 * Builds the main window's menu bar from the menu table, routes its menu events to run, and keeps
 * check and radio marks in step with the configuration. Marks change along three paths:
 * setting_changed through the configuration subscription, marks_port when the configuration
 * manager asks directly, and mark_like after an item has run. run maps each item's action onto
 * configuration setters, connection calls, dialogs and text screens, while click imitates a
 * toolkit click. The constructor installs the bar, the event bindings, the port and the
 * subscription, and the destructor removes them again.
 */
#include "app/wx/mw_menus.h"

#include <wx/menu.h>

#include <string>

#include "app/browser_request.h"
#include "app/command_ports.h"
#include "app/menu_settings.h"
#include "app/text_screens.h"
#include "app/web_links.h"
#include "app/wx/dialog_focus.h"
#include "app/wx/file_font_dialogs.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/menu_bar.h"
#include "app/wx/mw_confirmations.h"
#include "config/system_config.h"
#include "config/tessel_config.h"
#include "core/log.h"
#include "display/log_export.h"
#include "display/wx/ansi_display.h"
#include "session/connection.h"
#include "widgets/wx/font.h"

namespace {

// Menu events are bound in two ranges, 1 to 95 and 116 to 199, so ids outside both never reach
// on_menu.
constexpr int first_menu_id = 1;
constexpr int last_menu_id = 95;
// 96 to 113 are the popups' own; the window's timers take 114 and 115.
constexpr int first_later_menu_id = 116;
constexpr int last_later_menu_id = 199;
// run handles this id before the table lookup, whether or not the table has an item for it.
constexpr int verify_program_exit_id = 5;

// Only check and radio items carry a mark that follows a setting; every mark update skips all
// other kinds.
bool shows_a_mark(const kesl_menu_item& item) {
  return item.kind == kesl_menu_kind::check || item.kind == kesl_menu_kind::radio;
}

// Sets one item's mark. A radio item is only ever checked: checking the
// chosen one of its group clears the others.
void set_mark(wxMenuBar& bar, const kesl_menu_item& item, bool marked) {
  // Items missing from the bar, or not checkable, are left alone.
  wxMenuItem* entry = bar.FindItem(item.id);
  if (!entry || !entry->IsCheckable()) return;
  if (item.kind == kesl_menu_kind::check || marked) entry->Check(marked);
}

template <typename F>
void for_each_item(F&& f) {
  // Visits only table items with a positive id, in table order.
  for (const kesl_menu& menu : kesl_menu_bar_table())
    for (const kesl_menu_item& item : menu.items)
      if (item.id > 0) f(item);
}

}  // namespace

// The configuration manager's mark requests: the system sound and music
// switches, which live outside the character's settings, and the marks it
// sets again when a character's settings are chosen.
class kesl_mw_menus::marks_port : public kesl_menu_marks_port {
 public:
  explicit marks_port(kesl_mw_menus& menus) : menus_(menus) {}
  void check_menu_item(int menu_id, bool checked) override {
    // Unknown ids, and items that show no mark, are ignored.
    const kesl_menu_item* item = kesl_find_menu_item(menu_id);
    if (item && shows_a_mark(*item)) set_mark(*menus_.bar_, *item, checked);
  }

 private:
  kesl_mw_menus& menus_;
};

kesl_mw_menus::kesl_mw_menus(kesl_mw& window, TesselConfig& config, kesl_client_system_config& system)
    : window_(window),
      config_(config),
      system_(system),
      dialogs_(&kesl_toolkit_file_font_dialogs()),
      marks_(std::make_unique<marks_port>(*this)) {
  const bool automap_on = config_.get_automap_display() != 0;
  // Each item's first mark comes from setting_value, and the automap state is passed along so the
  // bar starts out matching it.
  bar_ = kesl_build_menu_bar([this](const kesl_menu_item& item) { return setting_value(item); }, automap_on);
  window_.SetMenuBar(bar_);
  window_.Bind(wxEVT_MENU, &kesl_mw_menus::on_menu, this, first_menu_id, last_menu_id);
  window_.Bind(wxEVT_MENU, &kesl_mw_menus::on_menu, this, first_later_menu_id, last_later_menu_id);
  // The port set is read, only its menus entry is replaced, and the set is written back, so the
  // other ports stay as they were.
  kesl_config_ports ports = config_.ports();
  ports.menus = marks_.get();
  config_.set_ports(ports);
  config_.subscribe(*this);
}

kesl_mw_menus::~kesl_mw_menus() {
  config_.unsubscribe(*this);
  kesl_config_ports ports = config_.ports();
  // The default port is restored only while the installed one is still this object's, so a port
  // put there by anything else is left in place.
  if (ports.menus == marks_.get()) {
    ports.menus = kesl_config_ports().menus;
    config_.set_ports(ports);
  }
  window_.Unbind(wxEVT_MENU, &kesl_mw_menus::on_menu, this, first_menu_id, last_menu_id);
  window_.Unbind(wxEVT_MENU, &kesl_mw_menus::on_menu, this, first_later_menu_id, last_later_menu_id);
}

// The system switches come first because they live outside the character's settings. An item whose
// key is count has no setting and reads 0, so a toggle_setting on it would always set 1.
int kesl_mw_menus::setting_value(const kesl_menu_item& item) const {
  if (item.action == kesl_menu_action::system_audio) return system_.system_audio_enable();
  if (item.action == kesl_menu_action::system_music) return system_.system_music_enable();
  if (item.key == kesl_config_key::count) return 0;
  return config_.active().get(item.key);
}

void kesl_mw_menus::refresh() {
  kesl_refresh_menu_marks(*bar_, [this](const kesl_menu_item& item) { return setting_value(item); });
  enable_map_items();
}

void kesl_mw_menus::enable_map_items() { kesl_enable_map_items(*bar_, config_.get_automap_display() != 0); }

wxMenu* kesl_mw_menus::popups_menu() const {
  size_t index = 0;
  for (const kesl_menu& menu : kesl_menu_bar_table()) {
    // Takes the bar menu at the same position as the table entry titled "&Popups"; null if the
    // table has no such title.
    if (std::string(menu.title) == "&Popups") return bar_->GetMenu(index);
    index++;
  }
  return nullptr;
}

void kesl_mw_menus::set_dialogs(kesl_file_font_dialogs* dialogs) {
  // Null restores the toolkit dialogs, so dialogs_ is never null.
  dialogs_ = dialogs ? dialogs : &kesl_toolkit_file_font_dialogs();
}

void kesl_mw_menus::setting_changed(const kesl_setting_change& change) {
  // Every marked item whose key maps to the changed setting takes its mark from the new value,
  // whichever path changed it.
  for_each_item([&](const kesl_menu_item& item) {
    if (shows_a_mark(item) && item.key != kesl_config_key::count && kesl_setting_of(item.key) == change.setting)
      set_mark(*bar_, item, kesl_menu_item_marked(item, change.value));
  });
  // However the automap was switched (its item, Control-M, the server), its
  // size items follow.
  if (change.setting == kesl_setting::automap_display) enable_map_items();
}

void kesl_mw_menus::mark_like(const kesl_menu_item& clicked) {
  // Matches on both action and key, so the sound and music items, which share key count, are told
  // apart by action; each one reads its value back through setting_value.
  for_each_item([&](const kesl_menu_item& item) {
    if (!shows_a_mark(item) || item.action != clicked.action || item.key != clicked.key) return;
    set_mark(*bar_, item, kesl_menu_item_marked(item, setting_value(item)));
  });
}

void kesl_mw_menus::on_menu(wxCommandEvent& event) {
  // Ids the table does not know are passed on with Skip for other handlers.
  if (!run(event.GetId())) event.Skip();
}

bool kesl_mw_menus::click(int id) {
  wxMenuItem* entry = bar_->FindItem(id);
  if (!entry || !entry->IsEnabled()) return false;
  // A radio item always ends up checked, and a check item flips: an already checked one becomes
  // unchecked and the event carries 0.
  const bool checked = entry->IsCheckable() && (entry->GetKind() == wxITEM_RADIO || !entry->IsChecked());
  if (entry->IsCheckable()) entry->Check(checked);
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(bar_);
  event.SetInt(checked ? 1 : 0);
  // Goes through the window's event handling, so every handler bound to this id runs as it would
  // for a real click.
  window_.ProcessWindowEvent(event);
  return true;
}

void kesl_mw_menus::tell(const char* text) { window_.connection().show_network_message(text); }

bool kesl_mw_menus::run(int id) {
  using act = kesl_menu_action;
  if (id == verify_program_exit_id) {
    window_.confirmations()->verify_program_exit();
    return true;
  }
  const kesl_menu_item* item = kesl_find_menu_item(id);
  if (!item) return false;
  // May be null; each action that needs the ports checks for them first.
  const kesl_command_ports* ports = window_.command_ports();
  switch (item->action) {
    case act::none: break;
    case act::connect: window_.connection().menu_connect(); break;
    case act::disconnect: window_.connection().verify_disconnect(); break;
    case act::save_logfile: save_logfile(); break;
    case act::clear_scrollback:
      if (ports) {
        ports->display->clear_all();
        ports->channels->clear_tabs();
      }
      tell("Scrollback cleared.");
      break;
    case act::save_and_quit: window_.confirmations()->menu_file_save_and_quit(); break;
    // Reads the current setting rather than the item's mark: 0 becomes 1, and any non-zero value
    // becomes 0.
    case act::toggle_setting: kesl_set_menu_setting(config_, item->key, setting_value(*item) ? 0 : 1); break;
    case act::set_setting: kesl_set_menu_setting(config_, item->key, item->value); break;
    case act::system_audio: config_.SetSystemAudio(system_.system_audio_enable() ? 0 : 1); break;
    case act::system_music: config_.SetSystemMusic(system_.system_music_enable() ? 0 : 1); break;
    case act::reset_to_defaults: config_.reset_to_defaults(); break;
    case act::default_theme:
      config_.set_current_theme(1);
      config_.set_current_background_theme(2);
      config_.set_theme_bg_setting(3);
      break;
    case act::font_colors:
      config_.set_font_colors_setting(item->value);
      // The item's note supplies the colour name in the message.
      tell(("Future text will now use " + std::string(item->note) + " ansi colors.").c_str());
      break;
    case act::bigger_font:
    case act::smaller_font:
      if (item->action == act::bigger_font) config_.bigger_font();
      else config_.smaller_font();
      if (ports) ports->display->follow_end();
      break;
    case act::change_main_font: change_font(false); break;
    case act::change_button_font: change_font(true); break;
    case act::web_link:
      // Web links are found by the same id as the menu item.
      if (const kesl_web_link* link = kesl_find_web_link(id)) open_url(kesl_web_link_url(*link).c_str(), link->message);
      break;
    case act::toggle_automap:
      config_.set_automap_display(config_.get_automap_display() ? 0 : 1);
      break;
    case act::toggle_docked_map:
      // Docking or undocking also turns the automap on if it was off: with the map hidden and
      // undocked, one click both shows and docks it.
      if (!config_.get_automap_display()) config_.set_automap_display(1);
      config_.set_automap_docked(config_.get_automap_docked() ? 0 : 1);
      break;
    case act::automap_scale: config_.set_automap_size(item->value); break;
    case act::automap_bigger:
      if (ports) ports->automap->larger();
      break;
    case act::automap_smaller:
      if (ports) ports->automap->smaller();
      break;
    case act::keyboard_list:
      if (ports) kesl_show_keyboard_list(*ports);
      break;
    case act::basic_help: show_help("help"); break;
    case act::more_help: show_help("help me"); break;
    case act::about:
      if (ports) kesl_show_version_screen(*ports, window_.connection_commands());
      break;
  }
  // The toolkit flipped the clicked item's mark already; the setting decides.
  if (shows_a_mark(*item)) mark_like(*item);
  return true;
}

void kesl_mw_menus::show_help(const char* command) {
  const bool connected = window_.connection().is_connected();
  // Help goes to the game as a command only when connected and logged in; otherwise a local screen
  // says help is unavailable, told whether the connection is up.
  if (connected && window_.session_state() == kesl_session_state::logged_in) {
    window_.process_command(command, false);
    return;
  }
  if (const kesl_command_ports* ports = window_.command_ports()) kesl_show_help_unavailable(*ports, connected);
}

void kesl_mw_menus::save_logfile() {
  std::string path;
  bool plain_text = false;
  {
    // The inner block ends the focus scope as soon as the dialog returns, before any log is
    // written. A cancelled dialog saves nothing.
    kesl_dialog_focus_scope focus_back(kesl_input_line_of(window_));
    if (!dialogs_->choose_log_file(&window_, &path, &plain_text)) return;
  }
  kesl_main_ansi_display* display = window_.main_display();
  // Without a main display there is nothing to save, and no message is shown.
  if (!display) return;
  std::string error;
  const bool saved = display->save_log(path, plain_text ? kesl_log_format::text : kesl_log_format::html, &error);
  // Scrolls to the end first, so the success or error text written next is in view.
  display->follow_end();
  if (saved) {
    display->display_text(plain_text ? "\n\nPlain text log saved to file '" : "\n\nHTML log saved to file '");
    display->display_text(path.c_str());
    display->display_text("'.\n\n");
  } else {
    // The failure is logged at level 1 with the error text save_log filled in.
    kesl_log_at(1, "Error in kesl_mw::menu_file_save_logfile(), %s\n", error.c_str());
    display->display_text("\n\nError - unable to open file '");
    display->display_text(path.c_str());
    display->display_text("'.\nLogfile was not saved!\n\n");
  }
  display->refresh();
}

void kesl_mw_menus::change_font(bool button_font) {
  // The dialog starts from the current interface font or the current text font.
  const wxFont start = button_font ? wxFont(kesl_interface_font()) : wxFont(kesl_text_font());
  wxFont chosen;
  {
    kesl_dialog_focus_scope focus_back(kesl_input_line_of(window_));
    // A cancelled dialog or an invalid font changes nothing.
    if (!dialogs_->choose_font(&window_, start, &chosen) || !chosen.IsOk()) return;
  }
  // The face name is stored as UTF-8 together with the point size, through the same setters the
  // configuration uses elsewhere.
  const std::string face = chosen.GetFaceName().utf8_string();
  if (button_font)
    config_.set_button_font(face.c_str(), chosen.GetPointSize());
  else
    config_.set_main_font(face.c_str(), chosen.GetPointSize());
}
