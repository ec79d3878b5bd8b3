#pragma once
// One outgoing buffer of a socket: up to 31,996 bytes, of which the first
// `written` have gone out. Buffers come from the process-wide
// "kesl_socket_buffer" pool and go back to it.

#include <cstdint>

#include "kesl_rpc/network_socket.h"

struct ssl_st;

class kesl_socket_buffer {
 public:
  static constexpr int capacity = 31996;

  // A fresh, empty buffer from the pool; give it back with release().
  static kesl_socket_buffer* create();
  void release();

  // Writes the unwritten rest through the TLS session (when given) or the
  // socket: 0 when everything has gone out, 1 when some is left (the socket
  // would block or took part of it), -1 when the connection failed.
  int try_write(kesl_network_socket& socket, ssl_st* ssl);

  unsigned char* data() { return data_; }
  const unsigned char* data() const { return data_; }
  int length() const { return length_; }
  int written() const { return written_; }
  int remaining() const { return length_ - written_; }
  // Sets how many bytes of data() are filled (0 to capacity) and rewinds.
  void set_length(int length);

  kesl_socket_buffer* next = nullptr;

 private:
  kesl_socket_buffer() = default;
  ~kesl_socket_buffer() = default;

  uint16_t length_ = 0;
  uint16_t written_ = 0;
  unsigned char data_[capacity];
};
