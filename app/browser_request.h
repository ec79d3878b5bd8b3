#pragma once
// Opening a web page is never done inside the event that asked for it (a menu
// click, a link in the scrollback): the address is remembered here and the
// next main-window tick starts the browser.

#include <string>

class kesl_browser_request {
 public:
  static constexpr int url_bytes = 1024;

  // Remembers the address (at most 1,023 characters) and marks it pending.
  // `message` (may be null) is what the player is told once the browser started.
  void open_url(const char* url, const char* message = nullptr);
  bool pending() const { return pending_; }
  const char* url() const { return url_; }
  const std::string& message() const { return message_; }
  // Clears the pending flag; the address stays readable until the next request.
  void take() { pending_ = false; }

 private:
  char url_[url_bytes] = {};
  std::string message_;
  bool pending_ = false;
};

// The process-wide request that the main window's tick carries out.
kesl_browser_request& kesl_app_browser_request();
// Asks for `url` to be opened in the browser at the next tick; `message`
// (may be null) is shown once it started.
void open_url(const char* url, const char* message = nullptr);
