#pragma once
// What a main loop drives in the transport: each call covers every registered
// socket, in registry order. The socket registry implements it; the client's
// main loop only calls it, so the transport depends on nothing above it.

class kesl_main_loop_sockets {
 public:
  virtual ~kesl_main_loop_sockets() = default;
  virtual void read_all() = 0;           // one poll with a zero time-out, then receive
  virtual void process_input_all() = 0;  // finish connects, run received data up the stack
  virtual void once_a_second_all() = 0;  // keepalive and transaction time-outs
  virtual void write_all() = 0;          // send what is queued
  // After a pass: some read stopped at its bound, so more input is likely
  // waiting and the next pass should not wait for the timer.
  virtual bool more_input_waiting() { return false; }
};
