// fuzz-libs: vellmoor_display
// ANSI and tilde text of any bytes. Oracles: the view only ever gets text
// bytes (TAB, LF, 28..126); the render list holds exactly what the view got,
// in records of valid attributes no longer than a record may be; feeding the
// same bytes in small blocks, with a suspension in the middle, ends in the
// same view and the same records; the text log is the recorded text; a
// display on a text model, whose render list reads its text back from the
// model, records and logs exactly what the plain display does; and that
// model, fed a block at a time, holds exactly the rows and colours of a model
// fed piece by piece, and both displays keep the same unfinished line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "display/ansi_model_text.h"
#include "display/ansi_text.h"
#include "display/log_export.h"
#include "tests/display/piecewise_model_text.h"

namespace {

class view_string : public kesl_ansi_text {
 public:
  view_string() { reset_attributes(); }
  std::string view;

 protected:
  void output_text(const char* text) override { view += text; }
  void output_colors(const kesl_color&, const kesl_color&) override {}
  void output_clear() override { view.clear(); }
  void output_show_end() override {}
  int output_visible_rows() const override { return 2; }
};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string recorded(kesl_ansi_text& d) {
  std::string all;
  for (const kesl_render_list* r = d.render_list().first(); r; r = r->next) {
    check(r->length <= static_cast<size_t>(kesl_ansi_text::run_capacity));
    check(r->length > 0);
    check(r->flags == 0 || r->flags == 2 || r->flags == 4 || r->flags == 8 || r->flags == 16);
    check(r->color_code == 0 || (r->color_code >= 49 && r->color_code <= 55));
    all.append(r->text, r->length);
  }
  return all;
}

std::string coloured_rows(const kesl_text_model& model) {
  std::string all;
  for (size_t row = 0; row < model.row_count(); ++row) {
    model.for_each_run(row, [&all](const char* text, size_t length, const kesl_color& c) {
      all += '<' + std::to_string(c.r) + ',' + std::to_string(c.g) + ',' + std::to_string(c.b) + '>';
      all.append(text, length);
    });
    all += '|';
  }
  return all;
}

void feed(kesl_ansi_text& d, bool tilde, const char* data, size_t size) {
  if (tilde) {
    d.xdisplay_tilde_text(data, size);
  } else {
    d.xdisplay_ansi_text(data, size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool tilde = data[0] & 1;
  const bool suspend = data[0] & 2;
  const size_t block = 1 + data[1] % 64;
  const char* text = reinterpret_cast<const char*>(data + 2);
  size -= 2;

  view_string whole;
  feed(whole, tilde, text, size);
  for (unsigned char c : whole.view) check(c == '\t' || c == '\n' || (c >= 28 && c <= 126));
  check(recorded(whole) == whole.view);

  view_string pieces;
  for (size_t at = 0; at < size; at += block) {
    if (suspend && at >= size / 3 && !pieces.updates_suspended() && at < 2 * size / 3) pieces.suspend_updates();
    if (suspend && at >= 2 * size / 3 && pieces.updates_suspended()) pieces.resume_updates();
    feed(pieces, tilde, text + at, size - at < block ? size - at : block);
  }
  if (pieces.updates_suspended()) pieces.resume_updates();
  check(pieces.view == whole.view);
  check(recorded(pieces) == recorded(whole));

  kesl_string_log_output log_text, log_html;
  check(whole.write_log(kesl_log_format::text, log_text, 0));
  check(log_text.text() == whole.view);
  check(whole.write_log(kesl_log_format::html, log_html, 0));

  kesl_text_model model, piecewise_model;
  int widths[256] = {};
  for (int c = 32; c <= 126; ++c) widths[c] = 7;
  for (kesl_text_model* m : {&model, &piecewise_model}) {
    m->set_font_metrics(widths, 10);
    m->set_client_size(200, 20);  // two rows, as the plain view says (a reset feeds rows)
  }
  kesl_ansi_model_text on_model(model);
  piecewise_model_text piecewise(piecewise_model);
  for (kesl_ansi_text* d : {static_cast<kesl_ansi_text*>(&on_model), static_cast<kesl_ansi_text*>(&piecewise)}) {
    for (size_t at = 0; at < size; at += block) {
      if (suspend && at >= size / 3 && !d->updates_suspended() && at < 2 * size / 3) d->suspend_updates();
      if (suspend && at >= 2 * size / 3 && d->updates_suspended()) d->resume_updates();
      feed(*d, tilde, text + at, size - at < block ? size - at : block);
    }
    if (d->updates_suspended()) d->resume_updates();
  }
  check(coloured_rows(model) == coloured_rows(piecewise_model));
  check(model.stored_bytes() == piecewise_model.stored_bytes());
  check(on_model.unfinished_line() == piecewise.unfinished_line());
  check(on_model.unfinished_line() == pieces.unfinished_line());
  check(recorded(on_model) == recorded(whole));
  kesl_string_log_output model_text, model_html;
  check(on_model.write_log(kesl_log_format::text, model_text, 0));
  check(model_text.text() == log_text.text());
  // Suspending ends a run, so the records' bounds are those of the plain
  // display fed the same way.
  kesl_string_log_output pieces_html;
  check(pieces.write_log(kesl_log_format::html, pieces_html, 0));
  check(on_model.write_log(kesl_log_format::html, model_html, 0));
  check(model_html.text() == pieces_html.text());
  return 0;
}
