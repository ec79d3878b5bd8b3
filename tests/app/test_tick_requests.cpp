// Work that the main window defers to its next tick: opening the browser and
// showing a line the server has not finished.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/browser_request.h"
#include "support/log_capture.h"
#include "app/unfinished_line_watch.h"

// The request starts not pending; open_url stores the address and logs it in the form "open_url()
// - '<address>'.", and take() clears the pending flag again.
TEST(browser_request, remembers_the_address_for_the_next_tick) {
  log_capture log(2);
  auto request = std::make_unique<kesl_browser_request>();
  EXPECT_FALSE(request->pending());
  request->open_url("http://www.vellmoor.example/?dc");
  EXPECT_TRUE(request->pending());
  EXPECT_STREQ(request->url(), "http://www.vellmoor.example/?dc");
  EXPECT_TRUE(log.contains("open_url() - 'http://www.vellmoor.example/?dc'.\n"));
  request->take();
  EXPECT_FALSE(request->pending());
}

TEST(browser_request, an_address_is_cut_at_1023_characters_and_logged_as_text) {
  log_capture log(2);
  auto request = std::make_unique<kesl_browser_request>();
  std::string long_url = "http://x.example/" + std::string(2000, '%');
  request->open_url(long_url.c_str());
  EXPECT_EQ(std::string(request->url()), long_url.substr(0, 1023));
  EXPECT_TRUE(log.contains(long_url.substr(0, 1023) + "'.\n"));  // '%' is not taken as a format
}

// The free function open_url fills the one request that kesl_app_browser_request() returns, and
// the test takes it at the end so the request is left not pending.
TEST(browser_request, the_process_wide_open_url_fills_the_shared_request) {
  open_url("https://docs.example/");
  EXPECT_TRUE(kesl_app_browser_request().pending());
  EXPECT_STREQ(kesl_app_browser_request().url(), "https://docs.example/");
  kesl_app_browser_request().take();
}

// Only consecutive true ticks count; the third returns true and sets the count back to zero, so a
// fourth true tick starts a new run of three.
TEST(unfinished_line_watch, shows_the_line_after_three_ticks_in_a_row) {
  kesl_unfinished_line_watch watch;
  EXPECT_FALSE(watch.tick(true));
  EXPECT_FALSE(watch.tick(true));
  EXPECT_TRUE(watch.tick(true));
  EXPECT_EQ(watch.ticks(), 0);  // counting starts over
  EXPECT_FALSE(watch.tick(true));
}

// A false tick breaks the run: after two true ticks it returns false, and three more true ticks
// are needed before the watch fires.
TEST(unfinished_line_watch, a_tick_without_an_unfinished_line_resets_the_count) {
  kesl_unfinished_line_watch watch;
  watch.tick(true);
  watch.tick(true);
  EXPECT_FALSE(watch.tick(false));
  EXPECT_FALSE(watch.tick(true));
  EXPECT_FALSE(watch.tick(true));
  EXPECT_TRUE(watch.tick(true));
}
