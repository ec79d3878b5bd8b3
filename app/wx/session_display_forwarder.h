#pragma once
// A text display as the session writes to it: every call of the session's
// display port passed on to one of the window's ANSI displays. `Port` is the
// session's display port or one that extends it (the main display's).

#include <cstddef>
#include <cstdint>

#include "display/wx/ansi_display.h"

template <class Port>
class kesl_session_display_forwarder : public Port {
 public:
  explicit kesl_session_display_forwarder(tessel_ansi_window& display) : display_(display) {}

  void xdisplay_ansi_text(const char* data, std::size_t length) override { display_.xdisplay_ansi_text(data, length); }
  void xdisplay_tilde_text(const char* data, std::size_t length) override {
    display_.xdisplay_tilde_text(data, length);
  }
  void display_text(const char* text) override { display_.display_text(text); }
  void process_ansi_m_code(uint32_t value) override { display_.process_ansi_m_code(value); }
  void reset_attributes() override { display_.reset_attributes(); }
  void clear_all() override { display_.clear_all(); }
  void suspend_updates() override { display_.suspend_updates(); }
  void resume_updates() override { display_.resume_updates(); }
  void follow_end() override { display_.follow_end(); }
  void refresh() override { display_.refresh(); }
  void parse_colorflash(const char* text) override { display_.parse_colorflash(text); }

 private:
  tessel_ansi_window& display_;
};
