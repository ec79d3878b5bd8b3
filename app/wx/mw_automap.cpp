/*
 * Owns the main window's automap display and its floating frame, and keeps them placed, shown and
 * sized by the settings. It registers as the configuration's automap port and settings subscriber.
 * A change of display, docking, layout or size arrives in setting_changed and leads to show,
 * place_automap or set_scale. place_automap moves the display into the main display (embedded
 * layout), the window, or the frame, and apply_layout then positions it from the layout's tiles.
 * Session data, walk clicks and wall bumps pass through the hooks and the renderer.
 */
#include "app/wx/mw_automap.h"

#include <cstdint>
#include <utility>
#include <vector>

#include <wx/display.h>
#include <wx/frame.h>

#include "app/wx/menu_bar.h"
#include "config/tessel_config.h"
#include "display/wx/ansi_display.h"
#include "widgets/automap_view.h"
#include "widgets/wx/automap_renderer.h"

namespace {

// Copies a protobuf repeated field into a plain vector for the renderer's terrain table.
std::vector<uint32_t> list_of(const google::protobuf::RepeatedField<uint32_t>& field) {
  return std::vector<uint32_t>(field.begin(), field.end());
}

}  // namespace

kesl_mw_automap::kesl_mw_automap(wxFrame& window, kesl_main_ansi_display& main_display, TesselConfig& config,
                                 hooks hooks)
    : window_(window), main_display_(main_display), config_(config), hooks_(std::move(hooks)) {
  // Both widgets start hidden; place_automap at the end of the constructor decides where the
  // display lives.
  display_ = new kesl_automap_display(&window_, this, config_.get_automap_size());
  display_->SetName("main automap");
  display_->renderer()->SetName("main automap renderer");
  display_->Hide();
  frame_ = new kesl_automap_frame(&window_, this);
  frame_->Hide();

  kesl_config_ports ports = config_.ports();
  ports.automap = this;
  config_.set_ports(ports);
  config_.subscribe(*this);
  // The main display calls back here when it lays itself out, to re-place a map docked inside it.
  main_display_.set_docked_layout([this] { place_in_main_display(); });
  place_automap();
}

kesl_mw_automap::~kesl_mw_automap() {
  // Undoes the constructor's registrations in reverse before the widgets are destroyed.
  main_display_.set_docked_layout(nullptr);
  config_.unsubscribe(*this);
  kesl_config_ports ports = config_.ports();
  // The default port goes back only if this object is still the one installed.
  if (ports.automap == this) {
    ports.automap = kesl_config_ports().automap;
    config_.set_ports(ports);
  }
  // Both point back at this object: they go with it, not with the window.
  if (display_) display_->Destroy();
  if (frame_) frame_->Destroy();
}

kesl_automap_renderer* kesl_mw_automap::renderer() const { return display_ ? display_->renderer() : nullptr; }

bool kesl_mw_automap::logged_in() const {
  return hooks_.session_state && hooks_.session_state() == kesl_session_state::logged_in;
}

bool kesl_mw_automap::docked() const { return config_.get_automap_docked() != 0; }

bool kesl_mw_automap::wanted() const { return config_.get_automap_display() != 0; }

void kesl_mw_automap::start() {
  place_automap();
  update_map_menu_and_tooltips();
}

// ---- where the map lives ----

void kesl_mw_automap::place_automap() {
  if (!display_ || !frame_) return;
  // When docked, the display lives in the main display in the embedded layout and in the window
  // otherwise, and the frame lets it go. When undocked, the frame holds it.
  if (docked()) {
    wxWindow* home = config_.get_current_layout() == kesl_layout::embedded ? static_cast<wxWindow*>(&main_display_)
                                                                          : static_cast<wxWindow*>(&window_);
    frame_->hold(nullptr);
    frame_->Hide();
    if (display_->GetParent() != home) display_->Reparent(home);
  } else if (display_->GetParent() != frame_.get()) {
    frame_->hold(display_.get());
  }
  update_map_menu_and_tooltips();
  if (hooks_.relayout) hooks_.relayout();
}

void kesl_mw_automap::update_map_menu_and_tooltips() {
  if (!display_ || !frame_) return;
  const bool on = wanted();
  if (wxMenuBar* bar = window_.GetMenuBar()) kesl_enable_map_items(*bar, on);
  // When undocked, the frame shows or hides with the setting and the display stays shown inside
  // it. When docked in the main display, place_in_main_display decides. When docked in the window,
  // the setting shows or hides it.
  if (!docked()) {
    display_->Show();
    if (on && !frame_->IsShown()) {
      if (!frame_placed_) place_frame_beside_window();
      frame_->ShowWithoutActivating();  // the keyboard stays with the input line
      frame_->Raise();
    } else if (!on) {
      frame_->Hide();
    }
  } else if (display_->GetParent() == &main_display_) {
    place_in_main_display();
  } else {
    display_->Show(on);
    if (on) display_->Raise();
  }
  // Logging in or out changes what the map and its title draw.
  display_->session_changed();
}

// The first time it shows, the frame goes beside the window's right edge, or
// over its top right corner when the screen has no room there; after that it
// stays where the player put it.
void kesl_mw_automap::place_frame_beside_window() {
  // For example, take the window's right edge at 999, a 300-wide frame and the screen ending at
  // 1279. x starts at 1008, and 1308 passes 1280, so x becomes 1000 - 300 - 24 = 676.
  frame_placed_ = true;
  const wxRect outside = window_.GetScreenRect();
  const wxSize size = frame_->GetSize();
  // A window found on no display falls back to display 0.
  const int display_index = wxDisplay::GetFromWindow(&window_);
  const wxRect screen = wxDisplay(display_index == wxNOT_FOUND ? 0u : static_cast<unsigned>(display_index)).GetClientArea();
  wxPoint at(outside.GetRight() + 1 + 8, outside.GetTop());
  if (at.x + size.GetWidth() > screen.GetRight() + 1) at.x = outside.GetRight() + 1 - size.GetWidth() - 24;
  frame_->Move(at);
}

void kesl_mw_automap::place_in_main_display() {
  if (!display_ || display_->GetParent() != &main_display_) return;
  const wxSize size = display_->display_size();
  // The map sits two cells in from the top right corner. With cell size 8, map width 200 and a
  // main display 800 wide, x = 800 - 200 - 16 = 584 and y = 16.
  const int margin = 2 * display_->renderer()->view().cell_size();
  display_->set_rect(main_display_.GetClientSize().GetWidth() - size.GetWidth() - margin, margin, size.GetWidth(),
                     size.GetHeight());
  // When embedded, the map shows only while it is wanted and the player is logged in.
  const bool shown = wanted() && logged_in();
  display_->Show(shown);
  if (shown) display_->Raise();
}

void kesl_mw_automap::fill_layout_input(kesl_layout::input& in) const {
  if (!display_) return;
  in.present.automap = true;
  const wxSize size = display_->display_size();
  in.automap_width = size.GetWidth();
  in.automap_height = size.GetHeight();
  in.automap_margin = display_->renderer()->view().cell_size();
}

void kesl_mw_automap::apply_layout(const kesl_layout::result& tiles) {
  if (!display_ || !frame_) return;
  // This is the same home that place_automap chooses, with the frame as home when undocked.
  const wxWindow* home = !docked() ? static_cast<wxWindow*>(frame_.get())
                         : config_.get_current_layout() == kesl_layout::embedded
                             ? static_cast<wxWindow*>(&main_display_)
                             : static_cast<wxWindow*>(&window_);
  if (display_->GetParent() != home) {
    place_automap();  // asks for another layout, which finds it at home
    return;
  }
  if (!docked()) {
    display_->Move(0, 0);
    // When undocked, the display sits at the frame's origin and the frame fits itself to it.
    frame_->fit_to_display();
  } else if (home == &main_display_) {
    place_in_main_display();
  } else if (tiles.automap.shown) {
    display_->set_rect(tiles.automap.r.x, tiles.automap.r.y, tiles.automap.r.width, tiles.automap.r.height);
    display_->Show();
    display_->Raise();
  } else {
    display_->Hide();
  }
}

// Zooms and scale changes end here, so the frame, the embedded map and the window layout all
// follow the new size.
void kesl_mw_automap::size_changed() {
  if (frame_) frame_->fit_to_display();
  place_in_main_display();
  if (hooks_.relayout) hooks_.relayout();
}

void kesl_mw_automap::flash() {
  if (display_) display_->start_flash();
}

// ---- the session, the commands and keys ----

void kesl_mw_automap::show(bool) {
  // The setting holds the answer; the session and the configuration have set it.
  update_map_menu_and_tooltips();
  if (hooks_.relayout) hooks_.relayout();
}

void kesl_mw_automap::parse_map(const char* data, std::size_t length) {
  if (display_) display_->renderer()->queue_socket_data(data, length);
}

void kesl_mw_automap::set_exits(int exit_mask) {
  if (display_) display_->renderer()->set_exits(exit_mask);
}

void kesl_mw_automap::set_area_name(const char* name) {
  if (display_) display_->set_area_name(name);
}

void kesl_mw_automap::walk_fail(int direction) {
  if (display_) display_->renderer()->wall_bump(direction);
}

void kesl_mw_automap::set_combat(bool in_combat) {
  if (!display_) return;
  if (in_combat)
    display_->set_combat();
  else
    display_->clear_combat();
}

void kesl_mw_automap::set_terrain(const tessel_rpc::room_terrain_metadata& terrain) {
  // The terrain table is set on the renderer class rather than on this display's renderer, so it
  // does not need display_.
  kesl_automap_renderer::set_terrain_table(list_of(terrain.terrain_list_1()), list_of(terrain.terrain_list_2()),
                                           list_of(terrain.terrain_list_3()), list_of(terrain.terrain_list_4()));
}

void kesl_mw_automap::clear() {
  if (!display_) return;
  display_->clear();
  display_->session_changed();
}

void kesl_mw_automap::smaller() {
  if (!display_) return;
  display_->zoom_out();
  size_changed();
}

void kesl_mw_automap::larger() {
  if (!display_) return;
  display_->zoom_in();
  size_changed();
}

// ---- the map widgets ----

int kesl_mw_automap::session_state() const {
  return hooks_.session_state ? kesl_state_number(hooks_.session_state()) : 0;
}

void kesl_mw_automap::walk(const char* word, bool echo) {
  // A click that raced a logout sends nothing to a game that is not there.
  if (word == nullptr || !logged_in() || !hooks_.run_command) return;
  hooks_.run_command(word, echo);
}

void kesl_mw_automap::play_wall_bump() {
  if (hooks_.wall_bump_sound) hooks_.wall_bump_sound();
}

void kesl_mw_automap::cell_size_changed(int cell_size) { config_.set_automap_size(cell_size); }

// Only the setting changes here; hiding the map and greying its items follow from the setting,
// which show and update_map_menu_and_tooltips read.
void kesl_mw_automap::map_closed() { config_.set_automap_display(0); }

// ---- the configuration ----

void kesl_mw_automap::set_scale(int cell_size) {
  if (!display_) return;
  display_->set_cell_size(cell_size);
  size_changed();
}

void kesl_mw_automap::setting_changed(const kesl_setting_change& change) {
  switch (change.setting) {
    case kesl_setting::automap_display:
      show(change.value != 0);
      break;
    case kesl_setting::automap_docked:
    case kesl_setting::current_layout:
      place_automap();
      break;
    case kesl_setting::automap_size:
      // The map stores its own size after a zoom, which ends here; any other
      // value is drawn as the nearest size the map can take, and stored so.
      if (display_ && change.value != display_->renderer()->view().cell_size()) set_scale(change.value);
      break;
    default:
      break;
  }
}
