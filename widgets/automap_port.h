#pragma once
// What the map widgets need from their owner, and what they tell it. The
// owner (the main window) answers from the session and the settings; every
// call but the session state has a harmless default, so a widget works with
// a partial owner.

class kesl_automap_port {
 public:
  virtual ~kesl_automap_port() = default;

  // The session state: 2 while the player is logged in. The map is drawn,
  // and walks by pointer accepted, only then.
  virtual int session_state() const = 0;
  // The player clicked a compass direction: `word` ("north", "up", ...) is
  // to run as the player's own typed command, shown in the game text when
  // `echo` is set (the map always asks for that).
  virtual void walk(const char* word, bool echo) {
    (void)word;
    (void)echo;
  }
  // A walk failed against a wall. Silent until there is a sound for it.
  virtual void play_wall_bump() {}
  // The cell size changed through the widget (zoom); the owner keeps it in
  // the character's settings.
  virtual void cell_size_changed(int cell_size) { (void)cell_size; }
  // The player closed the floating map frame: the map is hidden, and the
  // owner switches its display setting off.
  virtual void map_closed() {}
};
