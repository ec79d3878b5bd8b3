#pragma once
// The main window's map: one automap display, docked in the window (layouts
// 1 and 2), inside the main display's top right corner (layout 0), or in its
// own floating frame "Vellmoor Map". This object builds the display and the
// frame, answers the session's and the commands' automap port, the map
// widgets' own port, and the configuration's automap port, and follows the
// settings that show, dock, size or move the map, whoever changes them.
//
// The window tells it little: the layout input it needs, the tiles the
// layout made, and nothing else; the rest comes through the ports.

#include <functional>

#include <wx/weakref.h>

#include "app/component_list.h"
#include "app/window_layout.h"
#include "config/config_ports.h"
#include "config/config_subscriber.h"
#include "session/session_ports.h"
#include "session/session_state.h"
#include "widgets/automap_port.h"
#include "widgets/wx/automap_display.h"
#include "widgets/wx/automap_frame.h"

class TesselConfig;
class kesl_main_ansi_display;
class wxFrame;

class kesl_mw_automap : public kesl_component,
                        public kesl_automap_view_port,
                        public kesl_automap_port,
                        public kesl_config_automap_port,
                        public kesl_config_subscriber {
 public:
  // What the map needs from the window around it.
  struct hooks {
    std::function<kesl_session_state()> session_state;
    // Runs a command line as the player's own (process_command).
    std::function<void(const char* text, bool echo)> run_command;
    // Lays the window out at its next tick.
    std::function<void()> relayout;
    // The thud of a walk into a wall (the audio output makes it).
    std::function<void()> wall_bump_sound;
  };

  // Builds the display ("main automap") and the hidden frame as children of
  // `window`, answers the configuration's automap port and subscribes to it
  // until destroyed.
  kesl_mw_automap(wxFrame& window, kesl_main_ansi_display& main_display, TesselConfig& config, hooks hooks);
  ~kesl_mw_automap() override;
  kesl_mw_automap(const kesl_mw_automap&) = delete;
  kesl_mw_automap& operator=(const kesl_mw_automap&) = delete;

  kesl_automap_display* display() const { return display_; }
  kesl_automap_renderer* renderer() const;
  kesl_automap_frame* frame() const { return frame_; }

  // Moves the display where the docking and layout settings say: into the
  // window, into the main display, or into the floating frame, and shows or
  // hides it. Safe to run again at any time.
  void place_automap();
  // The map items of the menu bar (if the window has one yet) follow
  // automap_display, and the map is shown or hidden with it. (Tooltips follow
  // button_tooltips through the widgets' own switch, which the buttons set.)
  void update_map_menu_and_tooltips();
  // Flashes the display's frame.
  void flash();

  // What the pure layout needs about the map: that it exists, its size and
  // its margin (the cell size).
  void fill_layout_input(kesl_layout::input& in) const;
  // Puts the map where the layout says.
  void apply_layout(const kesl_layout::result& tiles);

  // kesl_component
  void start() override;

  // kesl_automap_view_port (the session, the commands and keys)
  void show(bool on) override;
  void parse_map(const char* data, std::size_t length) override;
  void set_exits(int exit_mask) override;
  void set_area_name(const char* name) override;
  void walk_fail(int direction) override;
  void set_combat(bool in_combat) override;
  void set_terrain(const tessel_rpc::room_terrain_metadata& terrain) override;
  void clear() override;
  void smaller() override;
  void larger() override;

  // kesl_automap_port (the map widgets)
  int session_state() const override;
  void walk(const char* word, bool echo) override;
  void play_wall_bump() override;
  void cell_size_changed(int cell_size) override;
  void map_closed() override;

  // kesl_config_automap_port
  void set_scale(int cell_size) override;

  // kesl_config_subscriber
  void setting_changed(const kesl_setting_change& change) override;

 private:
  bool logged_in() const;
  bool docked() const;
  bool wanted() const;
  void place_frame_beside_window();
  // Layout 0: the display's place in the main display's top right corner.
  void place_in_main_display();
  // The display (and the frame around it) took a new size.
  void size_changed();

  wxFrame& window_;
  kesl_main_ansi_display& main_display_;
  TesselConfig& config_;
  hooks hooks_;
  wxWeakRef<kesl_automap_display> display_;
  wxWeakRef<kesl_automap_frame> frame_;
  bool frame_placed_ = false;
};
