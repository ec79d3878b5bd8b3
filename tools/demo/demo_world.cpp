/*
 * Holds the demo world's fixed data and the lookups over it: a row of facts for each direction,
 * the words that name each direction, seven rooms with their exits, and the dialogue texts. A
 * room's exits are indexed by kesl_demo_direction, and so is direction_table, so
 * kesl_demo_exit_mask can pair the two by position. Bad indexes are never an error here: an
 * out-of-range direction becomes "out" and an out-of-range room becomes the start room. Every text
 * is one string literal joined from colour macros, so its pointer stays valid for the whole
 * program. The name and class helpers match player input without regard to case and return an
 * empty string when they reject it.
 */
#include "tools/demo/demo_world.h"

#include <cctype>

#include "tools/demo/demo_colours.h"

// Short aliases keep the texts below readable; each stands next to string literals, so each DEMO_
// colour must itself expand to a string literal for the joining to compile.
#define RESET DEMO_RESET
#define GREEN DEMO_GREEN
#define YELLOW DEMO_YELLOW
#define BROWN DEMO_BROWN
#define CYAN DEMO_BRIGHT_CYAN
#define BLUE DEMO_BRIGHT_BLUE
#define RED DEMO_BRIGHT_RED
#define WHITE DEMO_WHITE
#define MAGENTA DEMO_MAGENTA
#define GREY DEMO_GREY

namespace {

// Indexed by kesl_demo_direction, so rows must stay in enum order. The eight compass directions
// carry walkfail numbers (north 0, east 1, south 2, west 3, diagonals 4 to 7); up, down and out
// carry -1. Because "out" has exit bit 0, it never changes a mask.
const kesl_demo_direction_info direction_table[demo_direction_count] = {
    {"north", "north", 0x01, 0},     {"north-east", "neast", 0x02, 4}, {"east", "east", 0x04, 1},
    {"south-east", "seast", 0x08, 5}, {"south", "south", 0x10, 2},      {"south-west", "swest", 0x20, 6},
    {"west", "west", 0x40, 3},        {"north-west", "nwest", 0x80, 7}, {"up", "up", 0x100, -1},
    {"down", "down", 0x200, -1},      {"out", "out", 0, -1},
};

// Every word that walks, with the direction it walks in.
struct direction_word {
  const char* word;
  int direction;
};
// Each word appears once, so the order of the search in kesl_demo_parse_direction doesn't change
// its result. "out" has no one-letter form, while "u" and "d" do.
const direction_word direction_words[] = {
    {"n", demo_north},       {"north", demo_north},      {"ne", demo_neast},        {"neast", demo_neast},
    {"northeast", demo_neast}, {"e", demo_east},         {"east", demo_east},       {"se", demo_seast},
    {"seast", demo_seast},   {"southeast", demo_seast},  {"s", demo_south},         {"south", demo_south},
    {"sw", demo_swest},      {"swest", demo_swest},      {"southwest", demo_swest}, {"w", demo_west},
    {"west", demo_west},     {"nw", demo_nwest},         {"nwest", demo_nwest},     {"northwest", demo_nwest},
    {"u", demo_up},          {"up", demo_up},            {"d", demo_down},          {"down", demo_down},
    {"out", demo_out},
};

// Marks a missing exit in rooms[].exits, the -1 that the header promises.
constexpr int none = -1;

// Exits in the order north, ne, east, se, south, sw, west, nw, up, down, out.
const kesl_demo_room rooms[] = {
    {"Lantern Square", "Vellmoor Town", true,
     "A cobbled square opens under the sky, ringed by iron " YELLOW "lanterns" RESET
     " that never quite go out.\n"
     "The " WHITE "Temple of the Quiet Flame" RESET " rises to the north, the smell of stew drifts from\n"
     "the " BROWN "Copper Kettle" RESET " to the east, and the south road runs to the town gate.\n"
     "Stalls of " GREEN "Market Row" RESET " crowd the west side.\n",
     {1, none, 2, none, 3, none, 4, none, none, none, none}},
    {"Temple Steps", "Vellmoor Town", true,
     "Broad white steps climb to a temple whose doors stand open. Inside, a single\n"
     BLUE "blue flame" RESET " burns without a sound. A narrow stair winds up into the " WHITE "bell tower" RESET
     ".\n"
     "Lantern Square lies to the south; Market Row bends away to the south-west.\n",
     {none, none, none, none, 0, 4, none, none, 5, none, none}},
    {"The Copper Kettle", "Vellmoor Town", false,
     "A low, warm common room. A " BROWN "copper kettle" RESET " the size of a barrel simmers over the\n"
     "hearth, and the innkeeper, " MAGENTA "Old Brannoc" RESET ", polishes the same mug he has polished\n"
     "for years. The door out to the square is to the west.\n",
     {none, none, none, none, none, none, 0, none, none, none, 0}},
    {"The South Gate", "Vellmoor Town", true,
     "Two squat towers guard the gate. A bored " RED "guard" RESET " leans on her spear and watches\n"
     "the fields beyond. The square is back to the north; a willow-lined path\n"
     "wanders off to the south-west.\n",
     {0, none, none, none, none, 6, none, none, none, none, none}},
    {"Market Row", "Vellmoor Town", true,
     "Stalls of " GREEN "herbs" RESET ", " YELLOW "brass trinkets" RESET " and " CYAN "river fish" RESET
     " line a crooked lane. Traders call\n"
     "out prices nobody pays. The square is to the east, the temple steps to the\n"
     "north-east.\n",
     {none, 1, 0, none, none, none, none, none, none, none, none}},
    {"The Bell Tower", "Vellmoor Town", false,
     "Wind whistles through the slats around a great " YELLOW "bronze bell" RESET ". From up here the\n"
     "whole town is laid out below you, and the fields roll on to a grey horizon.\n"
     "The stair leads back down.\n",
     {none, none, none, none, none, none, none, none, none, 1, none}},
    {"Willow Path", "Greywillow Fields", true,
     "The path runs between drooping " GREEN "willows" RESET " and a slow brown stream. Somewhere a\n"
     "frog complains. The town gate is back to the north-east; the rest of the\n"
     "world is not built yet.\n",
     {none, 3, none, none, none, none, none, none, none, none, none}},
};

// Follows the array, so a new room raises the count on its own. Any exit value of room_total or
// more would reach the start room through kesl_demo_room_at's clamp.
constexpr int room_total = static_cast<int>(sizeof rooms / sizeof rooms[0]);

// `a` may have no NUL, so the loop stops at whichever side ends first; the two are equal only if
// both end together. For example, "No" against "north" matches 'n' and 'o', then `a` ends while
// b[2] is 'r', so the result is false. Bytes go through unsigned char because passing a negative
// char to tolower is undefined.
bool equals_ignoring_case(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

const kesl_demo_direction_info& kesl_demo_direction_of(int direction) {
  // Both -1 and 11 give the "out" row, which has exit bit 0 and walkfail -1.
  if (direction < 0 || direction >= demo_direction_count) direction = demo_out;
  return direction_table[direction];
}

// An empty word or an unknown word returns -1, since no entry is empty.
int kesl_demo_parse_direction(std::string_view word) {
  for (const direction_word& entry : direction_words) {
    if (equals_ignoring_case(word, entry.word)) return entry.direction;
  }
  return -1;
}

int kesl_demo_room_count() { return room_total; }

const kesl_demo_room& kesl_demo_room_at(int index) {
  // Clamps rather than failing, so a room index read from elsewhere can't go out of bounds.
  if (index < 0 || index >= room_total) index = kesl_demo_start_room;
  return rooms[index];
}

// Temple Steps has exits south, south-west and up, so its mask is 0x10 | 0x20 | 0x100 = 0x130. The
// Copper Kettle has exits west and out, and gives only 0x40, because "out" adds bit 0.
int kesl_demo_exit_mask(const kesl_demo_room& room) {
  int mask = 0;
  for (int direction = 0; direction < demo_direction_count; ++direction) {
    if (room.exits[direction] != none) mask |= direction_table[direction].exit_bit;
  }
  return mask;
}

// The returned pointer is to a string literal, so callers must not free or change it.
const char* kesl_demo_welcome_screen() {
  return "\n"
         CYAN "        ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n" RESET
         YELLOW "              V E L L M O O R\n" RESET
         GREY "                 the demo world\n" RESET
         CYAN "        ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n" RESET
         "\n"
         "  A small town, a temple, an inn and a path into the fields: enough to\n"
         "  try the client's " GREEN "coloured text" RESET ", " RED "status bars" RESET ", " BLUE
         "direction buttons" RESET " and " MAGENTA "hints" RESET ".\n"
         "\n"
         "  New here? Answer " YELLOW "new" RESET " to create a character.\n"
         "\n";
}

const char* kesl_demo_name_prompt() { return WHITE "By what name do you wish to be known? " RESET; }

const char* kesl_demo_password_prompt() {
  return GREY "(Any password will do in the demo world; it is neither shown nor kept.)\n" RESET
         WHITE "Password: " RESET;
}

const char* kesl_demo_help_text() {
  return WHITE "Commands of the demo world\n" RESET
         "  " YELLOW "look" RESET " (l)             the room around you\n"
         "  " YELLOW "north" RESET ", " YELLOW "south" RESET ", ...     walk (n, ne, e, se, s, sw, w, nw, up, down, out)\n"
         "  " YELLOW "scan" RESET "                 what lies beyond the exits\n"
         "  " YELLOW "say" RESET " <text>           speak to the others in the room\n"
         "  " YELLOW "chat" RESET " <text>          talk to everyone in the world\n"
         "  " YELLOW "trade" RESET " <text>         post an offer on the trade channel\n"
         "  " YELLOW "who" RESET "                  who is in the world\n"
         "  " YELLOW "flood" RESET " <count>        that many coloured lines, as fast as they go\n"
         "  " YELLOW "recall" RESET "               back to Lantern Square\n"
         "  " YELLOW "dismiss" RESET "              send your companion away\n"
         "  " YELLOW "call" RESET "                 call your companion back\n"
         "  " YELLOW "spar" RESET "                 fight the training dummy\n"
         "  " YELLOW "quit" RESET "                 leave the world\n"
         "  " YELLOW "help me" RESET "              more commands\n";
}

const char* kesl_demo_more_help_text() {
  return WHITE "More commands of the demo world\n" RESET
         "  " YELLOW "recall" RESET "               pray to be taken back to Lantern Square\n"
         "  " YELLOW "quit -check" RESET "          ask whether you could leave here, without leaving\n"
         "  " YELLOW "quit -f" RESET "              leave the world at once\n"
         "  " YELLOW "inventory" RESET " (i)        what you carry (also the Inventory popup)\n"
         "  " YELLOW "notes" RESET "                your notes (the Notes popup in the Popups menu)\n"
         "  " YELLOW "forage" RESET "               search the ground for something to carry\n"
         "  " YELLOW "F1" RESET " to " YELLOW "F4" RESET "             look, scan, who, forage\n"
         "  " YELLOW "announce" RESET "             a stir in the world: your companion, a blow, a rumour\n"
         "  " YELLOW "help" RESET "                 the first commands again\n";
}

const char* kesl_demo_new_name_prompt() { return WHITE "What name shall your new character have? " RESET; }

const char* kesl_demo_class_prompt() {
  return WHITE "Choose a class: " YELLOW "warrior" WHITE ", " YELLOW "mage" WHITE " or " YELLOW "thief" WHITE
               "? " RESET;
}

// Length is checked before letters, so "war" fails without a partial match. The spelling returned
// comes from the list, not from the input, so "tHIEF" gives "Thief". Empty input matches no name
// and returns empty.
std::string kesl_demo_make_class(std::string_view text) {
  for (const char* name : {"Warrior", "Mage", "Thief"}) {
    std::string_view candidate(name);
    if (candidate.size() != text.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < text.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(text[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return name;
  }
  return {};
}

std::string kesl_demo_make_name(std::string_view text) {
  // Length is counted in bytes and checked first, so the limits are 2 to 16 bytes.
  if (text.size() < static_cast<std::size_t>(kesl_demo_min_name_length) ||
      text.size() > static_cast<std::size_t>(kesl_demo_max_name_length))
    return {};
  std::string name;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    // The 0x80 test comes before isalpha, so only ASCII letters pass whatever the locale. Any
    // digit, space or hyphen rejects the whole name.
    if (byte >= 0x80 || !std::isalpha(byte)) return {};
    // The first letter is raised and the rest lowered, so "aLDo" becomes "Aldo".
    name += static_cast<char>(name.empty() ? std::toupper(byte) : std::tolower(byte));
  }
  return name;
}
