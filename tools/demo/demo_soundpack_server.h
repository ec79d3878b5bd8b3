#pragma once
// The demo world's web server for the sound pack: plain HTTP on a loopback
// port, answering GET /soundpack/<name> with the file of that name from the
// pack folder and GET /soundpack/file_manifest_audio.txt.gz with a gzip
// manifest of the whole pack (made at start). Anything else is a 404: names
// are confined to the pack folder, and only regular files are served.
//
// No threads: the owner calls run_pass() from its loop; sockets never block.
// Every answer is recorded (path and status) and written to the debug log.

#include <memory>
#include <string>
#include <vector>

class kesl_demo_soundpack_server {
 public:
  struct served {
    std::string path;
    int status;
  };

  kesl_demo_soundpack_server();
  ~kesl_demo_soundpack_server();
  kesl_demo_soundpack_server(const kesl_demo_soundpack_server&) = delete;
  kesl_demo_soundpack_server& operator=(const kesl_demo_soundpack_server&) = delete;

  // Reads the pack, makes its manifest and listens on address:port (0: any).
  bool start(const std::string& pack_dir, const std::string& address, int port, std::string* error);
  int port() const { return port_; }
  // For tests of a download that hangs: the file of this name (as in the
  // manifest) is answered with its full length announced but only the first
  // half of its body, and the connection then stays open, silent.
  void stall_file(const std::string& name) { stalled_name_ = name; }
  void run_pass();
  void stop();

  // The manifest as served, before compression.
  const std::string& manifest_text() const { return manifest_text_; }
  const std::vector<served>& served_requests() const { return served_; }

 private:
  class connection;
  void answer(connection& peer);

  std::string pack_dir_;
  std::string stalled_name_;
  std::string manifest_text_;
  std::string manifest_gzip_;
  int listener_ = -1;
  int port_ = 0;
  std::vector<std::unique_ptr<connection>> connections_;
  std::vector<served> served_;
};

// The manifest lines ("<sha-256 hex> <size> <name>") of every regular file
// below `pack_dir`, in name order; false when the folder cannot be read.
bool kesl_demo_soundpack_manifest(const std::string& pack_dir, std::string* text);
