/*
 * Runs the "savelog" line by handing the menus, for one click of the Save Logfile item, a dialog
 * object that answers with the line's path and filter. The menus get the toolkit's dialogs back
 * once the click returns.
 */
#include "app/wx/test_control_log_save.h"

#include <string>

#include "app/wx/file_font_dialogs.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/mw_menus.h"
#include "core/log.h"

namespace {

// Passed to the menus' click() as the command number of the Save Logfile item.
constexpr int save_logfile_item = 3;

// Answers the save dialog once with the given choice; the font dialog is
// never asked through it.
struct answered_log_dialog : kesl_file_font_dialogs {
  std::string path;
  bool plain_text = false;

  bool choose_log_file(wxWindow*, std::string* chosen, bool* text) override {
    *chosen = path;
    *text = plain_text;
    return true;
  }
  bool choose_font(wxWindow*, const wxFont&, wxFont*) override { return false; }
};

}  // namespace

bool kesl_test_control_log_save_line(kesl_mw& window, std::string_view line) {
  constexpr std::string_view command = "savelog ";
  if (line.substr(0, command.size()) != command) return false;
  std::string_view rest = line.substr(command.size());
  const std::size_t blank = rest.find(' ');
  const std::string_view format = rest.substr(0, blank);
  answered_log_dialog dialog;
  dialog.plain_text = format == "text";
  // Rejected: no blank, nothing after it, a format other than html or text, or no menus. The line
  // is still reported as handled, so it is not tried as another command.
  if (blank == std::string_view::npos || blank + 1 == rest.size() || (format != "html" && format != "text") ||
      !window.menus()) {
    kesl_log_at(1, "test control: savelog wants html or text and a path.\n");
    return true;
  }
  dialog.path = std::string(rest.substr(blank + 1));
  window.menus()->set_dialogs(&dialog);
  if (!window.menus()->click(save_logfile_item)) kesl_log_at(1, "test control: no Save Logfile item to click.\n");
  // The dialog is local to this function, so the menus must not keep a pointer to it after return.
  window.menus()->set_dialogs(nullptr);
  return true;
}
