// The HTTP processor in the server role: requests parsed from any split of
// the stream, the answers it gives by itself (400, 100 continue), and the
// responses it sends from the tx-data callback.

#include <gtest/gtest.h>

#include <string>

#include "support/log_capture.h"
#include "updater/http_trace.h"

namespace {

// Everything one parse leaves behind: the trace, the processor's parsed fields, and whatever it
// queued to send by itself.
struct parsed_request {
  std::string events, method, host, path, query, body, output;
  bool failed = false, finished = false;
};

// No request is queued first, so the processor takes the server role and parses the input as a
// request. Feeding stops at the first rejected piece, and the output is drained afterwards.
parsed_request parse(const std::string& input, split_mode mode) {
  log_capture quiet(0);
  http_trace trace;
  kesl_http_data_processor_oline processor(http_trace::handlers(), &trace);
  parsed_request r;
  for (const std::string& piece : split_input(input, mode, 11))
    if (!feed(processor, piece)) break;
  r.output = drain_output(processor);
  r.events = trace.events;
  r.body = trace.body;
  r.method = processor.method();
  r.host = processor.host();
  r.path = processor.path();
  r.query = processor.query();
  r.failed = processor.failed();
  r.finished = processor.finished();
  return r;
}

// The answer the processor gives by itself to a malformed request. It closes the connection.
const std::string bad_request = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

TEST(HttpProcessorServer, RequestsUnderEverySplit) {
  const struct {
    const char* name;
    std::string input;
    std::string events, method, host, path, query, body, output;
    bool failed;
  } cases[] = {
      {"plain GET", "GET /sound/a.ogg?v=2 HTTP/1.1\r\nHost: h.example\r\n\r\n", "request;complete;", "GET",
       "h.example", "sound/a.ogg", "v=2", "", "", false},
      {"absolute target", "GET http://h.example//dir/f HTTP/1.1\r\n\r\n", "request;complete;", "GET", "h.example",
       "dir/f", "", "", "", false},
      {"POST with a counted body", "POST /form HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", "request;complete;",
       "POST", "", "form", "", "abc", "", false},
      {"chunked upload", "PUT /up HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n\r\n",
       "request;complete;", "PUT", "", "up", "", "hi", "", false},
      {"100-continue is answered before the owner sees the request",
       "PUT /up HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\nhi", "request;complete;", "PUT", "",
       "up", "", "hi", "HTTP/1.1 100 continue\r\n\r\n", false},
      {"a second, different host fails", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", "", "GET", "a", "", "", "",
       "", true},
      {"the same host twice is fine", "GET / HTTP/1.1\r\nHost: a\r\nHost: a\r\n\r\n", "request;complete;", "GET",
       "a", "", "", "", "", false},
      {"a response where a request belongs", "HTTP/1.1 200 OK\r\n\r\n", "", "", "", "", "", "", "", true},
  };
  for (const auto& c : cases) {
    for (split_mode mode : {split_mode::whole, split_mode::bytewise, split_mode::random}) {
      SCOPED_TRACE(c.name);
      const parsed_request r = parse(c.input, mode);
      EXPECT_EQ(r.events, c.events);
      EXPECT_EQ(r.method, c.method);
      EXPECT_EQ(r.host, c.host);
      EXPECT_EQ(r.path, c.path);
      EXPECT_EQ(r.query, c.query);
      EXPECT_EQ(r.body, c.body);
      EXPECT_EQ(r.output, c.output);
      EXPECT_EQ(r.failed, c.failed);
    }
  }
}

TEST(HttpProcessorServer, BadRequestsAreAnsweredWith400ThenFinish) {
  // A bad request line, a missing or non-HTTP version, or a bad Content-Length. Each is accepted
  // by feed(), answered with the 400, and ends the processor with a close event. Later input is
  // swallowed with 0 returned, and once the 400 has been drained, get_output() returns -1.
  for (const std::string& input : {std::string("GARBAGE\r\n"), std::string("GET /x\r\n"),
                                  std::string("GET /x FTP/1.0\r\n"),
                                  std::string("GET /x HTTP/1.1\r\nContent-Length: lots\r\n\r\n")}) {
    SCOPED_TRACE(input);
    log_capture quiet(0);
    http_trace trace;
    kesl_http_data_processor_oline processor(http_trace::handlers(), &trace);
    ASSERT_TRUE(feed(processor, input));
    EXPECT_TRUE(processor.finished());
    EXPECT_EQ(processor.process_input("more", 4), 0);  // swallowed
    EXPECT_EQ(drain_output(processor), bad_request);
    EXPECT_EQ(trace.events, "close;");
    char out[8];
    EXPECT_EQ(processor.get_output(out, sizeof out), -1);  // nothing more is ever sent
  }
}

TEST(HttpProcessorServer, CookiesAreSplitIntoPairs) {
  kesl_http_data_processor_oline processor;
  // Pairs are split on ';' with spaces trimmed. A bare name gets an empty value. The lower-case
  // second header is still read, and its pairs are appended.
  ASSERT_TRUE(feed(processor, "GET / HTTP/1.1\r\nCookie: a=1; b=two;c\r\ncookie: d=4\r\n\r\n"));
  const auto& cookies = processor.cookies();
  ASSERT_EQ(cookies.size(), 4u);
  EXPECT_EQ(cookies[0], std::make_pair(std::string("a"), std::string("1")));
  EXPECT_EQ(cookies[1], std::make_pair(std::string("b"), std::string("two")));
  EXPECT_EQ(cookies[2], std::make_pair(std::string("c"), std::string("")));
  EXPECT_EQ(cookies[3], std::make_pair(std::string("d"), std::string("4")));
}

TEST(HttpProcessorServer, CountedResponseTakesItsBodyFromTheCallback) {
  http_trace trace;
  trace.tx_body = "hello";
  kesl_http_data_processor_oline processor(http_trace::handlers(), &trace);
  ASSERT_TRUE(feed(processor, "GET / HTTP/1.1\r\nConnection: close\r\n\r\n"));
  // The body comes from the tx-data callback, here trace.tx_body. Connection: close is echoed
  // because the request asked for it, and the trace gains "close;".
  ASSERT_TRUE(processor.start_http_response(200, "OK", 5, false));
  EXPECT_EQ(drain_output(processor), "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
  EXPECT_EQ(trace.events, "request;complete;close;");
}

TEST(HttpProcessorServer, ChunkedResponseSendsAtMost8192BytesAPiece) {
  http_trace trace;
  trace.tx_body = std::string(8192, 'a') + std::string(1000, 'b');
  kesl_http_data_processor_oline processor(http_trace::handlers(), &trace);
  ASSERT_TRUE(feed(processor, "GET / HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(processor.start_http_response(200, "OK", -1, true));
  // 9192 bytes go out as a 0x2000 = 8192-byte chunk, then a 0x3e8 = 1000-byte chunk, then the zero
  // chunk.
  EXPECT_EQ(drain_output(processor), "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2000\r\n" +
                                         std::string(8192, 'a') + "\r\n3e8\r\n" + std::string(1000, 'b') +
                                         "\r\n0\r\n\r\n");
  // The connection stays for the next request.
  EXPECT_EQ(trace.events, "request;complete;");
  // Without a close, the same processor parses the next request on the connection.
  ASSERT_TRUE(feed(processor, "GET /next HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(processor.path(), "next");
}

TEST(HttpProcessorServer, ChunkedAnswerToAnHttp10PeerRunsUntilClose) {
  http_trace trace;
  trace.tx_body = "old";
  kesl_http_data_processor_oline processor(http_trace::handlers(), &trace);
  ASSERT_TRUE(feed(processor, "GET / HTTP/1.0\r\n\r\n"));
  ASSERT_TRUE(processor.start_http_response(200, "OK", -1, true));
  // An HTTP/1.0 peer gets no chunked framing. The body is sent as is with Connection: close, so
  // the closed connection marks its end, while the status line stays HTTP/1.1.
  EXPECT_EQ(drain_output(processor), "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nold");
  EXPECT_EQ(trace.events, "request;complete;close;");
}

}  // namespace
