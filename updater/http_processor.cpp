/*
 * Parses HTTP/1.x messages byte by byte and builds outgoing requests and responses, reporting to
 * its owner through a table of callbacks. Incoming bytes pass through process_input, which
 * assembles lines with assemble_line and hands each one to handle_line; handle_line routes it to
 * start_message, parse_header_line, end_of_headers or handle_chunk_line. Body bytes skip line
 * assembly and go through deliver_body to content_data_received, and complete_message then calls
 * message_complete and, when a close was agreed, close_connection. Outgoing headers are queued
 * into output_ by start_http_request or start_http_response, and get_output drains that queue,
 * pulling body pieces through pull_tx_body. Flags such as failed_, finished_, in_headers_,
 * in_body_ and chunk_state_ are shared by both paths, so a new request is refused while a message
 * is still open, and process_connection_closed must be called at a close so that a body without a
 * length can finish.
 */
#include "updater/http_processor.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/base64.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/words.h"

namespace {

// Used only as the class name in report texts.
constexpr const char* class_name = "kesl_http_data_processor_oline";
// These limits truncate texts through cut() rather than reject them; for example, a 300-character
// reason phrase keeps its first 255 characters.
constexpr std::size_t max_text = 255;
constexpr std::size_t max_method = 31;
constexpr std::size_t max_credential = 63;
constexpr std::size_t max_cookie_name = 63;

// Only space and tab count as blanks, because CR and LF never reach a stored line.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// ASCII-only lowering, so results do not depend on the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares whole strings, so "closed" does not match "close"; a length mismatch returns at once.
bool equals_ignoring_case(const std::string& a, const char* b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// If text is shorter than prefix, its terminating NUL differs from the prefix character, so the
// loop returns false before it reads past the text.
bool starts_ignoring_case(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (lower(*text) != lower(*prefix)) return false;
  return true;
}

std::string cut(const std::string& text, std::size_t limit) { return text.size() > limit ? text.substr(0, limit) : text; }

// The words of a text, split at blanks and tabs.
std::vector<std::string> split_words(const std::string& text) {
  // Runs of blanks are skipped, so "  a\tb " gives {"a", "b"} and an empty or all-blank text gives
  // no words.
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && is_blank(text[at])) ++at;
    std::size_t start = at;
    while (at < text.size() && !is_blank(text[at])) ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

// The value of a header line: the text after its name word, "," and ";" read
// as blanks when asked.
std::string header_value(const std::string& line, bool separators_as_blanks) {
  // A null result from next_arg leaves the value empty instead of failing.
  const char* rest = next_arg(line.c_str());
  std::string value = rest ? rest : "";
  // Turning separators into blanks lets split_words break "close,te" into the two words "close"
  // and "te".
  if (separators_as_blanks)
    for (char& c : value)
      if (c == ',' || c == ';') c = ' ';
  return value;
}

// A whole word of decimal digits as a non-negative value not above `limit`.
bool parse_decimal(const std::string& word, int64_t limit, int64_t* out) {
  // An empty word is not a number.
  if (word.empty()) return false;
  int64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    int digit = c - '0';
    // Checks before multiplying, because value*10+digit stays within limit only when value <=
    // (limit-digit)/10. With limit INT_MAX, value 214748364 and digit 8 give 214748363, which is
    // rejected, while digit 7 passes and yields 2147483647.
    if (value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *out = value;
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A chunk-size line: leading blanks, hex digits, then anything (extensions).
// 0 when there are no digits, -1 when the size does not fit, else 1.
int parse_chunk_size(const std::string& line, int64_t* out) {
  std::size_t at = 0;
  while (at < line.size() && is_blank(line[at])) ++at;
  // Returns 0 when no hex digit follows the blanks, so an empty line is a bad size line.
  if (at >= line.size() || hex_value(line[at]) < 0) return 0;
  int64_t value = 0;
  for (; at < line.size() && hex_value(line[at]) >= 0; ++at) {
    // Rejects a digit when the shift would pass INT64_MAX; sixteen 'f' digits fail on the last
    // one. Extensions are ignored, so "1a;x=y" gives 26.
    if (value > (INT64_MAX >> 4)) return -1;
    value = (value << 4) | hex_value(line[at]);
  }
  *out = value;
  return 1;
}

// Matches the bare media type only, because the caller has already stripped parameters; an unknown
// type gives content_other.
int content_type_of(const std::string& value) {
  static const struct {
    const char* name;
    int code;
  } table[] = {
      {"text/plain", kesl_http_data_processor_oline::content_text_plain},
      {"text/html", kesl_http_data_processor_oline::content_text_html},
      {"application/x-www-form-urlencoded", kesl_http_data_processor_oline::content_form_urlencoded},
      {"application/xml", kesl_http_data_processor_oline::content_application_xml},
      {"application/rss+xml", kesl_http_data_processor_oline::content_rss_xml},
      {"application/json", kesl_http_data_processor_oline::content_json},
      {"application/octet-stream", kesl_http_data_processor_oline::content_octet_stream},
  };
  for (const auto& entry : table)
    if (equals_ignoring_case(value, entry.name)) return entry.code;
  return kesl_http_data_processor_oline::content_other;
}

// "HTTP/1.0" 10, "HTTP/1.1" 11, "HTTP/" and another number 20; a word that
// is no version at all is reported and also gives 20.
int version_of(const std::string& word) {
  // "HTTP/2" gives 20 without a report; "HTTP/" alone or "HTTP/x" is reported and also gives 20.
  if (equals_ignoring_case(word, "HTTP/1.0")) return 10;
  if (equals_ignoring_case(word, "HTTP/1.1")) return 11;
  if (starts_ignoring_case(word.c_str(), "HTTP/") && word.size() > 5) {
    bool number = true;
    for (std::size_t i = 5; i < word.size(); ++i)
      if (!((word[i] >= '0' && word[i] <= '9') || word[i] == '.')) number = false;
    if (number) return 20;
  }
  library_code_notifyf(KESL_PERR, KESL_MOD_HTTP,
                       "Warning in %s::try_extract_http_version_number(), got bad http version '%s'.", class_name,
                       word.c_str());
  return 20;
}

// Bytes outside 33..126, including space and every non-ASCII byte, become "%" plus two lowercase
// hex digits, so a space becomes "%20". A "%" already in the path is copied unchanged. The
// four-byte buffer holds the three characters and the NUL.
void escape_path(const char* path, std::string* out) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
    if (*p < 33 || *p > 126) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02x", *p);
      out->append(escaped);
    } else {
      out->push_back(static_cast<char>(*p));
    }
  }
}

}  // namespace

kesl_http_data_processor_oline::kesl_http_data_processor_oline() = default;

kesl_http_data_processor_oline::kesl_http_data_processor_oline(const callbacks& handlers, void* user)
    : handlers_(handlers), user_(user) {}

// Replaces both the handler table and the user pointer that every callback receives.
void kesl_http_data_processor_oline::set_callbacks(const callbacks& handlers, void* user) {
  handlers_ = handlers;
  user_ = user;
}

void kesl_http_data_processor_oline::set_basic_credentials(const char* user, const char* password) {
  // A null user or password is taken as empty, and each is cut to 63 characters.
  basic_user_ = cut(user ? user : "", max_credential);
  basic_password_ = cut(password ? password : "", max_credential);
}

void kesl_http_data_processor_oline::add_outgoing_cookie(const char* name_value) {
  // A null cookie is ignored; the rest are kept in order and each is sent with every later
  // request.
  if (name_value) outgoing_cookies_.push_back(cut(name_value, max_text));
}

void kesl_http_data_processor_oline::queue(const std::string& text) {
  // Output only accumulates here; get_output is what hands it to the caller.
  output_.store(text.data(), static_cast<int>(text.size()));
}

bool kesl_http_data_processor_oline::start_http_GET(const char* host, const char* path) {
  return start_http_request("GET", host, path);
}

bool kesl_http_data_processor_oline::start_http_request(const char* method, const char* host, const char* path) {
  // A new request is refused after a failure, in the middle of a message, or while a response to
  // the previous request is still awaited.
  if (failed_ || in_headers_ || in_body_ || (awaiting_response_ && !finished_)) {
    library_code_notifyf(KESL_SOFTFAIL, KESL_MOD_HTTP,
                         "Error in %s, attempt to '%s' without completing previous message.", class_name,
                         "start_http_GET");
    return false;
  }
  // A null or empty path is sent as "/".
  if (path == nullptr || *path == '\0') path = "/";
  request_method_ = cut(method ? method : "GET", max_method);
  // method_ is also set because start_message keeps method_ in client role, while request_method_
  // drives the HEAD check in end_of_headers.
  method_ = request_method_;

  std::string text = request_method_ + " ";
  escape_path(path, &text);
  text += http10_mode_ ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n";
  text += "Host: ";
  text += host ? host : "";
  // Requests built here carry no body, so the length is always zero.
  text += "\r\nContent-Length: 0\r\n";
  // Sends Basic authorization when either part is set, encoding "user:password" in base64.
  if (!basic_user_.empty() || !basic_password_.empty()) {
    const std::string pair = basic_user_ + ":" + basic_password_;
    string_buffer encoded(200);
    kesl_base64_encode(pair.data(), pair.size(), &encoded);
    text += "Authorization: Basic ";
    text += encoded.c_str();
    text += "\r\n";
  }
  // Asks the server to send the body without compression, since the body is passed on exactly as
  // received.
  text += "Accept-Encoding: identity\r\n";
  if (expect_continue_option_) text += "Expect: 100-continue\r\n";
  // Setting close_after_response_ makes complete_message call close_connection once the final
  // response has arrived.
  if (http10_mode_ || last_peer_version_ < 11 || close_requested_by_owner_) {
    text += "Connection: close\r\n";
    close_after_response_ = true;
  }
  // Each stored cookie is sent under the header name "Set-Cookie".
  for (const std::string& cookie : outgoing_cookies_) text += "Set-Cookie: " + cookie + "\r\n";
  text += "\r\n";

  // client_role_ makes start_message demand a status line and keep method_ between messages.
  client_role_ = true;
  awaiting_response_ = true;
  queue(text);
  return true;
}

bool kesl_http_data_processor_oline::start_http_response(int status, const char* reason, int64_t content_length,
                                                          bool chunked) {
  // A new response is refused while a previous body is still being sent or after the processor
  // finished or failed.
  if (failed_ || finished_ || sending_body_) return false;
  char status_text[16];
  // Sixteen bytes hold any int in decimal, sign included.
  std::snprintf(status_text, sizeof status_text, "%d", status);
  std::string text = http10_mode_ ? "HTTP/1.0 " : "HTTP/1.1 ";
  text += status_text;
  text += " ";
  text += cut(reason && *reason ? reason : "OK", max_text);
  text += "\r\n";
  // A peer speaking 1.0 cannot read chunks: its body runs until the close.
  const bool use_chunks = chunked && !http10_mode_ && peer_version_ != 10;
  if (use_chunks) {
    text += "Transfer-Encoding: chunked\r\n";
  } else if (!chunked) {
    char length_text[32];
    // A negative length is written as 0.
    std::snprintf(length_text, sizeof length_text, "%" PRId64, content_length < 0 ? 0 : content_length);
    text += "Content-Length: ";
    text += length_text;
    text += "\r\n";
  }
  if (http10_mode_ || close_requested_ || (chunked && !use_chunks)) {
    text += "Connection: close\r\n";
    close_after_sending_ = true;
  }
  text += "\r\n";
  queue(text);
  sending_chunked_ = use_chunks;
  // -1 marks a body without a length, sent either in chunks or until the close.
  send_remaining_ = chunked ? -1 : (content_length < 0 ? 0 : content_length);
  // With a length of 0 and no chunks there is no body phase, so get_output can close right after
  // the headers.
  sending_body_ = chunked || send_remaining_ > 0;
  return true;
}

// Leaves every parse state; from then on process_input, process_connection_closed and get_output
// return -1.
void kesl_http_data_processor_oline::fail(const char* text, unsigned flags) {
  if (text) library_code_notify(text, flags, KESL_MOD_HTTP);
  failed_ = true;
  in_body_ = false;
  in_headers_ = false;
}

// Reports `format` with the current line as its one "%s" argument, then fails.
void kesl_http_data_processor_oline::fail_line(const char* format, unsigned flags) {
  // format must contain exactly one "%s", which receives the current line.
  library_code_notifyf(flags, KESL_MOD_HTTP, format, line_.c_str());
  fail(nullptr, flags);
}

// CR, LF, CRLF and LFCR each end a line. The first end byte is only remembered, and the next byte
// decides: its partner is consumed as part of the end, while any other byte is left unconsumed and
// read again as the start of the next line. So "A\nB" reports "A" on 'B' and then stores 'B', and
// "\r\r" reports an empty line after the first CR. A line is therefore handled only once the byte
// after its end has been seen.
bool kesl_http_data_processor_oline::assemble_line(char byte, bool* consumed) {
  if (previous_end_ != 0) {
    const char partner = previous_end_ == '\r' ? '\n' : '\r';
    previous_end_ = 0;
    *consumed = (byte == partner);
    return true;
  }
  *consumed = true;
  if (byte == '\r' || byte == '\n') {
    previous_end_ = byte;
    return false;
  }
  // Bytes past max_line_length are dropped, so an overlong line is truncated without an error.
  if (line_.size() < static_cast<std::size_t>(max_line_length)) line_.push_back(byte);
  return false;
}

bool kesl_http_data_processor_oline::complete_pending_line_end() {
  if (previous_end_ == 0) return false;
  previous_end_ = 0;
  return true;
}

// Returns the number of bytes consumed, -1 on failure, or 0 once finished or for no data. The loop
// stops as soon as finished_ is set, so the bytes after an answered bad request are left
// unconsumed.
int kesl_http_data_processor_oline::process_input(const char* data, int length) {
  if (failed_) return -1;
  if (finished_ || data == nullptr || length <= 0) return 0;
  int at = 0;
  while (at < length && !failed_ && !finished_) {
    // Raw body bytes bypass line assembly: the whole body when it is not chunked, otherwise only
    // chunk data (state 2) outside the trailers. Size lines, chunk ends and trailers are read as
    // lines.
    const bool body_bytes = in_body_ && (!chunked_ || (chunk_state_ == 2 && !in_trailers_));
    if (body_bytes) {
      at += deliver_body(data + at, length - at);
      continue;
    }
    bool consumed = false;
    const bool line_done = assemble_line(data[at], &consumed);
    // A byte that was not consumed is examined again on the next pass.
    if (consumed) ++at;
    if (line_done) handle_line();
  }
  if (failed_) return -1;
  return at;
}

// Returns 1 when the close completed a body that had no length, 0 when nothing was open, and -1 on
// failure.
int kesl_http_data_processor_oline::process_connection_closed() {
  if (failed_) return -1;
  if (finished_) return 0;
  // A line whose lone end was the last byte before the close is complete.
  if (complete_pending_line_end()) {
    handle_line();
    if (failed_) return -1;
  }
  // A body with neither a length nor chunks is delimited by the close, so the close completes it.
  if (in_body_ && !chunked_ && content_length_ < 0) {
    complete_message();
    return failed_ ? -1 : 1;
  }
  if (in_headers_ || in_body_) {
    fail("Warning in kesl_http_data_processor_oline::process_connection_closed(), connection closed inside a "
         "message.",
         KESL_PERR);
    return -1;
  }
  // A request was sent, but the connection closed before any status line arrived.
  if (awaiting_response_) {
    fail("Warning in kesl_http_data_processor_oline::process_connection_closed(), connection closed before a "
         "response.",
         KESL_PERR);
    return -1;
  }
  return 0;
}

void kesl_http_data_processor_oline::handle_line() {
  if (in_body_) {
    handle_chunk_line();
  } else if (!in_headers_) {
    if (!line_.empty()) start_message();  // blank lines before a message are ignored
  } else if (line_.empty()) {
    end_of_headers();
  } else {
    // line_count_ starts at 1 for the start line, so it counts the start line and every header
    // line.
    ++line_count_;
    parse_header_line();
  }
  line_.clear();
}

void kesl_http_data_processor_oline::start_message() {
  // Resets every per-message field; the version stays 20 until the start line has been parsed.
  peer_version_ = 20;
  status_code_ = 0;
  reason_.clear();
  content_length_ = -1;
  body_delivered_ = 0;
  content_type_ = content_none;
  transfer_encoding_.clear();
  chunked_ = false;
  chunk_state_ = 1;
  chunk_remaining_ = 0;
  in_trailers_ = false;
  expects_continue_ = false;
  host_.clear();
  path_.clear();
  query_.clear();
  cookies_.clear();
  // In client role, method_ and close_requested_ still describe the request that was sent, so they
  // are kept.
  if (!client_role_) {
    method_.clear();
    close_requested_ = false;
  }
  in_headers_ = true;
  line_count_ = 1;
  // A line starting with "HTTP/" is parsed as a status line even in server role; end_of_headers
  // then rejects it as a response.
  if (starts_ignoring_case(line_.c_str(), "HTTP/")) {
    parse_status_line();
  } else if (client_role_) {
    // A client expects a response; anything else is not HTTP from a server.
    fail_line("Warning in kesl_http_data_processor_oline::header_line_parse(), failed to parse response line '%s'.",
              KESL_PERR);
  } else {
    parse_request_line();
  }
}

void kesl_http_data_processor_oline::parse_status_line() {
  const std::vector<std::string> words = split_words(line_);
  int64_t status = 0;
  // Needs a version, a positive code no larger than INT_MAX and at least one reason word, so
  // "HTTP/1.1 200" with nothing after it fails.
  const bool ok = words.size() >= 3 && parse_decimal(words[1], INT_MAX, &status) && status > 0;
  if (!ok) {
    fail_line("Warning in kesl_http_data_processor_oline::header_line_parse(), failed to parse response line '%s'.",
              KESL_PERR);
    return;
  }
  peer_version_ = version_of(words[0]);
  last_peer_version_ = peer_version_;
  status_code_ = static_cast<int>(status);
  // The reason phrase is taken from the line instead of the words so its inner blanks survive:
  // "HTTP/1.1 404 Not Found" gives "Not Found".
  const char* reason = next_arg(next_arg(line_.c_str()));
  reason_ = cut(reason ? reason : "", max_text);
}

void kesl_http_data_processor_oline::parse_request_line() {
  const std::vector<std::string> words = split_words(line_);
  // Needs at least three words, the last starting with "HTTP/"; anything else is answered with 400
  // and input stops.
  if (words.size() < 3 || !starts_ignoring_case(words.back().c_str(), "HTTP/")) {
    answer_bad_request();
    return;
  }
  method_ = cut(words[0], max_method);
  peer_version_ = version_of(words.back());
  last_peer_version_ = peer_version_;
  std::string target;
  // The middle words are joined with single blanks, so a target that contains blanks is kept as
  // one text.
  for (std::size_t i = 1; i + 1 < words.size(); ++i) {
    if (!target.empty()) target += " ";
    target += words[i];
  }
  const std::size_t scheme = target.find("://");
  if (scheme != std::string::npos) {
    const std::string rest = target.substr(scheme + 3);
    const std::size_t slash = rest.find('/');
    host_ = cut(rest.substr(0, slash), max_text);
    target = slash == std::string::npos ? "" : rest.substr(slash);
  }
  const std::size_t question = target.find('?');
  if (question != std::string::npos) {
    query_ = cut(target.substr(question + 1), max_text);
    target.resize(question);
  }
  // The path is stored without its leading slashes, so a target of "/" gives an empty path.
  std::size_t first = target.find_first_not_of('/');
  path_ = cut(first == std::string::npos ? "" : target.substr(first), max_text);
}

void kesl_http_data_processor_oline::answer_bad_request() {
  // finished_ stops process_input, and get_output sets failed_ once this answer has been read out.
  queue("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  close_after_sending_ = true;
  in_headers_ = false;
  in_body_ = false;
  finished_ = true;
}

void kesl_http_data_processor_oline::parse_header_line() {
  const char* line = line_.c_str();
  if (word_equals(line, "Content-Length:")) {
    const std::vector<std::string> words = split_words(header_value(line_, false));
    int64_t length = 0;
    // Only the first word counts, so "Content-Length: 12 13" gives 12.
    if (words.empty() || !parse_decimal(words[0], INT64_MAX, &length)) {
      library_code_notifyf(KESL_PERR, KESL_MOD_HTTP,
                           "Warning in %s::header_line_parse(), got bad content length, line: %s", class_name, line);
      // A bad length fails the message in client role or once a status line was seen; a request
      // received in server role gets a 400 answer instead.
      if (client_role_ || status_code_ > 0)
        fail(nullptr, KESL_PERR);
      else
        answer_bad_request();
      return;
    }
    content_length_ = length;
  } else if (word_equals(line, "Content-Type:")) {
    std::string value = header_value(line_, false);
    // Parameters are dropped: "text/html; charset=utf-8" gives "text/html".
    value = value.substr(0, value.find_first_of(" \t;"));
    if (value.empty()) {
      library_code_notifyf(KESL_PERR, KESL_MOD_HTTP, "Warning in %s::header_line_parse(), got bad content type line: %s",
                           class_name, line);
      return;
    }
    content_type_ = content_type_of(value);
  } else if (word_equals(line, "Connection:")) {
    const std::vector<std::string> words = split_words(header_value(line_, true));
    if (words.empty()) {
      library_code_notifyf(KESL_PERR, KESL_MOD_HTTP, "Warning in %s::header_line_parse(), got bad 'Connection' line: %s",
                           class_name, line);
    } else if (equals_ignoring_case(words[0], "close")) {
      // In a response, the connection closes after that message completes; in a request, it closes
      // after our answer has been sent.
      if (status_code_ > 0) {
        close_after_response_ = true;
      } else {
        close_requested_ = true;
        close_after_sending_ = true;
      }
    } else if (!equals_ignoring_case(words[0], "te") && !equals_ignoring_case(words[0], "keep-alive")) {
      library_code_notifyf(KESL_PWARN, KESL_MOD_HTTP,
                           "Warning in %s::header_line_parse(), got questionable 'Connection' line: %s", class_name,
                           line);
    }
  } else if (word_equals(line, "Expect:")) {
    bool found = false;
    for (std::string word : split_words(header_value(line_, false))) {
      // Any parameters after ";" are dropped from each expectation before comparing.
      word = word.substr(0, word.find(';'));
      if (equals_ignoring_case(word, "100-continue")) found = true;
    }
    if (found)
      expects_continue_ = true;
    else
      library_code_notifyf(KESL_PERR, KESL_MOD_HTTP, "Warning in %s::header_line_parse(), got bad 'Expect' line: %s",
                           class_name, line);
  } else if (word_equals(line, "Transfer-Encoding:")) {
    const std::string value = cut(header_value(line_, true), max_text);
    const std::vector<std::string> words = split_words(value);
    if (words.empty()) {
      library_code_notifyf(KESL_PERR, KESL_MOD_HTTP,
                           "Warning in %s::header_line_parse(), got bad transfer encoding line: %s", class_name, line);
      return;
    }
    // The whole value is kept for end_of_headers, which ignores it from 1.0 peers and when it is
    // only "identity". "chunked" anywhere in the list turns on chunked reading.
    transfer_encoding_ = value;
    for (const std::string& word : words) {
      if (equals_ignoring_case(word, "chunked")) {
        chunked_ = true;
        chunk_state_ = 1;
      }
    }
  } else if (!client_role_ && word_equals(line, "Host:")) {
    const std::vector<std::string> words = split_words(header_value(line_, false));
    const std::string host = words.empty() ? "" : cut(words[0], max_text);
    // The first host, from an absolute target or a Host line, is kept; a repeat with the same host
    // is accepted, and a different one fails.
    if (host_.empty()) {
      host_ = host;
    } else if (host != host_) {
      fail_line("Warning in kesl_http_data_processor_oline::header_line_parse(), got a second, different host: %s",
                KESL_PERR);
    }
  } else if (!client_role_ && word_equals(line, "Cookie:")) {
    // "a=1; b=2" gives the pairs (a,1) and (b,2); a name without "=" gets an empty value, and an
    // empty name is dropped.
    for (const std::string& pair : split_words(header_value(line_, true))) {
      const std::size_t equals = pair.find('=');
      const std::string name = cut(pair.substr(0, equals), max_cookie_name);
      const std::string value = equals == std::string::npos ? "" : cut(pair.substr(equals + 1), max_text);
      if (!name.empty()) cookies_.emplace_back(name, value);
    }
  }
}

void kesl_http_data_processor_oline::end_of_headers() {
  if (client_role_ && status_code_ <= 0) {
    fail("Warning in kesl_http_data_processor_oline::header_line_parse(), response without a status code.",
         KESL_PERR);
    return;
  }
  if (!client_role_ && status_code_ > 0) {
    fail("Warning in kesl_http_data_processor_oline::header_line_parse(), got a response where a request was "
         "expected.",
         KESL_PERR);
    return;
  }
  const bool response = status_code_ > 0;
  // Responses with 1xx, 204 or 304 status, and responses to a HEAD sent through
  // start_http_request, never have a body, whatever their headers say.
  const bool no_body_allowed = (response && ((status_code_ >= 100 && status_code_ <= 199) || status_code_ == 204 ||
                                             status_code_ == 304 || equals_ignoring_case(request_method_, "HEAD")));
  bool has_body = false;
  if (!no_body_allowed) {
    const bool encoded = peer_version_ > 10 && !transfer_encoding_.empty() &&
                         !equals_ignoring_case(transfer_encoding_, "identity");
    // A request without Content-Length has no body, while such a response runs until the close; a
    // Content-Length of 0 means no body in either case.
    has_body = encoded || content_length_ > 0 || (content_length_ < 0 && response);
  }
  // Clearing chunked_ here keeps a bodyless message with a chunked header from later reading chunk
  // lines.
  if (!has_body) chunked_ = false;
  if (has_body) {
    in_body_ = true;
    body_delivered_ = 0;
    chunk_state_ = 1;
    in_trailers_ = false;
  }
  line_.clear();

  // A peer waiting to send its body is told to go ahead before the owner sees the request.
  const bool wants_continue = !response && expects_continue_ && peer_version_ > 10 &&
                              (equals_ignoring_case(method_, "PUT") || equals_ignoring_case(method_, "POST"));
  if (wants_continue) queue("HTTP/1.1 100 continue\r\n\r\n");

  // The owner sees the headers before any body bytes arrive; a false return fails the message.
  if (handlers_.message_received && !handlers_.message_received(this, user_)) {
    fail("Warning in kesl_http_data_processor_oline::header_line_parse(), message refused by its owner.",
         KESL_SOFTFAIL);
    return;
  }
  // A message without a body is complete once its headers end.
  if (!has_body) complete_message();
}

void kesl_http_data_processor_oline::handle_chunk_line() {
  if (in_trailers_) {
    if (line_.empty()) complete_message();  // trailer lines themselves are discarded
    return;
  }
  // State 3 follows a chunk's data and accepts only the empty line that closes it.
  if (chunk_state_ == 3) {
    if (!line_.empty()) {
      fail_line("Warning in kesl_http_data_processor_oline::process_input(), chunk data not followed by a line end: %s",
                KESL_PERR);
      return;
    }
    chunk_state_ = 1;
    return;
  }
  int64_t size = 0;
  const int parsed = parse_chunk_size(line_, &size);
  if (parsed <= 0) {
    fail_line(parsed == 0 ? "Warning in kesl_http_data_processor_oline::process_input(), bad chunk size line: %s"
                          : "Warning in kesl_http_data_processor_oline::process_input(), chunk size too large: %s",
              KESL_PERR);
    return;
  }
  // A zero-size chunk ends the data; trailer lines follow until an empty line.
  if (size == 0) {
    in_trailers_ = true;
    return;
  }
  chunk_remaining_ = size;
  chunk_state_ = 2;
}

// Takes at most the rest of the current chunk or of Content-Length, and everything when the body
// has neither. With a length of 10, 4 bytes already delivered and 20 arriving, it takes 6 and
// completes the message, leaving 14 bytes to be parsed as the next start line.
int kesl_http_data_processor_oline::deliver_body(const char* data, int length) {
  int64_t take = length;
  if (chunked_) {
    if (take > chunk_remaining_) take = chunk_remaining_;
  } else if (content_length_ >= 0 && take > content_length_ - body_delivered_) {
    take = content_length_ - body_delivered_;
  }
  const int count = static_cast<int>(take);
  if (count > 0 && handlers_.content_data_received &&
      !handlers_.content_data_received(this, user_, data, count)) {
    fail("Warning in kesl_http_data_processor_oline::process_input(), content data refused by its owner.",
         KESL_SOFTFAIL);
    // The refused bytes still count as consumed, and process_input then returns -1 because failed_
    // is set.
    return count;
  }
  body_delivered_ += count;
  if (chunked_) {
    chunk_remaining_ -= count;
    if (chunk_remaining_ == 0) chunk_state_ = 3;
  } else if (content_length_ >= 0 && body_delivered_ >= content_length_) {
    complete_message();
  }
  return count;
}

void kesl_http_data_processor_oline::complete_message() {
  in_body_ = false;
  in_headers_ = false;
  in_trailers_ = false;
  // An interim 1xx response neither ends the wait for the final response nor triggers the agreed
  // close.
  const bool interim = status_code_ >= 100 && status_code_ <= 199;
  if (client_role_ && !interim) awaiting_response_ = false;
  if (handlers_.message_complete && !handlers_.message_complete(this, user_)) {
    fail("Warning in kesl_http_data_processor_oline::process_input(), message completion refused by its owner.",
         KESL_SOFTFAIL);
    return;
  }
  // The close is reported only after message_complete, so the owner sees the whole message first.
  if (close_after_response_ && !interim) {
    close_after_response_ = false;
    close_requested_ = false;
    if (handlers_.close_connection) handlers_.close_connection(this, user_);
  }
}

bool kesl_http_data_processor_oline::pull_tx_body() {
  if (!handlers_.content_body_get_tx_data) {
    fail("Error in kesl_http_data_processor_oline::get_output(), no body data callback.", KESL_SANITY);
    return false;
  }
  char piece[max_tx_piece];
  int max = max_tx_piece;
  // A known length smaller than the piece size caps the request: with 100 bytes left, the owner is
  // asked for at most 100.
  if (!sending_chunked_ && send_remaining_ >= 0 && send_remaining_ < max) max = static_cast<int>(send_remaining_);
  bool end = false;
  const int count = handlers_.content_body_get_tx_data(this, user_, piece, max, &end);
  // A negative count, or more bytes than were allowed, fails the output.
  if (count < 0 || count > max) {
    fail("Warning in kesl_http_data_processor_oline::get_output(), body data callback failed.", KESL_SOFTFAIL);
    return false;
  }
  if (sending_chunked_) {
    if (count > 0) {
      char size_line[24];
      // Each piece is framed as a hex size line, the data and CRLF, so 300 bytes start with
      // "12c\r\n".
      std::snprintf(size_line, sizeof size_line, "%x\r\n", count);
      queue(size_line);
      output_.store(piece, count);
      queue("\r\n");
    }
    if (end) {
      // The end flag writes the zero-size last chunk and the empty trailer section.
      queue("0\r\n\r\n");
      sending_body_ = false;
    }
  } else {
    output_.store(piece, count);
    // With a known length, the end flag is ignored and the body ends once that length has been
    // sent.
    if (send_remaining_ >= 0) {
      send_remaining_ -= count;
      if (send_remaining_ == 0) sending_body_ = false;
    } else if (end) {
      sending_body_ = false;  // a body ended by the close
    }
  }
  // Returns false when the owner gave nothing and the body is still open, so get_output returns 0
  // and the caller may try again later.
  return count > 0 || !sending_body_;
}

int kesl_http_data_processor_oline::get_output(char* buffer, int max) {
  if (failed_ || buffer == nullptr || max <= 0) return -1;
  // Body data is pulled only once the queued text is drained, so the headers always go out first.
  if (output_.is_empty() && sending_body_ && !pull_tx_body()) return failed_ ? -1 : 0;
  const int count = output_.read_block(buffer, max);
  // The agreed close is reported only when the last queued byte has been read and no body remains.
  if (count > 0 && output_.is_empty() && !sending_body_) {
    if (close_after_sending_) {
      close_after_sending_ = false;
      close_requested_ = false;
      if (handlers_.close_connection) handlers_.close_connection(this, user_);
    }
    // After a 400 answer has been read out, failed_ makes every later call return -1.
    if (finished_) failed_ = true;
  }
  return count;
}
