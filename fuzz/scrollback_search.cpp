// fuzz-libs: vellmoor_display
// Searching scrollback text: the first byte picks the case rule, the bytes up
// to the first NUL are the search text, the rest are lines. Every match found
// lies inside its line and equals the search text (folded when case is
// ignored); stepping back and forth ends within as many steps as there are
// bytes.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/scrollback_search.h"

namespace {

class lines_of : public kesl_source_lines {
 public:
  explicit lines_of(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  size_t line_count() const override { return lines_.size(); }
  std::string_view line_text(size_t line) const override {
    return line < lines_.size() ? std::string_view(lines_[line]) : std::string_view();
  }

 private:
  std::vector<std::string> lines_;
};

bool same(std::string_view a, std::string_view b, bool match_case) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (match_case ? x != y : std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

void check(const lines_of& lines, const std::string& needle, bool match_case, const kesl_search_match& m) {
  if (m.line >= lines.line_count()) __builtin_trap();
  const std::string_view text = lines.line_text(m.line);
  if (m.column + m.length > text.size() || !same(text.substr(m.column, m.length), needle, match_case))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool match_case = data[0] & 1;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = rest.find('\0');
  const std::string needle = rest.substr(0, split);
  std::vector<std::string> text;
  if (split != std::string::npos) {
    std::string body = rest.substr(split + 1);
    for (size_t at = 0; at <= body.size();) {
      size_t end = body.find('\n', at);
      if (end == std::string::npos) end = body.size();
      text.push_back(body.substr(at, end - at));
      at = end + 1;
    }
  }
  const lines_of lines(std::move(text));
  kesl_scrollback_search search(lines);
  search.start(needle, match_case, data[0] >> 1 < lines.line_count() ? data[0] >> 1 : kesl_scrollback_search::end_of_scrollback);
  size_t steps = 0;
  while (const auto m = search.previous()) {
    check(lines, needle, match_case, *m);
    if (++steps > size) __builtin_trap();
  }
  steps = 0;
  while (const auto m = search.next()) {
    check(lines, needle, match_case, *m);
    if (++steps > size) __builtin_trap();
  }
  for (const kesl_search_match& m : search.matches_in(0, lines.line_count())) check(lines, needle, match_case, m);
  return 0;
}
