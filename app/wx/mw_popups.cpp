/*
 * Keeps the main window's popup windows. A model holds each popup's entry by serial (name, title,
 * open state, options), and this class pairs each serial with its toolkit window, its bar button
 * and a display view that notes whether text arrived. create builds these from a server message,
 * taking size and place from stored geometry or the text font. Bar buttons, close boxes and the
 * Popups menu all lead to toggle or close_box. These update the entry, the button and the menu,
 * send "tesselwindow open" or "close" through the hooks, and show or hide the window. close_all
 * saves geometry to the configuration and destroys every window and button.
 */
#include "app/wx/mw_popups.h"

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <vector>

#include "app/wx/session_display_forwarder.h"
#include "config/tessel_config.h"
#include "core/log.h"
#include "display/wx/popup_window.h"
#include "widgets/wx/command_buttons.h"
#include "widgets/wx/font.h"

namespace {

// Pixel spacing for the popup bar in apply_layout: the margin around each button, and how much
// shorter a button is than the bar.
constexpr int popup_button_margin = 4;
constexpr int popup_bar_inset = 7;

// The screen size the model's sizing and edge calculations work within.
kesl_popup_display display_size() {
  const wxSize size = wxGetDisplaySize();
  return kesl_popup_display_size(size.GetWidth(), size.GetHeight());
}

}  // namespace

// A popup's display as the session writes to it; it remembers whether text
// arrived so that only those displays refresh after a block.
class kesl_mw_popups::display_view : public kesl_session_display_forwarder<kesl_session_text_display> {
 public:
  using kesl_session_display_forwarder::kesl_session_display_forwarder;
  void xdisplay_ansi_text(const char* data, std::size_t length) override {
    // Each text path sets received, so refresh_displays_with_new_text refreshes only these views
    // until clear_text_received_flags resets them.
    received = true;
    kesl_session_display_forwarder::xdisplay_ansi_text(data, length);
  }
  void xdisplay_tilde_text(const char* data, std::size_t length) override {
    received = true;
    kesl_session_display_forwarder::xdisplay_tilde_text(data, length);
  }
  void display_text(const char* text) override {
    received = true;
    kesl_session_display_forwarder::display_text(text);
  }

  bool received = false;
};

struct kesl_mw_popups::popup {
  // A weak reference, so a frame the toolkit has already destroyed reads as null. The button is a
  // raw pointer that close_all destroys.
  wxWeakRef<kesl_popup_window> window;
  kesl_popup_button* button = nullptr;
  std::unique_ptr<display_view> view;
};

kesl_mw_popups::kesl_mw_popups(wxFrame& window, TesselConfig& config, hooks hooks)
    : window_(window), config_(config), hooks_(std::move(hooks)) {
  // One binding covers the ids from the model's first menu id through reset_positions_id.
  window_.Bind(wxEVT_MENU, &kesl_mw_popups::on_menu, this, kesl_popup_manager_model::first_menu_id,
               kesl_popup_manager_model::reset_positions_id);
  config_.subscribe(*this);
}

kesl_mw_popups::~kesl_mw_popups() {
  config_.unsubscribe(*this);
  window_.Unbind(wxEVT_MENU, &kesl_mw_popups::on_menu, this, kesl_popup_manager_model::first_menu_id,
                 kesl_popup_manager_model::reset_positions_id);
  // Runs after unsubscribing and unbinding, so no setting change or menu event reaches a
  // half-closed set.
  close_all();
}

void kesl_mw_popups::create(const tessel_rpc::popup_window& message) {
  kesl_popup_request request;
  request.name = message.name();
  request.display_name = message.display_name();
  request.width = message.width();
  request.height = message.height();
  request.command = message.command();
  request.options = message.options();
  const kesl_popup_entry* entry = model_.create(request);
  // The model may decline the request, and then nothing is created.
  if (!entry) return;
  const int serial = entry->serial;

  auto made = std::make_unique<popup>();
  // The close box captures the serial, not a pointer, so it looks the popup up again and does
  // nothing once it is gone.
  auto* frame = new kesl_popup_window(&window_, entry->title, hooks_.display_hooks, [this, serial] { close_box(serial); });
  made->window = frame;
  made->view = std::make_unique<display_view>(*frame->display());

  single_popup_window stored = config_.find_popup_window(entry->name.c_str());
  // A stored width above zero means saved geometry exists; otherwise the size comes from the text
  // font. The position comes from the stored record either way.
  if (stored.width > 0) {
    const kesl_popup_size size = kesl_popup_stored_size(stored.width, stored.height, display_size());
    frame->SetSize(size.width, size.height);
  } else {
    size_from_font(*entry, *frame);
  }
  frame->Move(stored.x, stored.y);
  config_.store_popup_window(stored);
  if (entry->noscroll) frame->display()->set_scrollbar_shown(false);
  if (entry->nowrap) frame->display()->set_line_wrap(false);

  // The button starts hidden, and apply_layout shows it when the bar is shown.
  made->button = new kesl_popup_button(&window_, [this, serial] { toggle(serial); });
  made->button->SetName(wxString::FromUTF8(("popup button " + entry->name).c_str()));
  made->button->set_label(entry->name.c_str());
  made->button->Hide();
  const bool menu_only = entry->menu_only;
  popups_[serial] = std::move(made);
  refresh_menu();
  // Popups marked menu_only skip the relayout; the menu has already been refreshed.
  if (!menu_only && hooks_.relayout) hooks_.relayout();
}

void kesl_mw_popups::size_from_font(const kesl_popup_entry& entry, kesl_popup_window& window) {
  const kesl_size cell = kesl_bitmap::MeasureText(kesl_text_font(), "M");
  // The cell is the size of "M" in the text font with its height reduced by the font's compact
  // value. With an 8 by 16 cell and a compact value of 2, the model gets 8 and 14 along with the
  // entry's columns and rows.
  const kesl_popup_size size = kesl_popup_size_from_font(entry.columns, entry.rows, cell.width,
                                                         cell.height - kesl_text_font().compact(), display_size());
  window.SetClientSize(size.width, size.height);
}

kesl_popup_window* kesl_mw_popups::window_of(const std::string& name) {
  const kesl_popup_entry* entry = model_.find(name);
  if (!entry) return nullptr;
  auto it = popups_.find(entry->serial);
  return it == popups_.end() ? nullptr : it->second->window.get();
}

kesl_popup_button* kesl_mw_popups::button_of(const std::string& name) {
  const kesl_popup_entry* entry = model_.find(name);
  if (!entry) return nullptr;
  auto it = popups_.find(entry->serial);
  return it == popups_.end() ? nullptr : it->second->button;
}

kesl_session_text_display* kesl_mw_popups::find_popup_display(const char* name) {
  // A null name yields null, and so does a popup whose window has been destroyed.
  const kesl_popup_entry* entry = name ? model_.find(name) : nullptr;
  if (!entry) return nullptr;
  auto it = popups_.find(entry->serial);
  if (it == popups_.end() || !it->second->window) return nullptr;
  return it->second->view.get();
}

void kesl_mw_popups::clear_text_received_flags() {
  for (auto& [serial, p] : popups_) p->view->received = false;
}

void kesl_mw_popups::refresh_displays_with_new_text() {
  for (auto& [serial, p] : popups_)
    if (p->view->received && p->window) p->view->refresh();
}

void kesl_mw_popups::toggle(int serial) {
  kesl_popup_entry* entry = model_.find_by_serial(serial);
  auto it = popups_.find(serial);
  // Needs a live window; otherwise it logs at level 2 and changes nothing.
  if (!entry || it == popups_.end() || !it->second->window) {
    kesl_log_at(2, "Error in kesl_popup_button::toggle_state(), no target?\n");
    return;
  }
  popup& p = *it->second;
  // Copies: the commands below may reach code that changes the popups.
  const std::string name = entry->name;
  const std::string command = entry->command;
  // Both branches update the entry, button and menu before running any command, so anything those
  // commands reach sees the new state.
  if (entry->open) {
    entry->open = false;
    p.button->set_state(KESL_BUTTON_NORMAL);
    refresh_menu();
    if (hooks_.run) hooks_.run(("tesselwindow close " + name).c_str());
    // Looks the window up again by name, since the commands may have changed the popups.
    if (kesl_popup_window* frame = window_of(name)) frame->Hide();
  } else {
    entry->open = true;
    p.button->set_state(KESL_BUTTON_PRESSED);
    refresh_menu();
    if (hooks_.run) hooks_.run(("tesselwindow open " + name).c_str());
    // The popup's own command, if any, runs after the open notice.
    if (!command.empty() && hooks_.run) hooks_.run(command.c_str());
    if (kesl_popup_window* frame = window_of(name)) {
      frame->show_restored();
      const wxPoint at = frame->GetPosition();
      const wxSize size = frame->GetSize();
      const kesl_popup_display display = display_size();
      kesl_log_at(2, "kesl_popup_button::toggle_state(), position %d, %d.\n", at.x, at.y);
      // After showing, the window is moved to the position kesl_popup_edge_reset works out from
      // its position, width and the screen size.
      const kesl_popup_position fixed = kesl_popup_edge_reset(at.x, at.y, size.GetWidth(), display);
      frame->Move(fixed.x, fixed.y);
    }
  }
  if (hooks_.focus_back) hooks_.focus_back();
}

bool kesl_mw_popups::toggle_named(const std::string& name) {
  const kesl_popup_entry* entry = model_.find(name);
  if (!entry) return false;
  toggle(entry->serial);
  return true;
}

void kesl_mw_popups::toggle_button(int number) {
  // number counts from the newest popup, and clicks are ignored while not logged in.
  if (hooks_.logged_in && !hooks_.logged_in()) return;
  if (const kesl_popup_entry* entry = model_.nth_from_newest(number)) toggle(entry->serial);
}

// Like the closing half of toggle, but it does not need a live window, logs nothing when the
// lookup fails and does not return focus.
void kesl_mw_popups::close_box(int serial) {
  kesl_popup_entry* entry = model_.find_by_serial(serial);
  auto it = popups_.find(serial);
  if (!entry || it == popups_.end()) return;
  const std::string name = entry->name;
  entry->open = false;
  it->second->button->set_state(KESL_BUTTON_NORMAL);
  refresh_menu();
  if (hooks_.run) hooks_.run(("tesselwindow close " + name).c_str());
  if (kesl_popup_window* frame = window_of(name)) frame->Hide();
}

void kesl_mw_popups::record(const kesl_popup_entry& entry, const popup& p) {
  // A destroyed window has no geometry to save.
  if (!p.window) return;
  single_popup_window stored;
  stored.set_name(entry.name.c_str());
  const wxPoint at = p.window->GetPosition();
  const wxSize size = p.window->GetSize();
  stored.x = at.x;
  stored.y = at.y;
  stored.width = size.GetWidth();
  stored.height = size.GetHeight();
  config_.store_popup_window(stored);
}

void kesl_mw_popups::record_geometry() {
  for (const kesl_popup_entry* entry : model_.all()) {
    auto it = popups_.find(entry->serial);
    if (it != popups_.end()) record(*entry, *it->second);
  }
}

void kesl_mw_popups::close_all() {
  record_geometry();
  // Each window and button goes exactly once; a window the toolkit already
  // destroyed has cleared its weak reference.
  std::map<int, std::unique_ptr<popup>> closing;
  // popups_ is emptied before any Destroy call, so lookups made while windows are being destroyed
  // find nothing.
  closing.swap(popups_);
  model_.close_all();
  for (auto& [serial, p] : closing) {
    if (p->button) p->button->Destroy();
    if (p->window) p->window->Destroy();
  }
  refresh_menu();
  // Relayout only when popups were actually closed.
  if (hooks_.relayout && !closing.empty()) hooks_.relayout();
}

void kesl_mw_popups::reset_positions() {
  for (const kesl_popup_entry* entry : model_.all()) {
    auto it = popups_.find(entry->serial);
    if (it == popups_.end() || !it->second->window) continue;
    kesl_popup_window& frame = *it->second->window;
    frame.Move(kesl_popup_home, kesl_popup_home);
    size_from_font(*entry, frame);
    single_popup_window stored;
    stored.set_name(entry->name.c_str());
    // A zero record makes the next create size the popup from the font, since its stored width is
    // not above zero.
    stored.x = stored.y = stored.width = stored.height = 0;
    config_.store_popup_window(stored);
  }
}

void kesl_mw_popups::apply_layout(const kesl_layout::result& layout) {
  const kesl_layout::tile& bar = layout.popup_bar;
  // Buttons are square, with sides of the bar height less 7 and at least 1. For a bar at x 100 and
  // 30 high, the sides are 23 and the buttons sit at x 104, 131 and 158, each 4 below the bar's
  // top.
  const int side = std::max(1, bar.r.height - popup_bar_inset);
  int x = bar.r.x + popup_button_margin;
  for (kesl_popup_entry* entry : model_.button_list()) {
    auto it = popups_.find(entry->serial);
    if (it == popups_.end()) continue;
    kesl_popup_button& button = *it->second->button;
    if (bar.shown) {
      button.set_rect(x, bar.r.y + popup_button_margin, side, side);
      button.Show();
    } else {
      button.Hide();
    }
    // Advances even while the bar is hidden, so positions stay the same across hide and show.
    x += side + popup_button_margin;
  }
}

void kesl_mw_popups::flash_popup_buttons() {
  for (kesl_popup_entry* entry : model_.button_list()) {
    auto it = popups_.find(entry->serial);
    if (it != popups_.end()) it->second->button->flash();
  }
}

void kesl_mw_popups::fill_menu(wxMenu& menu) {
  while (menu.GetMenuItemCount() > 0) menu.Destroy(menu.FindItemByPosition(0));
  for (const kesl_popup_menu_item& item : model_.menu()) {
    if (item.kind == kesl_popup_menu_kind::separator) {
      menu.AppendSeparator();
      continue;
    }
    const bool check = item.kind == kesl_popup_menu_kind::check;
    wxMenuItem* added = menu.Append(item.id, wxString::FromUTF8(item.label.c_str()), wxEmptyString,
                                    check ? wxITEM_CHECK : wxITEM_NORMAL);
    if (check) added->Check(item.checked);
    if (!item.enabled) added->Enable(false);
  }
}

void kesl_mw_popups::refresh_menu() {
  // Null until the menus exist, and the menu is then left as it is.
  wxMenu* menu = hooks_.menu ? hooks_.menu() : nullptr;
  if (menu) fill_menu(*menu);
}

void kesl_mw_popups::menu_command(int id) {
  if (id == kesl_popup_manager_model::reset_positions_id) {
    reset_positions();
    return;
  }
  if (const kesl_popup_entry* entry = model_.find_by_menu_id(id)) toggle(entry->serial);
}

void kesl_mw_popups::on_menu(wxCommandEvent& event) { menu_command(event.GetId()); }

void kesl_mw_popups::stop() { close_all(); }

void kesl_mw_popups::setting_changed(const kesl_setting_change& change) {
  // Only the popup display setting needs a relayout here.
  if (change.setting == kesl_setting::popup_display && hooks_.relayout) hooks_.relayout();
}
