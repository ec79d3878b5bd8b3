#include "widgets/automap_map.h"

#include "core/log.h"

const kesl_automap_direction kesl_automap_directions[8] = {
    {'A', "north", 0, -1},     {'B', "east", 1, 0},       {'C', "south", 0, 1},
    {'D', "west", -1, 0},      {'E', "northeast", 1, -1}, {'F', "southeast", 1, 1},
    {'G', "southwest", -1, 1}, {'H', "northwest", -1, -1},
};

namespace {

constexpr unsigned char line_feed = '\n';

// Reads the map text line by line. A line ends at its LF; a character beyond
// the line's maximum, or the end of the text before the LF, is logged and the
// rest of the line skipped. The LFs after a line are skipped as well, so blank
// lines take no row.
class map_reader {
 public:
  map_reader(const unsigned char* data, size_t length) : data_(data), length_(length) {}

  bool at_end() const { return pos_ >= length_; }
  bool next(unsigned char& c) {
    if (at_end()) return false;
    c = data_[pos_++];
    return true;
  }

  // Calls store(index, byte) for up to `max` characters of the line.
  template <class Store>
  void line(int max, const char* section, Store store) {
    for (int count = 0;; ++count) {
      if (at_end()) {
        bogus(0, section);
        return;
      }
      const unsigned char c = data_[pos_];
      if (c == line_feed) break;
      if (count == max) {
        bogus(c, section);
        while (!at_end() && data_[pos_] != line_feed) ++pos_;
        break;
      }
      store(count, c);
      ++pos_;
    }
    while (!at_end() && data_[pos_] == line_feed) ++pos_;
  }

  // Up to `rows` lines; the section ends early when the text does.
  template <class Store>
  void section(int rows, int max, const char* name, Store store) {
    for (int row = 0; row < rows && !at_end(); ++row)
      line(max, name, [&](int index, unsigned char c) { store(row, index, c); });
  }

 private:
  static void bogus(int code, const char* section) {
    kesl_log_at(2,
                "Error in kesl_automap_renderer::display_socket_data() - bogus char '%d' found in "
                "section %s.\n",
                code, section);
  }

  const unsigned char* data_;
  size_t length_;
  size_t pos_ = 0;
};

int value_of(unsigned char c) { return static_cast<int>(c) - 64; }

}  // namespace

kesl_automap_parsed kesl_parse_automap(const unsigned char* data, size_t length) {
  kesl_automap_parsed result;
  if (data == nullptr) return result;
  map_reader reader(data, length);
  kesl_automap_grid& grid = result.grid;

  reader.next(result.slide_letter);
  // Links between vertically neighbouring rooms: rows y = 0, 2, .., 22.
  reader.section(12, 11, "1", [&](int row, int i, unsigned char c) {
    grid.at(2 * i + 1, 2 * row)[0] = value_of(c);
  });
  // Links between horizontally neighbouring rooms: rows y = 1, 3, .., 21.
  reader.section(11, 12, "2", [&](int row, int i, unsigned char c) {
    grid.at(2 * i, 2 * row + 1)[0] = value_of(c);
  });
  reader.section(12, 12, "2a", [&](int row, int i, unsigned char c) {
    grid.at(2 * i, 2 * row)[KESL_CORNER_NW_SE] = c & 63;
  });
  reader.section(12, 12, "2b", [&](int row, int i, unsigned char c) {
    grid.at(2 * i, 2 * row)[KESL_CORNER_NE_SW] = c & 63;
  });
  // Rooms: four characters per room, taken one by one, so a group cut short
  // keeps the values it has.
  reader.section(11, 44, "3", [&](int row, int i, unsigned char c) {
    grid.at(2 * (i / 4) + 1, 2 * row + 1)[i % 4] = value_of(c);
  });
  unsigned char effect = 0;
  if (reader.next(effect)) result.effect_kind = value_of(effect);
  return result;
}

kesl_automap_offset kesl_automap_slide_offset(unsigned char letter, int cell_size) {
  if (letter < 'A' || letter > 'H') return {};
  const kesl_automap_direction& d = kesl_automap_directions[letter - 'A'];
  return {-2 * cell_size * d.vx, -2 * cell_size * d.vy};
}

kesl_automap_offset kesl_automap_bump_offset(int direction, int cell_size) {
  if (direction < 0 || direction > 7) return {};
  const kesl_automap_direction& d = kesl_automap_directions[direction];
  return {2 * d.vx * cell_size / 3, 2 * d.vy * cell_size / 3};
}
