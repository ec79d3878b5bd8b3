#pragma once
// The game's web pages that the menus and the logo open in the browser, by
// command number, with the message shown once the browser was started.

#include <span>
#include <string>

struct kesl_web_link {
  int id;
  const char* path;
  int port;  // 80: the web site's host; 8080: the game's domain
  const char* message;
};

std::span<const kesl_web_link> kesl_web_links();
// The link with a command number, or null.
const kesl_web_link* kesl_find_web_link(int id);
// "http://host[:8080]/path" for a link.
std::string kesl_web_link_url(const kesl_web_link& link);

// The logo opens the main page.
inline constexpr int kesl_web_link_main_page = 81;
