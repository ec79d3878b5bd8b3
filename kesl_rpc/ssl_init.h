#pragma once
// The process-wide TLS context behind every TLS socket. init_ssl makes it once:
// TLS method, context, the cipher list "HIGH:@STRENGTH:!aNULL", the temporary
// Diffie-Hellman callback and, for a process that accepts connections, its
// certificate and private key.
//
// No peer certificate is verified: the client accepts any server certificate,
// because the authenticated channel running inside TLS establishes who the
// peer is.

#include <functional>
#include <string>
#include <vector>

#include "core/string_buffer.h"

struct ssl_ctx_st;

// Certificates and keys for the accepting side (the client configures none).
// Loaded in this order: chain files, extra chain files, certificate files,
// private key files, then the PEM texts held in memory.
struct kesl_ssl_settings {
  std::vector<std::string> certificate_chain_files;
  std::vector<std::string> extra_chain_files;
  std::vector<std::string> certificate_files;
  std::vector<std::string> private_key_files;
  std::string certificate_pem;
  std::string private_key_pem;
  // Runs once on the new context before the certificates are loaded
  // (init_ssl only); the client has none.
  std::function<void(ssl_ctx_st*)> startup_hook;
};

inline constexpr const char* kesl_ssl_cipher_list = "HIGH:@STRENGTH:!aNULL";

// Once per process; 1 on success (at once when already done). A later call
// with settings loads them into the existing context.
int init_ssl(const kesl_ssl_settings* settings = nullptr);
// Loads certificates and keys into the context made by init_ssl; 1 on success.
int kesl_ssl_load_certificates(const kesl_ssl_settings& settings);
// The context, or null before a successful init_ssl.
ssl_ctx_st* kesl_ssl_context();
// Appends the TLS library's queued error texts ("; "-separated) and empties its queue.
void kesl_ssl_append_errors(string_buffer& out);
