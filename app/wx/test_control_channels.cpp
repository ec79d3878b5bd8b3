/*
 * Writes the channel window's tabs and the placeholder, with the text of each one's display, as
 * dump lines, and presses a tab found by name. Names pass through printable both when dumped and
 * when compared in a click, so a name copied from a dump line can be used as the argument to click
 * tab.
 */
#include "app/wx/test_control_channels.h"

#include <wx/event.h>

#include "app/wx/kesl_mw.h"
#include "app/wx/mw_channels.h"
#include "app/wx/test_control.h"
#include "display/wx/channel_window.h"

namespace {

// Bytes below 32 and 127 become '?', e.g. "a\tb" gives "a?b"; bytes 128 and up stay, so UTF-8
// names pass unchanged.
std::string printable(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return out;
}

// A null panel, or one without a display, adds no lines.
void add_lines(std::string& out, const kesl_channel_window_panel* panel) {
  const kesl_channel_display* display = panel ? panel->display() : nullptr;
  if (!display) return;
  const kesl_text_model& model = display->model();
  for (std::size_t line = 0; line < model.source_line_count(); ++line) {
    out += "tab_line ";
    out += model.source_line_text(line);
    out += '\n';
  }
}

// The current tab is reported as "current" even when its button also shows new text.
const char* state_of(const kesl_channel_window& window, const kesl_tabbed_window_single_panel* panel) {
  if (panel == window.current()) return "current";
  const kesl_tabbed_window_tab_button* tab = panel->tab_button();
  return tab && tab->new_text() ? "marked" : "plain";
}

}  // namespace

std::string kesl_test_control_channel_dump(kesl_mw& window) {
  const kesl_mw_channels* channels = window.channels();
  if (!channels) return {};
  const kesl_channel_window& tabs = channels->window();
  std::string out = std::string("channel_window ") + kesl_test_control_flag(tabs.visible()) + "\n";
  for (kesl_tabbed_window_single_panel* panel : tabs.tabs()) {
    out += "tab " + std::to_string(panel->page) + " " + state_of(tabs, panel) + " " +
           printable(panel->name()) + "\n";
    add_lines(out, static_cast<kesl_channel_window_panel*>(panel));
  }
  if (const kesl_tabbed_window_single_panel* placeholder = tabs.placeholder()) {
    out += std::string("placeholder ") + (placeholder->shown() ? "1 " : "0 ") +
           printable(placeholder->name()) + "\n";
    add_lines(out, static_cast<const kesl_channel_window_panel*>(placeholder));
  }
  return out;
}

bool kesl_test_control_click_tab(kesl_mw& window, std::string_view name) {
  const kesl_mw_channels* channels = window.channels();
  if (!channels) return false;
  for (kesl_tabbed_window_single_panel* panel : channels->window().tabs()) {
    kesl_tabbed_window_tab_button* tab = panel->tab_button();
    // Tabs without a button or with a hidden one are skipped; only the first tab whose name
    // matches is pressed.
    if (printable(panel->name()) != name || !tab || !tab->IsShown()) continue;
    const wxSize size = tab->GetClientSize();
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
      wxMouseEvent event(type);
      event.SetEventObject(tab);
      // A quarter of the width and half the height, e.g. (20, 10) on an 80 by 20 tab.
      event.SetPosition(wxPoint(size.GetWidth() / 4, size.GetHeight() / 2));
      event.m_leftDown = type == wxEVT_LEFT_DOWN;
      tab->ProcessWindowEvent(event);
    }
    return true;
  }
  return false;
}
