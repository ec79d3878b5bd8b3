#pragma once
// The file and font dialogs the menus open, behind an interface so that
// tests can answer them without a person at the screen.

#include <string>

#include <wx/font.h>

class wxWindow;

class kesl_file_font_dialogs {
 public:
  virtual ~kesl_file_font_dialogs() = default;

  // "Save Logfile": false on Cancel. `plain_text` tells which filter the
  // player chose ("Save as Plain Text" rather than "Save as HTML").
  virtual bool choose_log_file(wxWindow* parent, std::string* path, bool* plain_text) = 0;
  // A font dialog starting from `start`; false on Cancel.
  virtual bool choose_font(wxWindow* parent, const wxFont& start, wxFont* chosen) = 0;
};

// The toolkit's own modal dialogs.
kesl_file_font_dialogs& kesl_toolkit_file_font_dialogs();
