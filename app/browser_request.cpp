/*
 * Fills the one process-wide browser request, which the free open_url below forwards to.
 */
#include "app/browser_request.h"

#include "core/log.h"

void kesl_browser_request::open_url(const char* url, const char* message) {
  message_ = message ? message : "";
  if (url == nullptr) url = "";
  int length = 0;
  // Copies at most url_bytes - 1 characters so the terminator fits: a 2,000-character address
  // keeps its first 1,023.
  while (url[length] != '\0' && length < url_bytes - 1) {
    url_[length] = url[length];
    length++;
  }
  url_[length] = '\0';
  kesl_log_at(2, "open_url() - '%s'.\n", url_);
  pending_ = true;
}

kesl_browser_request& kesl_app_browser_request() {
  static kesl_browser_request request;
  return request;
}

void open_url(const char* url, const char* message) { kesl_app_browser_request().open_url(url, message); }
