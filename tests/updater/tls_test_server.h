#pragma once
// A one-connection TLS server on loopback for tests of peer checking.

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "kesl_rpc/testing/self_signed_certificate.h"
#include "updater/scripted_http_server.h"

// Accepts one TLS connection with the given identity; when the handshake
// succeeds it reads the request (when asked), sends `reply`, then closes.
class tls_greeter {
 public:
  tls_greeter(const kesl_tls_identity& identity, std::string reply, bool read_request = false)
      : reply_(std::move(reply)), read_request_(read_request) {
    context_ = SSL_CTX_new(TLS_server_method());
    BIO* cert_bio = BIO_new_mem_buf(identity.certificate_pem.data(), static_cast<int>(identity.certificate_pem.size()));
    BIO* key_bio = BIO_new_mem_buf(identity.private_key_pem.data(), static_cast<int>(identity.private_key_pem.size()));
    X509* certificate = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
    SSL_CTX_use_certificate(context_, certificate);
    SSL_CTX_use_PrivateKey(context_, key);
    X509_free(certificate);
    EVP_PKEY_free(key);
    BIO_free(cert_bio);
    BIO_free(key_bio);
    listener_ = loopback_listener(4, &port_);
    thread_ = std::thread([this] { serve_one(); });
  }
  ~tls_greeter() {
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
    SSL_CTX_free(context_);
  }
  int port() const { return port_; }

 private:
  void serve_one() {
    pollfd entry{listener_, POLLIN, 0};
    if (::poll(&entry, 1, 5000) <= 0) return;
    int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    SSL* ssl = SSL_new(context_);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      // An HTTP peer's request is read first: closing with it unread would reset the connection.
      std::string request;
      char piece[512];
      while (read_request_ && request.find("\r\n\r\n") == std::string::npos) {
        int n = SSL_read(ssl, piece, sizeof piece);
        if (n <= 0) break;
        request.append(piece, static_cast<std::size_t>(n));
      }
      SSL_write(ssl, reply_.data(), static_cast<int>(reply_.size()));
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ::close(fd);
  }

  std::string reply_;
  bool read_request_;
  SSL_CTX* context_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

