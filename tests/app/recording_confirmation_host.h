#pragma once
// A stand-in for the main window behind the confirmations: records the
// commands sent, the shutdowns and the dialogs shown, in order.

#include <string>
#include <vector>

#include "app/confirmations.h"

struct recording_confirmation_host : kesl_confirmation_host {
  bool link_up = true;
  std::vector<std::string> calls;
  bool connected() const override { return link_up; }
  void process_command(const char* text, bool echo) override {
    calls.push_back(std::string("send '") + text + "'" + (echo ? " echo" : ""));
  }
  void system_shutdown_handler() override { calls.push_back("shutdown"); }
  void show_confirmation(kesl_confirmation d) override { calls.push_back("show " + std::to_string(int(d))); }
};
