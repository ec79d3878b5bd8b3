/*
 * Dispatches each tag the parser found, by exact name, to the automap, group, experience,
 * popup-diversion or button handlers. The output target is shared state. "append" and "divert"
 * switch it to a named popup, and "unappend" and "undivert" switch it back to the main display. A
 * diverted popup resumes drawing only at "undivert".
 */
#include "session/dispatch_tags.h"

#include <cstring>
#include <string>

#include "core/log.h"
#include "session/dispatch_status.h"
#include "session/output_target.h"
#include "session/session_ports.h"

namespace {

// Button numbers beyond this are not numbers of any button.
constexpr int max_button_number = 9999;

// The number after a button tag's prefix: digits only, from 1; else 0.
int button_number(const char* digits) {
  // An empty number, any non-digit, or a value past 9999 gives 0; stopping at 9999 also keeps n
  // from overflowing. Example: "12" gives 12, and "10000" gives 0.
  if (!*digits) return 0;
  int n = 0;
  for (const char* p = digits; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    n = n * 10 + (*p - '0');
    if (n > max_button_number) return 0;
  }
  return n;
}

// The number of a hint tooltip tag ("b<n>t"), from 1; else 0.
int tooltip_button_number(const char* digits) {
  const std::size_t length = std::strlen(digits);
  // Example: "12t" drops the t and reads "12" as 12, while "t" alone is too short.
  if (length < 2 || digits[length - 1] != 't') return 0;
  return button_number(std::string(digits, length - 1).c_str());
}

// "append" and "divert" name a popup window; without one the player is told.
bool divert_to_popup(kesl_session_context& context, const char* name) {
  if (context.target.use_popup(name)) return true;
  // On failure the text goes back to the main display, which gets the apology with its attributes
  // reset.
  context.target.use_main_display();
  if (kesl_session_text_display* main = context.ports.displays->main_display()) {
    main->reset_attributes();
    main->display_text("\n");
    main->display_text("Sorry, no popup window by that name has been defined.\n");
    main->display_text("\n");
    main->refresh();
  }
  return false;
}

}  // namespace

void kesl_process_tagged_data(kesl_session_context& context, const char* tag, const char* data, std::size_t length) {
  if (!tag) return;
  // Null data is treated as empty with length 0, so every handler gets a string.
  if (!data) {
    data = "";
    length = 0;
  }
  const kesl_session_ports& ports = context.ports;
  if (std::strcmp(tag, "map") == 0) {
    ports.automap->parse_map(data, length);
  } else if (std::strcmp(tag, "group") == 0) {
    ports.group->parse(data, length);
  } else if (std::strcmp(tag, "xpp") == 0) {
    kesl_update_experience(context, data);
  } else if (std::strcmp(tag, "append") == 0) {
    divert_to_popup(context, data);
  } else if (std::strcmp(tag, "divert") == 0) {
    // The popup is refilled from scratch: drawing waits until "undivert".
    kesl_session_text_display* popup = divert_to_popup(context, data) ? context.target.display() : nullptr;
    if (popup) {
      popup->suspend_updates();
      popup->clear_all();
    }
  } else if (std::strcmp(tag, "unappend") == 0) {
    if (kesl_session_text_display* display = context.target.display()) {
      display->refresh();
      display->follow_end();
    }
    context.target.use_main_display();
  } else if (std::strcmp(tag, "undivert") == 0) {
    if (kesl_session_text_display* display = context.target.display()) {
      display->refresh();
      display->resume_updates();
    }
    context.target.use_main_display();
  } else if (std::strncmp(tag, "bf", 2) == 0 && button_number(tag + 2) > 0) {
    ports.buttons->setup_fkey_button(button_number(tag + 2), data, length);
  } else if (tag[0] == 'b' && button_number(tag + 1) > 0) {
    ports.buttons->setup_hint_button(button_number(tag + 1), data, length);
  } else if (tag[0] == 'b' && tooltip_button_number(tag + 1) > 0) {
    ports.buttons->set_hint_tooltip(tooltip_button_number(tag + 1), data, length);
  } else {
    kesl_log_at(2, "Warning in kesl_mw::process_tagged_data(), no handler for tag '%s'.\n", tag);
  }
}
