#include "display/ansi_text.h"

#include <array>
#include <cstring>

#include "core/atomic_file.h"
#include "core/byte_scan.h"
#include "core/log.h"

namespace {

enum class byte_action : uint8_t { collect, dot, line_feed, drop, escape };

// What a byte does in the normal parse state. TAB and 28..126 are text in
// ANSI streams; tilde streams treat "~" as their escape character instead
// and drop ESC with the other control bytes. High bytes show as ".".
constexpr std::array<byte_action, 256> make_actions(bool tilde) {
  std::array<byte_action, 256> table{};
  for (int c = 0; c < 256; ++c) {
    if (c == '\t' || (c >= 28 && c <= 126)) {
      table[c] = byte_action::collect;
    } else if (c >= 128) {
      table[c] = byte_action::dot;
    } else {
      table[c] = byte_action::drop;
    }
  }
  table['\n'] = byte_action::line_feed;
  if (tilde) {
    table['~'] = byte_action::escape;
  } else {
    table[27] = byte_action::escape;
  }
  return table;
}

constexpr std::array<byte_action, 256> ansi_actions = make_actions(false);
constexpr std::array<byte_action, 256> tilde_actions = make_actions(true);

// Bytes that end a stretch of plain text.
constexpr std::array<bool, 256> make_run_ends(const std::array<byte_action, 256>& actions) {
  std::array<bool, 256> ends{};
  for (int c = 0; c < 256; ++c) ends[c] = actions[c] != byte_action::collect;
  return ends;
}

constexpr std::array<bool, 256> ansi_run_ends = make_run_ends(ansi_actions);
constexpr std::array<bool, 256> tilde_run_ends = make_run_ends(tilde_actions);

// Stretches that go straight from the block into the view's model also end
// at a tab, which the model expands, so that the model never has to look
// into a stretch again.
constexpr std::array<bool, 256> with_tab(std::array<bool, 256> ends) {
  ends['\t'] = true;
  return ends;
}
constexpr std::array<bool, 256> ansi_direct_ends = with_tab(ansi_run_ends);
constexpr std::array<bool, 256> tilde_direct_ends = with_tab(tilde_run_ends);

// Printable ASCII never ends a stretch; the tilde does in tilde text. TAB
// is a false alarm the tables sort out (it is rare in game text), except
// for stretches that go straight into the model, which it ends.
constexpr auto may_end_ansi_run = [](auto chunk) {
  return kesl_byte_scan::below(chunk, 28) | kesl_byte_scan::above(chunk, 126);
};
constexpr auto may_end_tilde_run = [](auto chunk) {
  return may_end_ansi_run(chunk) | kesl_byte_scan::equal(chunk, '~');
};

// Guards the line buffer against a line_completed() that shows text itself.
bool feeding_line_buffer = false;

}  // namespace

kesl_ansi_text::kesl_ansi_text() {
  pending_.reserve(run_capacity);
  line_.reserve(256);
}

// ------------------------------------------------------------------ parsing

void kesl_ansi_text::xdisplay_ansi_text(const char* data, size_t length) {
  if (!data || length == 0) return;
  text_received_ = true;
  parse(data, length, false);
}

void kesl_ansi_text::xdisplay_tilde_text(const char* data, size_t length) {
  if (!data || length == 0) return;
  text_received_ = true;
  parse(data, length, true);
}

void kesl_ansi_text::parse(const char* data, size_t length, bool tilde) {
  kesl_text_model* const model = suspended_ || batch_ ? nullptr : output_model();
  if (!model) {
    parse_block(data, length, tilde);
    return;
  }
  refresh_palette();
  {
    kesl_text_model::append_batch batch(*model);
    struct batch_scope {
      kesl_ansi_text& display;
      ~batch_scope() {
        display.batch_ = nullptr;
        display.batch_palette_ = nullptr;
      }
    } scope{*this};
    batch_ = &batch;
    batch_palette_ = &kesl_ansi_current_palette();
    line_hook_ = line_hook_in_use();
    parse_block(data, length, tilde);
  }
  output_text_added();
}

void kesl_ansi_text::parse_block(const char* data, size_t length, bool tilde) {
  const std::array<byte_action, 256>& actions = tilde ? tilde_actions : ansi_actions;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (state_ == parse_state::escape) {
      if (!tilde) {
        ansi_escape_byte(c);
        continue;
      }
      if (!tilde_escape_byte(c)) continue;
    }
    switch (actions[c]) {
      case byte_action::collect:
        if (batch_ && c != '\t') {
          // Into the model straight from the block, with its line feed.
          const char* const stop =
              tilde ? kesl_byte_scan::find_stop(data + i + 1, data + length, tilde_direct_ends, may_end_tilde_run)
                    : kesl_byte_scan::find_stop(data + i + 1, data + length, ansi_direct_ends, may_end_ansi_run);
          size_t end = static_cast<size_t>(stop - data);
          if (end < length && data[end] == '\n') ++end;
          show_run(data + i, end - i);
          i = end - 1;
          break;
        }
        // Plain text usually comes in long stretches: copy them at once.
        {
          const size_t room = static_cast<size_t>(scratch_capacity - scratch_length_);
          const size_t limit = length - i < room ? length : i + room;
          const char* const stop =
              tilde ? kesl_byte_scan::find_stop(data + i + 1, data + limit, tilde_run_ends, may_end_tilde_run)
                    : kesl_byte_scan::find_stop(data + i + 1, data + limit, ansi_run_ends, may_end_ansi_run);
          const size_t end = static_cast<size_t>(stop - data);
          std::memcpy(scratch_ + scratch_length_, data + i, end - i);
          scratch_length_ += static_cast<int>(end - i);
          if (scratch_length_ >= scratch_capacity) flush_scratch();
          i = end - 1;
        }
        break;
      case byte_action::dot:
        collect('.');
        break;
      case byte_action::line_feed:
        if (batch_) {
          show_run(data + i, 1);
          break;
        }
        collect('\n');
        flush_scratch();
        break;
      case byte_action::drop:
        break;
      case byte_action::escape:
        flush_scratch();
        if (!tilde) {
          // Most codes arrive whole: read them at once.
          const size_t used = read_whole_code(data + i + 1, data + length);
          if (used > 0) {
            i += used;
            break;
          }
        }
        state_ = parse_state::escape;
        escape_substate_ = 0;
        parameter_ = 0;
        break;
    }
  }
  flush_scratch();
}

size_t kesl_ansi_text::read_whole_code(const char* from, const char* end) {
  if (from == end || *from != '[') return 0;
  uint32_t value = 0;
  for (const char* at = from + 1; at < end; ++at) {
    const unsigned char c = static_cast<unsigned char>(*at);
    if (c < '0' || c > '9') {
      if (c == 'm') process_ansi_m_code(value);
      else end_code(c, value);
      return static_cast<size_t>(at + 1 - from);
    }
    value = add_hex_digit(value, c - '0');
  }
  return 0;
}

void kesl_ansi_text::end_code(unsigned char c, uint32_t value) {
  if (c == 'm') {
    process_ansi_m_code(value);
    return;
  }
  kesl_log_at(2, "xdisplay_ansi_text() - ignoring unhandled ansi code %d.\n", c);
  // A semicolon ends the sequence after its first parameter, which still
  // applies: ESC[1;31m gives bold, and "31m" shows as text.
  if (c == ';') process_ansi_m_code(value);
}

void kesl_ansi_text::ansi_escape_byte(unsigned char c) {
  if (escape_substate_ == 0) {
    if (c == '[') {
      escape_substate_ = 1;
      return;
    }
    state_ = parse_state::normal;
    if (c == 'c') {
      reset_screen();
    } else {
      kesl_log_at(2, "process_nonbracket_ansi_code() - got unhandled code %d.\n", c);
    }
    return;
  }
  if (c >= '0' && c <= '9') {
    // The decimal digits are read as hexadecimal: "31" gives 0x31.
    parameter_ = add_hex_digit(parameter_, c - '0');
    return;
  }
  state_ = parse_state::normal;
  end_code(c, parameter_);
}

bool kesl_ansi_text::tilde_escape_byte(unsigned char c) {
  state_ = parse_state::normal;
  switch (c) {
    case 'B': color_code_ = KESL_ANSI_BLUE; break;
    case 'C': color_code_ = KESL_ANSI_CYAN; break;
    case 'F': flags_ = KESL_ANSI_DIM; break;
    case 'G': color_code_ = KESL_ANSI_GREEN; break;
    case 'H': flags_ = KESL_ANSI_BOLD; break;
    case 'O':
      flags_ = KESL_ANSI_NONE;
      color_code_ = KESL_ANSI_DEFAULT;
      break;
    case 'P': color_code_ = KESL_ANSI_PURPLE; break;
    case 'R': color_code_ = KESL_ANSI_RED; break;
    case 'W': color_code_ = KESL_ANSI_WHITE; break;
    case 'Y': color_code_ = KESL_ANSI_YELLOW; break;
    case '~':
      collect('~');
      return false;
    default:
      // Not a code: the tilde is text, and so is what follows it.
      collect('~');
      return true;
  }
  process_color_state_change();
  return false;
}

void kesl_ansi_text::collect(char c) {
  scratch_[scratch_length_++] = c;
  if (scratch_length_ >= scratch_capacity) flush_scratch();
}

void kesl_ansi_text::flush_scratch() {
  if (scratch_length_ == 0) return;
  // Control bytes, NUL among them, never reach the scratch buffer, so its
  // length is that of the C string it becomes.
  const size_t length = static_cast<size_t>(scratch_length_);
  scratch_[length] = '\0';
  scratch_length_ = 0;
  show_text(scratch_, length, true);
}

// ESC c: normal white, and the old text scrolled out of sight.
void kesl_ansi_text::reset_screen() {
  reset_attributes();
  const int rows = output_visible_rows();
  const std::string feeds(static_cast<size_t>(2 * (rows > 0 ? rows : 1) + 1), '\n');
  display_text(feeds.c_str());
}

// --------------------------------------------------------------- attributes

void kesl_ansi_text::process_ansi_m_code(uint32_t value) {
  switch (value) {
    case 0:
      flags_ = KESL_ANSI_NONE;
      color_code_ = KESL_ANSI_DEFAULT;
      break;
    case 1: flags_ = KESL_ANSI_BOLD; break;
    case 2: flags_ = KESL_ANSI_DIM; break;
    case 5: flags_ = KESL_ANSI_BLINK; break;
    case 7: flags_ = KESL_ANSI_REVERSE; break;
    case 0x22: flags_ = KESL_ANSI_NONE; break;
    case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37:
      color_code_ = static_cast<int>(value);
      break;
    default:
      kesl_log_at(2, "error in kesl_ansi_display::process_ansi_m_code() - bad value '%d'.\n",
                  static_cast<int>(value));
      break;
  }
  process_color_state_change();
}

void kesl_ansi_text::set_ansi_attributes(uint32_t first, uint32_t second) {
  process_ansi_m_code(first);
  process_ansi_m_code(second);
}

void kesl_ansi_text::reset_attributes() {
  flags_ = KESL_ANSI_NONE;
  // Yellow first, so that white is always a change and reaches the view.
  color_code_ = KESL_ANSI_YELLOW;
  process_color_state_change();
  color_code_ = KESL_ANSI_WHITE;
  process_color_state_change();
}

void kesl_ansi_text::process_color_state_change() {
  const int slot = kesl_ansi_color_slot(color_code_);
  if (slot < 0) {
    kesl_log_at(2, "error in kesl_ansi_display::process_color_state_change() - bad color '%d'?\n",
                color_code_);
    return;
  }
  if (flags_ == last_flags_ && color_code_ == last_color_code_) return;
  pick_current_color(slot);
  last_flags_ = flags_;
  last_color_code_ = color_code_;
}

void kesl_ansi_text::pick_current_color(int slot) {
  if (batch_palette_) {
    // The palette was checked when the block began.
    current_rgb_ = batch_palette_->pick(slot, flags_);
  } else {
    palette_generation_ = kesl_ansi_palette_generation();
    current_rgb_ = kesl_ansi_current_palette().pick(slot, flags_);
  }
  if (pending_length_ == 0) {
    pending_flags_ = flags_;
    pending_color_code_ = color_code_;
    pending_rgb_ = current_rgb_;
  }
  if (suspended_) return;
  if (batch_) batch_->model().set_text_colors(current_rgb_, background_for(flags_));
  else output_colors(kesl_color::from_rgb(current_rgb_), background_for(flags_));
}

// A palette selected since the colour was picked applies to the text that
// comes now.
void kesl_ansi_text::refresh_palette() {
  if (palette_generation_ == kesl_ansi_palette_generation()) return;
  const int slot = kesl_ansi_color_slot(color_code_);
  if (slot < 0) return;
  const uint32_t before = current_rgb_;
  palette_generation_ = kesl_ansi_palette_generation();
  if (kesl_ansi_current_palette().pick(slot, flags_) != before) pick_current_color(slot);
}

// ---------------------------------------------------------- showing text

void kesl_ansi_text::display_text(const char* text) {
  if (!text) return;
  display_text(text, std::strlen(text));
}

void kesl_ansi_text::display_text(const char* text, size_t length) { show_text(text, length, false); }

// The pending run takes the current attributes, or ends when they changed.
inline void kesl_ansi_text::start_piece() {
  if (pending_length_ == 0) {
    pending_flags_ = flags_;
    pending_color_code_ = color_code_;
    pending_rgb_ = current_rgb_;
  } else if (flags_ != pending_flags_ || current_rgb_ != pending_rgb_) {
    render_flush();
  }
}

// The piece joins the pending run and the line buffer; `lent`: the model
// stored it exactly, from `model_start` of its stored bytes on.
inline void kesl_ansi_text::finish_piece(const char* text, size_t length, bool one_line, bool lent,
                                         uint64_t model_start) {
  if (length > 0) {
    // Mostly the text continues the pending run right where the model's
    // copy of it ends.
    if (lent && pending_lent_ && pending_length_ > 0 && model_start == pending_model_start_ + pending_length_ &&
        length <= run_capacity - pending_length_) {
      pending_length_ += length;
    } else if (lent && pending_length_ == 0 && length <= run_capacity) {
      pending_lent_ = true;
      pending_model_start_ = model_start;
      pending_length_ = length;
    } else {
      add_to_pending(text, length, lent, model_start);
    }
  }
  if (one_line && batch_ && !line_hook_ && lent && length > 0) {
    // Nobody hears completed lines: the line buffer need only know the
    // unfinished line once the block is in, and the model holds its text.
    if (text[length - 1] == '\n') {
      line_.clear();
      line_in_model_ = false;
      return;
    }
    if (line_in_model_ && model_start != line_in_model_to_) take_line_from_model();
    if (!line_in_model_) {
      line_in_model_ = true;
      line_model_ = &batch_->model();
      line_in_model_from_ = model_start;
    }
    line_in_model_to_ = model_start + length;
    return;
  }
  take_line_from_model();
  if (one_line) feed_one_line(text, length);
  else feed_line_buffer(text, length);
}

// The part of the unfinished line that was left in the model goes into the
// line buffer.
void kesl_ansi_text::take_line_from_model() const {
  if (!line_in_model_) return;
  line_in_model_ = false;
  const size_t room = line_capacity - line_.size();
  const uint64_t wanted = line_in_model_to_ - line_in_model_from_;
  const size_t count = wanted < room ? static_cast<size_t>(wanted) : room;
  const size_t had = line_.size();
  line_.resize(had + count);
  kesl_text_model::stream_cursor at = line_model_->cursor_at(line_in_model_from_);
  line_.resize(had + line_model_->read_stored(at, line_.data() + had, count));
}

const std::string& kesl_ansi_text::unfinished_line() const {
  take_line_from_model();
  return line_;
}

void kesl_ansi_text::show_run(const char* text, size_t length) {
  if (scratch_length_ > 0) flush_scratch();
  if (suspended_) {
    show_text(text, length, true);
    return;
  }
  start_piece();
  const kesl_text_model& model = batch_->model();
  const uint64_t model_start = model.stored_bytes();
  batch_->append_plain_line_piece(text, length);
  // Without a tab, only dropped leading line feeds make the model store less.
  finish_piece(text, length, true, model.stored_bytes() - model_start == length, model_start);
}

void kesl_ansi_text::show_text(const char* text, size_t length, bool one_line) {
  if (length > 0) {
    // A block going into the model checked the palette once, at its start.
    if (!batch_) refresh_palette();
    start_piece();
  }
  bool lent = false;
  uint64_t model_start = 0;
  if (!suspended_) {
    const kesl_text_model* model = batch_ ? &batch_->model() : output_model();
    uint64_t tabs_before = 0;
    if (model) {
      model_start = model->stored_bytes();
      tabs_before = model->tabs_expanded();
    }
    if (batch_) batch_->append(text, length);
    else output_text(text, length);
    // Stored exactly as given: nothing dropped, no tab expanded.
    lent = model && model->stored_bytes() - model_start == length && model->tabs_expanded() == tabs_before;
  }
  finish_piece(text, length, one_line, lent, model_start);
}

// A run longer than a record continues in the next record, so nothing of it
// is lost from logs or from a replay after suspension. Text the model holds
// exactly is not copied: the record will lend it from there.
void kesl_ansi_text::add_to_pending(const char* text, size_t length, bool lent, uint64_t model_start) {
  while (length > 0) {
    size_t room = run_capacity - pending_length_;
    if (room == 0) {
      render_flush();
      room = run_capacity;
    }
    const size_t take = length < room ? length : room;
    if (pending_length_ == 0) {
      pending_lent_ = lent;
      pending_model_start_ = model_start;
    } else if (pending_lent_ && (!lent || model_start != pending_model_start_ + pending_length_)) {
      copy_pending_from_model();
    }
    if (!pending_lent_) pending_.append(text, take);
    pending_length_ += take;
    text += take;
    length -= take;
    model_start += take;
  }
}

// The pending run can no longer be lent: it takes its own copy of the text
// stored so far.
void kesl_ansi_text::copy_pending_from_model() {
  const kesl_text_model* model = batch_ ? &batch_->model() : output_model();
  pending_.resize(pending_length_);
  size_t copied = 0;
  if (model) {
    kesl_text_model::stream_cursor at = model->cursor_at(pending_model_start_);
    copied = model->read_stored(at, pending_.data(), pending_length_);
  }
  pending_.resize(copied);
  pending_length_ = copied;
  pending_lent_ = false;
}

void kesl_ansi_text::render_flush() {
  if (pending_length_ == 0) {
    kesl_log_at(2, "kesl_ansi_display - render_flush() - temp space was empty, WTF?\n");
    return;
  }
  if (pending_lent_ && pending_model_start_ < records_.lent_end()) copy_pending_from_model();
  if (pending_lent_) {
    records_.append_lent(pending_model_start_, pending_length_, pending_rgb_, pending_flags_, pending_color_code_);
  } else {
    records_.append(pending_.data(), pending_.size(), pending_rgb_, pending_flags_, pending_color_code_);
  }
  ++records_changes_;
  pending_.clear();
  pending_length_ = 0;
  pending_lent_ = false;
  pending_flags_ = flags_;
  pending_color_code_ = color_code_;
  pending_rgb_ = current_rgb_;
}

void kesl_ansi_text::feed_line_buffer(const char* text, size_t length) {
  if (feeding_line_buffer) return;
  feeding_line_buffer = true;
  const char* end = text + length;
  while (text < end) {
    const char* feed = static_cast<const char*>(std::memchr(text, '\n', end - text));
    const char* stop = feed ? feed : end;
    const size_t room = line_capacity - line_.size();
    const size_t take = static_cast<size_t>(stop - text) < room ? stop - text : room;
    line_.append(text, take);
    if (!feed) break;
    complete_line();
    line_.clear();
    text = feed + 1;
  }
  feeding_line_buffer = false;
}

// The same for text with a line feed at most at its end, without a search.
void kesl_ansi_text::feed_one_line(const char* text, size_t length) {
  if (feeding_line_buffer || length == 0) return;
  const bool line_end = text[length - 1] == '\n';
  const size_t body = length - (line_end ? 1 : 0);
  const size_t room = line_capacity - line_.size();
  line_.append(text, body < room ? body : room);
  if (!line_end) return;
  feeding_line_buffer = true;
  complete_line();
  line_.clear();
  feeding_line_buffer = false;
}

void kesl_ansi_text::complete_line() {
  if (!batch_ || !line_hook_) {
    line_completed(line_.c_str());
    return;
  }
  kesl_text_model::append_batch* const batch = batch_;
  batch_ = nullptr;
  batch_palette_ = nullptr;
  batch->unlocked([this] { line_completed(line_.c_str()); });
  batch_ = batch;
  // The hook may have chosen another palette.
  refresh_palette();
  batch_palette_ = &kesl_ansi_current_palette();
}

void kesl_ansi_text::line_completed(const char*) {}

// ------------------------------------------------------ the whole display

void kesl_ansi_text::clear_all() {
  pending_.clear();
  pending_length_ = 0;
  line_.clear();
  line_in_model_ = false;
  pending_lent_ = false;
  records_.clear();
  ++records_changes_;
  saved_position_valid_ = false;
  if (!suspended_) output_clear();
  current_rgb_ = pending_rgb_ = 0;
  color_code_ = pending_color_code_ = KESL_ANSI_DEFAULT;
  flags_ = pending_flags_ = KESL_ANSI_NONE;
  reset_attributes();
}

void kesl_ansi_text::suspend_updates() {
  if (suspended_) {
    kesl_log_at(2, "Error in kesl_ansi_display::suspend_updates(), updates already suspended.\n");
    return;
  }
  if (pending_length_ > 0) render_flush();
  saved_position_ = records_.end();
  saved_position_valid_ = true;
  suspended_ = true;
}

void kesl_ansi_text::resume_updates() {
  if (!suspended_) {
    kesl_log_at(2, "Error in kesl_ansi_display::resume_updates(), updates not suspended.\n");
    return;
  }
  if (pending_length_ > 0) render_flush();
  suspended_ = false;
  if (!saved_position_valid_) {
    output_clear();
    replay(kesl_compact_render_list::begin());
  } else {
    replay(saved_position_);
  }
  output_show_end();
  saved_position_valid_ = false;
  // The replay left the view in the last record's colours; new text must
  // come in the current ones, which may have changed since.
  output_colors(kesl_color::from_rgb(current_rgb_), background_for(flags_));
}

// What is replayed was recorded while suspended, so it holds its own text;
// a lent record would still read right, as its text is copied out first.
void kesl_ansi_text::replay(kesl_compact_render_list::position from) {
  records_.for_each(from, output_model(), [this](const kesl_render_list& r) {
    output_colors(kesl_color(r.red, r.green, r.blue), background_for(r.flags));
    output_text(r.text);
    return true;
  });
}

// ------------------------------------------------------------------- logs

const kesl_render_list_store& kesl_ansi_text::render_list() {
  if (pending_length_ > 0) render_flush();
  if (linked_changes_ != records_changes_) {
    linked_.clear();
    records_.for_each(kesl_compact_render_list::begin(), output_model(), [this](const kesl_render_list& r) {
      const uint32_t rgb = (static_cast<uint32_t>(r.red) << 16) | (static_cast<uint32_t>(r.green) << 8) |
                           static_cast<uint32_t>(r.blue);
      linked_.append(r.text, r.length, rgb, r.flags, r.color_code);
      return true;
    });
    linked_changes_ = records_changes_;
  }
  return linked_;
}

// Every record, the pending run flushed first, without a linked copy.
kesl_render_list_walk kesl_ansi_text::all_records() {
  if (pending_length_ > 0) render_flush();
  return [this](const kesl_render_list_visitor& visit) {
    return records_.for_each(kesl_compact_render_list::begin(), output_model(), visit);
  };
}

bool kesl_ansi_text::write_log(kesl_log_format format, kesl_log_output& out, std::time_t when) {
  if (format == kesl_log_format::text) return kesl_write_text_log(all_records(), out);
  return kesl_write_html_log(all_records(), kesl_ansi_current_palette(), kesl_log_time_text(when).c_str(), out);
}

bool kesl_ansi_text::write_html_log(kesl_atomic_file& file) {
  kesl_file_log_output out(file);
  const bool written = write_log(kesl_log_format::html, out, std::time(nullptr));
  return out.flush() && written;
}

bool kesl_ansi_text::write_text_log(kesl_atomic_file& file) {
  kesl_file_log_output out(file);
  const bool written = write_log(kesl_log_format::text, out, std::time(nullptr));
  return out.flush() && written;
}

bool kesl_ansi_text::save_log(const std::string& path, kesl_log_format format, std::string* error) {
  return kesl_save_log(path, format, all_records(), kesl_ansi_current_palette(), std::time(nullptr), error);
}
