// The HTTP processor in the client role: the exact request bytes it queues,
// and responses as tables of cases (bytes in, callback trace, body, outcome),
// each fed whole, byte by byte and in random pieces, so that no outcome may
// depend on where a read happened to end.

#include <gtest/gtest.h>

#include <string>

#include "support/log_capture.h"
#include "updater/http_trace.h"

namespace {

// The status line shared by most response cases. Each case appends its own headers and body.
const std::string ok_headers = "HTTP/1.1 200 OK\r\n";

// One response case. events is the trace of owner callbacks: "received N;" once the headers of
// status N are parsed, "complete;" when the message ends, and "close;" when the processor asks for
// the connection to be closed. body is what the data callback was given. failed is the outcome the
// processor must report.
struct response_case {
  const char* name;
  std::string input;
  bool close_at_end;   // the connection closes after the input
  std::string events;  // the callback trace
  std::string body;
  bool failed;
};

// Runs one case in one split mode after a GET (or the given method) was queued.
void run_case(const response_case& c, split_mode mode, const char* method = "GET") {
  // Names the split mode in the trace, since each case runs three times.
  SCOPED_TRACE(std::string(c.name) + (mode == split_mode::whole ? " (whole)"
                                      : mode == split_mode::bytewise ? " (bytewise)" : " (random)"));
  log_capture quiet(0);
  http_trace trace;
  kesl_http_data_processor_oline processor(http_trace::handlers(), &trace);
  // A request must be queued first, so that the input is parsed as a response. drain_output then
  // discards the request bytes.
  ASSERT_TRUE(processor.start_http_request(method, "sounds.example", "/f"));
  drain_output(processor);
  bool ok = true;
  // Feeding stops at the first piece the processor rejects. Bytes after a failure are never
  // offered.
  for (const std::string& piece : split_input(c.input, mode, 7)) {
    if (!feed(processor, piece)) {
      ok = false;
      break;
    }
  }
  // The close is reported only if every piece was accepted. A negative result from
  // process_connection_closed() counts as failure.
  if (ok && c.close_at_end) ok = processor.process_connection_closed() >= 0;
  EXPECT_EQ(trace.events, c.events);
  EXPECT_EQ(trace.body, c.body);
  // The feed result and failed() must agree.
  EXPECT_EQ(!ok, c.failed);
  EXPECT_EQ(processor.failed(), c.failed);
  EXPECT_FALSE(processor.finished());  // a client never answers with 400 and finishes
  // After a failure the processor must refuse both directions with -1: no more output and no more
  // input.
  if (c.failed) {
    char out[10];
    EXPECT_EQ(processor.get_output(out, sizeof out), -1);
    EXPECT_EQ(processor.process_input("x", 1), -1);
  }
}

// Runs every case in all three split modes. The method is passed through so a HEAD table can reuse
// the same runner.
void run_table(const std::vector<response_case>& cases, const char* method = "GET") {
  for (const response_case& c : cases)
    for (split_mode mode : {split_mode::whole, split_mode::bytewise, split_mode::random}) run_case(c, mode, method);
}

TEST(HttpProcessorResponses, BodiesByLengthChunksAndClose) {
  const std::string twenty_f = std::string(20, 'f');
  // Several points the table pins down. "Content-Length:3" without a blank is not recognised as a
  // length, so that body runs until close. "gzip, chunked" still counts as chunked. A 304 ignores
  // its Content-Length. A 100 interim reply produces its own received/complete pair before the
  // real answer. Connection: close adds "close;" after completion. A 9000-byte header line is cut,
  // not fatal. A 404 body still reaches the owner, so judging the status is left to the owner.
  run_table({
      {"length body", ok_headers + "Content-Length: 5\r\n\r\nhello", false, "received 200;complete;", "hello", false},
      {"length body ignores what follows", ok_headers + "Content-Length: 2\r\n\r\nok", false,
       "received 200;complete;", "ok", false},
      {"lower-case Content-Length", ok_headers + "content-length: 3\r\n\r\nabc", false, "received 200;complete;",
       "abc", false},
      {"Content-Length without blank is another header; body until close",
       ok_headers + "Content-Length:3\r\n\r\nabcdef", true, "received 200;complete;", "abcdef", false},
      {"zero length completes at once", ok_headers + "Content-Length: 0\r\n\r\n", false, "received 200;complete;",
       "", false},
      {"until close", ok_headers + "Content-Type: text/plain\r\n\r\nsome bytes", true, "received 200;complete;",
       "some bytes", false},
      {"chunked after gzip", ok_headers + "Transfer-Encoding: gzip, chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false,
       "received 200;complete;", "hello", false},
      {"chunk extensions and trailers",
       ok_headers + "Transfer-Encoding: chunked\r\n\r\n5;name=v\r\nhello\r\n3 ; x\r\nabc\r\n0;end\r\nX-Sum: 1\r\n"
                    "X-More: 2\r\n\r\n",
       false, "received 200;complete;", "helloabc", false},
      {"upper-case chunk size", ok_headers + "Transfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n", false,
       "received 200;complete;", "0123456789", false},
      {"304 with a length has no body", "HTTP/1.1 304 Not Modified\r\nContent-Length: 100\r\n\r\n", false,
       "received 304;complete;", "", false},
      {"204 has no body", "HTTP/1.1 204 No Content\r\n\r\n", false, "received 204;complete;", "", false},
      {"interim 100 then the answer",
       "HTTP/1.1 100 Continue\r\n\r\n" + ok_headers + "Content-Length: 2\r\n\r\nok", false,
       "received 100;complete;received 200;complete;", "ok", false},
      {"Connection: close asks to close once complete", ok_headers + "Connection: close\r\nContent-Length: 1\r\n\r\nz",
       false, "received 200;complete;close;", "z", false},
      {"blank lines before the status line", "\r\n\r\n" + ok_headers + "Content-Length: 1\r\n\r\nq", false,
       "received 200;complete;", "q", false},
      {"unknown version still parses", "HTTP/3.7 200 OK\r\nContent-Length: 1\r\n\r\nv", false,
       "received 200;complete;", "v", false},
      {"oversized header line is cut, not fatal",
       ok_headers + "X-Long: " + std::string(9000, 'a') + "\r\nContent-Length: 1\r\n\r\nL", false,
       "received 200;complete;", "L", false},
      {"404 body is delivered to the owner", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", false,
       "received 404;complete;", "gone", false},
  });
}

TEST(HttpProcessorResponses, LineEndsOfEveryKind) {
  // LF, LF CR and lone CR all end lines. The chunked case needs close_at_end because its final
  // lone LF could still be half of an LF CR pair; only the close settles it.
  run_table({
      {"lone LF", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, "received 200;complete;", "ok", false},
      {"LF CR pairs", "HTTP/1.1 200 OK\n\rContent-Length: 2\n\r\n\rok", false, "received 200;complete;", "ok",
       false},
      {"lone CR", "HTTP/1.1 200 OK\rContent-Length: 2\r\rok", false, "received 200;complete;", "ok", false},
      {"lone LF in chunk lines", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n3\nabc\n0\n\n", true,
       "received 200;complete;", "abc", false},
  });
}

TEST(HttpProcessorResponses, BrokenOrHostileAnswersFail) {
  // A malformed status line, length or chunk size fails before any callback. Chunk-size failures
  // happen after the headers, so they show "received 200;". The 21-digit case has leading zeros
  // and the value 1, so it is the value that is limited, not the digit count. In the overrun case,
  // "abc" is delivered before "def" appears where the chunk's line end belongs.
  run_table({
      {"status line without reason", "HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n", false, "", "", true},
      {"status code zero", "HTTP/1.1 0 Zero\r\n\r\n", false, "", "", true},
      {"status code not a number", "HTTP/1.1 2x0 OK\r\n\r\n", false, "", "", true},
      {"status code overflows", "HTTP/1.1 99999999999999999999 OK\r\n\r\n", false, "", "", true},
      {"not HTTP at all", "<html>hello</html>\r\n\r\n", false, "", "", true},
      {"negative length", ok_headers + "Content-Length: -5\r\n\r\n", false, "", "", true},
      {"length with junk", ok_headers + "Content-Length: 12abc\r\n\r\n", false, "", "", true},
      {"length past 64 bits", ok_headers + "Content-Length: 99999999999999999999\r\n\r\n", false, "", "", true},
      {"length missing", ok_headers + "Content-Length: \r\n\r\n", false, "", "", true},
      {"chunk size of twenty f", ok_headers + "Transfer-Encoding: chunked\r\n\r\n" + std::string(20, 'f') + "\r\nx",
       false, "received 200;", "", true},
      {"chunk size just past 63 bits", ok_headers + "Transfer-Encoding: chunked\r\n\r\n8000000000000000\r\nx", false,
       "received 200;", "", true},
      {"chunk size with 21 digits is not read as 20", ok_headers +
           "Transfer-Encoding: chunked\r\n\r\n000000000000000000001\r\nx\r\n0\r\n\r\n", false,
       "received 200;complete;", "x", false},
      {"chunk size line without digits", ok_headers + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", false,
       "received 200;", "", true},
      {"empty chunk size line", ok_headers + "Transfer-Encoding: chunked\r\n\r\n\r\n", false, "received 200;", "",
       true},
      {"chunk data runs past its size", ok_headers + "Transfer-Encoding: chunked\r\n\r\n3\r\nabcdef\r\n", false,
       "received 200;", "abc", true},
  });
}

TEST(HttpProcessorResponses, CloseDecidesOnlyBodiesThatRunUntilClose) {
  // Only a body that runs until close ends well on a close. A close anywhere else fails the
  // message, but body bytes already delivered stay delivered. A close after a complete message
  // changes nothing.
  run_table({
      {"close before any byte", "", true, "", "", true},
      {"close inside the headers", ok_headers + "Content-Length: 5\r\n", true, "", "", true},
      {"close short of the length", ok_headers + "Content-Length: 5\r\n\r\nhel", true, "received 200;", "hel", true},
      {"close inside a chunk", ok_headers + "Transfer-Encoding: chunked\r\n\r\n5\r\nhel", true, "received 200;",
       "hel", true},
      {"close before the zero chunk", ok_headers + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", true,
       "received 200;", "abc", true},
      {"close inside the trailers", ok_headers + "Transfer-Encoding: chunked\r\n\r\n0\r\nX-T: 1\r\n", true,
       "received 200;", "", true},
      {"huge chunk announced, then close", ok_headers + "Transfer-Encoding: chunked\r\n\r\n7fffffffffffffff\r\nab",
       true, "received 200;", "ab", true},
      {"close after a complete message is harmless", ok_headers + "Content-Length: 1\r\n\r\nz", true,
       "received 200;complete;", "z", false},
  });
}

TEST(HttpProcessorResponses, HeadAnswerHasNoBody) {
  // In answer to HEAD, the headers complete the message even with Content-Length: 10.
  run_table({{"HEAD with a length", ok_headers + "Content-Length: 10\r\n\r\n", false, "received 200;complete;", "",
              false}},
            "HEAD");
}

TEST(HttpProcessorResponses, LoneLineEndAtReadBoundaryWaitsForTheNextByte) {
  http_trace trace;
  kesl_http_data_processor_oline processor(http_trace::handlers(), &trace);
  ASSERT_TRUE(processor.start_http_GET("h", "/"));
  // The body length is 0, so the message would be complete on the final LF. The events stay empty
  // because that LF may still be followed by a CR.
  ASSERT_TRUE(feed(processor, "HTTP/1.1 200 OK\nContent-Length: 0\n\n"));
  // The last LF may still be half of an LF CR pair.
  EXPECT_EQ(trace.events, "");
  // The CR completes the LF CR pair, and only then do both events fire.
  ASSERT_TRUE(feed(processor, "\r"));
  EXPECT_EQ(trace.events, "received 200;complete;");

  http_trace closed_trace;
  kesl_http_data_processor_oline closed(http_trace::handlers(), &closed_trace);
  ASSERT_TRUE(closed.start_http_GET("h", "/"));
  ASSERT_TRUE(feed(closed, "HTTP/1.1 200 OK\nContent-Length: 0\n\n"));
  // With no byte left to come, the close decides that the pending LF ended the line.
  EXPECT_EQ(closed.process_connection_closed(), 0);  // the close ends the pending line
  EXPECT_EQ(closed_trace.events, "received 200;complete;");
}

TEST(HttpProcessorResponses, RefusalsByTheOwnerFailTheMessage) {
  log_capture quiet(0);
  // Refusing at the header callback means no body is ever delivered. Refusing in the data callback
  // means "abc" has already been handed over. Either way the message fails and "complete;" never
  // appears.
  for (bool refuse_received : {true, false}) {
    http_trace trace;
    trace.refuse_received = refuse_received;
    trace.refuse_data = !refuse_received;
    kesl_http_data_processor_oline processor(http_trace::handlers(), &trace);
    ASSERT_TRUE(processor.start_http_GET("h", "/"));
    EXPECT_FALSE(feed(processor, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc"));
    EXPECT_TRUE(processor.failed());
    EXPECT_EQ(trace.events, "received 200;");
    EXPECT_EQ(trace.body, refuse_received ? "" : "abc");
  }
}

TEST(HttpProcessorResponses, ParsedFieldsOfTheMessage) {
  log_capture log(1);
  http_trace trace;
  kesl_http_data_processor_oline processor(http_trace::handlers(), &trace);
  ASSERT_TRUE(processor.start_http_GET("h", "/"));
  const std::string reply =
      "HTTP/1.0 200 Fine and dandy\r\nContent-Type: application/json; charset=utf-8\r\n"
      "Transfer-Encoding: gzip;q=1, identity\r\nConnection: upgrade\r\nContent-Length: 4294967296\r\n\r\n";
  // The headers end here, but the 4294967296-byte body has not arrived, so in_body() is still
  // true.
  ASSERT_TRUE(feed(processor, reply));
  // HTTP/1.0 is reported as 10.
  EXPECT_EQ(processor.peer_version(), 10);
  EXPECT_EQ(processor.reason(), "Fine and dandy");
  EXPECT_EQ(processor.content_type(), kesl_http_data_processor_oline::content_json);
  // The ';' and ',' separators become spaces. So "gzip;q=1, identity" becomes "gzip q=1
  // identity", with two spaces where ", " stood. chunked() stays false because chunked is not
  // listed.
  EXPECT_EQ(processor.transfer_encoding(), "gzip q=1  identity");
  EXPECT_FALSE(processor.chunked());
  EXPECT_EQ(processor.content_length(), 4294967296LL);  // past 32 bits
  EXPECT_TRUE(processor.in_body());
  // An unrecognised Connection value is only warned about, not fatal.
  EXPECT_TRUE(log.contains("kesl_http.pwarn Warning in kesl_http_data_processor_oline::header_line_parse(), got "
                           "questionable 'Connection' line: Connection: upgrade"))
      << log.text();
}

TEST(HttpProcessorResponses, ReportsCarryPeerTextOnlyAsText) {
  log_capture log(1);
  http_trace trace;
  kesl_http_data_processor_oline processor(http_trace::handlers(), &trace);
  ASSERT_TRUE(processor.start_http_GET("h", "/"));
  // Format specifiers in the status code appear in the log verbatim.
  EXPECT_FALSE(feed(processor, "HTTP/1.1 %s%n%x OK\r\n"));
  EXPECT_TRUE(log.contains("kesl_http.perr Warning in kesl_http_data_processor_oline::header_line_parse(), failed "
                           "to parse response line 'HTTP/1.1 %s%n%x OK'."))
      << log.text();

  log.clear();
  kesl_http_data_processor_oline second(http_trace::handlers(), &trace);
  ASSERT_TRUE(second.start_http_GET("h", "/"));
  // A bad version is only warned about, and parsing goes on: the following bad Content-Length line
  // produces its own warning in the same feed.
  EXPECT_FALSE(feed(second, "HTTP/%d 200 OK\r\nContent-Length: 5x\r\n"));
  EXPECT_TRUE(log.contains("kesl_http.perr Warning in kesl_http_data_processor_oline::try_extract_http_version_"
                           "number(), got bad http version 'HTTP/%d'."))
      << log.text();
  EXPECT_TRUE(log.contains("kesl_http.perr Warning in kesl_http_data_processor_oline::header_line_parse(), got bad "
                           "content length, line: Content-Length: 5x"))
      << log.text();
}

// ---- the request side ----

std::string request_for(kesl_http_data_processor_oline& processor, const char* host, const char* path) {
  EXPECT_TRUE(processor.start_http_GET(host, path));
  return drain_output(processor);
}

TEST(HttpProcessorRequests, ExactBytesOfAGet) {
  kesl_http_data_processor_oline processor;
  // A GET carries Content-Length: 0 and Accept-Encoding: identity, in that order after Host.
  EXPECT_EQ(request_for(processor, "sounds.example", "/soundpack/file_manifest_audio.txt.gz"),
            "GET /soundpack/file_manifest_audio.txt.gz HTTP/1.1\r\nHost: sounds.example\r\nContent-Length: 0\r\n"
            "Accept-Encoding: identity\r\n\r\n");
}

TEST(HttpProcessorRequests, PathEscapingAndEmptyPaths) {
  const struct {
    const char* path;
    const char* sent;
  } cases[] = {
      {"/a b", "/a%20b"},
      {"/caf\xe9.ogg", "/caf%e9.ogg"},
      {"/100%/x?y=1&z", "/100%/x?y=1&z"},  // "%" and other printable bytes stay as they are
      {"/tab\there\x7f", "/tab%09here%7f"},
      {"", "/"},
      {nullptr, "/"},
  };
  for (const auto& c : cases) {
    kesl_http_data_processor_oline processor;
    const std::string request = request_for(processor, "h", c.path);
    EXPECT_EQ(request.substr(0, request.find("\r\n")), std::string("GET ") + c.sent + " HTTP/1.1");
  }
}

TEST(HttpProcessorRequests, CredentialsAndHttp10Mode) {
  kesl_http_data_processor_oline processor;
  // The Authorization value is the Basic scheme's base64 of "user:pass". HTTP/1.0 mode changes the
  // request line and adds Connection: close.
  processor.set_basic_credentials("user", "pass");
  processor.set_http10_mode(true);
  EXPECT_EQ(request_for(processor, "h", "/x"),
            "GET /x HTTP/1.0\r\nHost: h\r\nContent-Length: 0\r\nAuthorization: Basic dXNlcjpwYXNz\r\n"
            "Accept-Encoding: identity\r\nConnection: close\r\n\r\n");
}

TEST(HttpProcessorRequests, RefusedWhileAnAnswerIsIncomplete) {
  log_capture log(1);
  http_trace trace;
  kesl_http_data_processor_oline processor(http_trace::handlers(), &trace);
  request_for(processor, "h", "/1");
  // Refused before any answer byte has arrived.
  EXPECT_FALSE(processor.start_http_GET("h", "/2"));
  EXPECT_TRUE(log.contains("kesl_http.softfail Error in kesl_http_data_processor_oline, attempt to 'start_http_GET' "
                           "without completing previous message."))
      << log.text();
  ASSERT_TRUE(feed(processor, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab"));
  EXPECT_FALSE(processor.start_http_GET("h", "/2"));  // inside the body
  ASSERT_TRUE(feed(processor, "cd"));
  // Complete, and the peer spoke 1.0 this time: the next request asks to close.
  EXPECT_EQ(request_for(processor, "h", "/2"),
            "GET /2 HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nAccept-Encoding: identity\r\n\r\n");
  ASSERT_TRUE(feed(processor, "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"));
  const std::string third = request_for(processor, "h", "/3");
  // The answer just completed was HTTP/1.0, so the third request carries Connection: close.
  EXPECT_NE(third.find("Connection: close\r\n"), std::string::npos);
}

}  // namespace
