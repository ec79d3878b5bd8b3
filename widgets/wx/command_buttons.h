#pragma once
// The buttons that act on the game: a flashable button (a white and black
// frame, 20 ticks of 200 ms, to catch a new player's eye), the command
// button of the direction and hint blocks, and the toggle button of a popup
// window. What a click runs is handed in: these windows know no session.

#include <functional>
#include <string>

#include "widgets/wx/image_button.h"

struct tick_timer;

// What a click does beyond the button itself.
struct kesl_button_actions {
  // Runs a command line with echo; `server_origin` when the server supplied it.
  std::function<void(const char* command, bool server_origin)> run;
  // Afterwards, in every case: the focus back to the input line and the main
  // display back to its end.
  std::function<void(wxWindow* clicked)> after_click;
};

class newbie_flashable_button : public kesl_button {
 public:
  static constexpr int flash_period_ms = 200;
  static constexpr int flash_ticks = 20;

  explicit newbie_flashable_button(wxWindow* parent, wxWindowID id = wxID_ANY);
  ~newbie_flashable_button() override;

  // Starts (or starts again) a flash: phase 1 at once, then the phases
  // alternate every tick and the 20th tick ends it.
  void flash();
  // 0 none, 1 white frame, 2 black frame.
  int flash_state() const { return flash_state_; }

  void render(kesl_bitmap& bitmap) override;

 private:
  static void on_flash_tick(void* self, tick_timer* timer);

  tick_timer* timer_ = nullptr;
  int flash_state_ = 0;
};

class kesl_command_button : public newbie_flashable_button {
 public:
  static constexpr std::size_t max_command = 399;

  kesl_command_button(wxWindow* parent, kesl_button_actions actions, wxWindowID id = wxID_ANY);

  // At most 399 bytes; `from_server` keeps the text from ever running a
  // client command.
  void set_command(const char* command, bool from_server);
  const std::string& command() const { return command_; }
  bool from_server() const { return from_server_; }

  // A click: unless disabled, the command runs; the focus goes back.
  void clicked();

 private:
  kesl_button_actions actions_;
  std::string command_;
  bool from_server_ = false;
};

// A popup window's button: a toggle button, pressed while its window is open.
class kesl_popup_button : public newbie_flashable_button {
 public:
  // `toggle` opens or closes the popup; it runs after the press.
  kesl_popup_button(wxWindow* parent, std::function<void()> toggle, wxWindowID id = wxID_ANY);

 private:
  std::function<void()> toggle_;
};
