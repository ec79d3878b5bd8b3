/*
 * Implements the flashing frame shared by command and popup buttons, plus the click handling of
 * both. A flash creates one timer from the application's tick service on first use, restarts it on
 * each call, and destroys it on its last tick or in the destructor. render() draws the base
 * button, then a white or black frame by phase. Clicks arrive as wxEVT_BUTTON and run the
 * callbacks handed in at construction.
 */
#include "widgets/wx/command_buttons.h"

#include <wx/event.h>

#include <cstring>

#include "core/log.h"
#include "core/tick_timer.h"

namespace {

constexpr kesl_color flash_white{255, 255, 255};
constexpr kesl_color flash_black{0, 0, 0};

}  // namespace

newbie_flashable_button::newbie_flashable_button(wxWindow* parent, wxWindowID id) : kesl_button(parent, id) {}

newbie_flashable_button::~newbie_flashable_button() {
  // The timer must never call back into a button that is gone.
  if (timer_) kesl_tick_timers().destroy(timer_);
}

void newbie_flashable_button::flash() {
  // A flash still running reuses its timer, so a second call restarts it instead of adding
  // another.
  if (!timer_) timer_ = kesl_tick_timers().create(&newbie_flashable_button::on_flash_tick, this);
  kesl_tick_timers().start(timer_, flash_ticks, flash_period_ms);
  flash_state_ = 1;
  refresh();
}

void newbie_flashable_button::on_flash_tick(void* self, tick_timer* timer) {
  auto* button = static_cast<newbie_flashable_button*>(self);
  // With flash_ticks 20, the fire whose fire_count is 19 ends the flash: the phase goes back to 0,
  // and the timer is destroyed and forgotten, so neither the destructor nor flash() touches it
  // again.
  if (timer->fire_count + 1 >= flash_ticks) {
    button->flash_state_ = 0;
    kesl_tick_timers().destroy(timer);
    button->timer_ = nullptr;
  } else {
    // The phases alternate 1, 2, 1, … starting from the 1 that flash() set.
    button->flash_state_ = button->flash_state_ == 1 ? 2 : 1;
  }
  button->refresh();
}

void newbie_flashable_button::render(kesl_bitmap& bitmap) {
  kesl_button::render(bitmap);
  if (flash_state_ == 1) bitmap.DrawFrame(flash_white);
  if (flash_state_ == 2) bitmap.DrawFrame(flash_black);
}

kesl_command_button::kesl_command_button(wxWindow* parent, kesl_button_actions actions, wxWindowID id)
    : newbie_flashable_button(parent, id), actions_(std::move(actions)) {
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
    // Button events whose object is another window are skipped so they keep propagating.
    if (event.GetEventObject() != this) {
      event.Skip();
      return;
    }
    clicked();
  });
}

void kesl_command_button::set_command(const char* command, bool from_server) {
  // A null command stores an empty string; a longer text is cut to max_command bytes (a 500-byte
  // string keeps 399), and strnlen reads no further than that.
  command_.assign(command ? command : "", command ? strnlen(command, max_command) : 0);
  from_server_ = from_server;
}

void kesl_command_button::clicked() {
  if (state() != KESL_BUTTON_DISABLED) {
    // Both texts may come from the server: arguments only, never the format.
    kesl_log_at(2, "kesl_command_button::clicked(), display '%s', cmd '%s'.\n", label().c_str(), command_.c_str());
    // A copy: the command may change the button while it runs.
    const std::string command = command_;
    if (actions_.run) actions_.run(command.c_str(), from_server_);
  }
  // after_click runs even when the button is disabled.
  if (actions_.after_click) actions_.after_click(this);
}

kesl_popup_button::kesl_popup_button(wxWindow* parent, std::function<void()> toggle, wxWindowID id)
    : newbie_flashable_button(parent, id), toggle_(std::move(toggle)) {
  set_toggle(true);
  rebuild_images();
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
    if (event.GetEventObject() != this) {
      event.Skip();
      return;
    }
    // An empty toggle_ makes a press do nothing beyond the button's own handling.
    if (toggle_) toggle_();
  });
}
