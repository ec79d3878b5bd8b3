/*
 * Holds the fixed table of game web pages by command number and builds their addresses. Lookup
 * scans the table linearly, and the URL's host depends on the link's port.
 */
#include "app/web_links.h"

#include "session/default_hosts.h"

namespace {

// Ids run from 81 to 94 without gaps or repeats, so the first match in a scan is the only one.
constexpr kesl_web_link links[] = {
    {81, "/?dc", 80, "Opening the main Vellmoor web page in your browser..."},
    {82, "/forum", 80, "Opening the Vellmoor Player Forums in your browser..."},
    {83, "/guides?dc", 80, "Opening the Vellmoor Player Guides page in your browser..."},
    {84, "/help", 8080, "Opening the help page search engine in your browser..."},
    {85, "/maps?dc", 80, "Opening the Vellmoor Maps page in your web browser..."},
    {86, "/shops", 8080, "Opening the Vellmoor Stores and Shops page in your web browser..."},
    {87, "/spells", 8080, "Opening the Vellmoor Spells and Skills page in your web browser..."},
    {88, "/quests?dc", 80, "Opening the Vellmoor Quest Guides in your web browser..."},
    {89, "/areas", 8080, "Opening the Vellmoor Area list in your web browser..."},
    {90, "/rules", 8080, "Opening the Vellmoor Rules in your web browser..."},
    {91, "/commands", 8080, "Opening the Vellmoor Command list in your web browser..."},
    {92, "/socials", 8080, "Opening the Vellmoor Social list in your web browser..."},
    {93, "/faq", 8080, "Opening the Vellmoor FAQ in your web browser..."},
    {94, "/changes", 8080, "Opening the Vellmoor Changelog in your web browser..."},
};

}  // namespace

// The span views a static table, so it stays valid for the program's whole run.
std::span<const kesl_web_link> kesl_web_links() { return links; }

const kesl_web_link* kesl_find_web_link(int id) {
  for (const kesl_web_link& link : links)
    if (link.id == id) return &link;
  // Any id outside the table, such as 80 or 95, gives null.
  return nullptr;
}

std::string kesl_web_link_url(const kesl_web_link& link) {
  std::string url = "http://";
  // Port 80 uses the web site's host and leaves the port out of the URL. Any other port uses the
  // game domain with the port written out, so link 84 gives the game domain, ":8080" and then
  // "/help".
  if (link.port == 80) {
    url += kesl_default_web_site_host;
  } else {
    url += kesl_default_game_domain_host;
    url += ":" + std::to_string(link.port);
  }
  return url + link.path;
}
