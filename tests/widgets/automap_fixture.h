#pragma once
// Helpers for the map tests: a builder of well-formed map text, an owner that
// records what the map tells it, and a terrain table set for one test.

#include <ostream>
#include <string>
#include <vector>

#include "widgets/automap_map.h"
#include "widgets/automap_port.h"
#include "widgets/automap_terrain.h"

// Map text from a grid. Links default to 0 and corners to 4 (no diagonal).
class automap_text_builder {
 public:
  automap_text_builder() {
    for (int y = 0; y < kesl_automap_grid_cells; y += 2)
      for (int x = 0; x < kesl_automap_grid_cells; x += 2) grid_.at(x, y) = {4, 4, 0, 0, 0};
  }

  automap_text_builder& letter(char c) {
    letter_ = c;
    return *this;
  }
  automap_text_builder& effect(int kind) {
    effect_ = kind;
    return *this;
  }
  automap_text_builder& room(int x, int y, int terrain, int seed, int flags = 0, int markers = 0) {
    grid_.at(x, y) = {terrain, flags, seed, markers, 0};
    return *this;
  }
  automap_text_builder& link(int x, int y, int code) {
    grid_.at(x, y)[0] = code;
    return *this;
  }
  automap_text_builder& corner(int x, int y, int nw_se, int ne_sw) {
    grid_.at(x, y)[0] = nw_se;
    grid_.at(x, y)[1] = ne_sw;
    return *this;
  }
  const kesl_automap_grid& grid() const { return grid_; }

  std::string text() const {
    std::string t(1, letter_);
    auto put = [&t](int v) { t += static_cast<char>(v + 64); };
    for (int y = 0; y < 23; y += 2, t += '\n')
      for (int x = 1; x < 23; x += 2) put(grid_.value(x, y, 0));
    for (int y = 1; y < 23; y += 2, t += '\n')
      for (int x = 0; x < 23; x += 2) put(grid_.value(x, y, 0));
    for (int k = 0; k < 2; ++k)
      for (int y = 0; y < 23; y += 2, t += '\n')
        for (int x = 0; x < 23; x += 2) put(grid_.value(x, y, k));
    for (int y = 1; y < 23; y += 2, t += '\n')
      for (int x = 1; x < 23; x += 2)
        for (int i = 0; i < 4; ++i) put(grid_.value(x, y, i));
    if (effect_ != 0) put(effect_);
    return t;
  }

 private:
  kesl_automap_grid grid_;
  char letter_ = '-';
  int effect_ = 0;
};

class recording_automap_port : public kesl_automap_port {
 public:
  int session_state() const override { return state; }
  // Each walk as its word, with " (echo)" when it asked for an echo.
  void walk(const char* word, bool echo) override { walks.push_back(std::string(word) + (echo ? " (echo)" : "")); }
  void play_wall_bump() override { ++bumps; }
  void cell_size_changed(int cell_size) override { sizes.push_back(cell_size); }
  void map_closed() override { ++closed; }

  int state = 2;
  std::vector<std::string> walks;
  int bumps = 0;
  std::vector<int> sizes;
  int closed = 0;
};

// Sets the process-wide terrain table for one test and empties it afterwards.
class scoped_terrain {
 public:
  scoped_terrain(std::vector<uint32_t> main, std::vector<uint32_t> shade = {},
                 std::vector<uint32_t> light = {}) {
    shade.resize(main.size());
    light.resize(main.size());
    kesl_automap_terrain().set(main, main, shade, light);
  }
  ~scoped_terrain() { kesl_automap_terrain().clear(); }
  scoped_terrain(const scoped_terrain&) = delete;
  scoped_terrain& operator=(const scoped_terrain&) = delete;
};

inline void PrintTo(const kesl_automap_offset& o, std::ostream* os) { *os << "(" << o.x << ", " << o.y << ")"; }
