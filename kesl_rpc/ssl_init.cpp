/*
 * Creates the single process-wide TLS context and loads certificates and private keys into it.
 * init_ssl builds the context once: library start, TLS method, cipher list, partial-write modes,
 * the optional startup hook, the temporary Diffie-Hellman callback and no peer verification. It
 * publishes the context in the_context and then hands any settings to kesl_ssl_load_certificates.
 * If that load fails, the context is freed and the_context is cleared. Later init_ssl calls only
 * load settings into the existing context. Every failure is reported as a hard failure of the SSL
 * module, some with the TLS library's queued error texts appended.
 */
#include "kesl_rpc/ssl_init.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

#include "core/log.h"
#include "kesl_rpc/network_socket.h"
#include "kesl_rpc/ssl_dh.h"

namespace {

// Null until init_ssl succeeds, and set back to null when the first certificate load fails.
SSL_CTX* the_context = nullptr;

void report(const char* text) { library_code_notify(text, KESL_HARDFAIL, KESL_MOD_SSL); }

// Appending the queued errors also empties the queue, so a later report does not repeat them.
void report_with_errors(const char* text) {
  string_buffer message;
  message.append(text);
  message.append(" ");
  kesl_ssl_append_errors(message);
  report(message.c_str());
}

// The format takes exactly one %s, filled with the file name.
void report_file(const char* format, const std::string& file) {
  string_buffer message;
  message.append_format(format, file.c_str());
  report(message.c_str());
}

// Deleter for bio_ptr, so each BIO is freed on every return path.
struct bio_free {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using bio_ptr = std::unique_ptr<BIO, bio_free>;

// Adds every PEM certificate in the file to the extra chain, in file order. Returns false when the
// file cannot be opened, when the context refuses a certificate, or when no certificate could be
// read at all. Certificates added before a refusal stay in the context.
bool add_extra_chain_file(SSL_CTX* context, const std::string& file) {
  bio_ptr bio(BIO_new_file(file.c_str(), "r"));
  if (!bio) return false;
  int added = 0;
  // A null result at end of file or at unreadable text ends the loop.
  while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    // The context takes the certificate when this succeeds.
    if (SSL_CTX_add_extra_chain_cert(context, certificate) != 1) {
      X509_free(certificate);
      return false;
    }
    ++added;
  }
  ERR_clear_error();  // the end of the file reads as an error
  // An empty file, or one without a readable PEM certificate, leaves added at 0 and fails.
  return added > 0;
}

// Reads the PEM text from memory instead of a file; only the first certificate in it is used.
bool load_static_certificate(SSL_CTX* context, const std::string& pem) {
  bio_ptr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  X509* certificate = bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr;
  if (certificate == nullptr) {
    report("Unable to read static certificate.");
    return false;
  }
  // The context takes its own reference, so the local one is freed whether or not the load
  // succeeded.
  bool loaded = SSL_CTX_use_certificate(context, certificate) == 1;
  X509_free(certificate);
  if (!loaded) report("Unable to load static certificate.");
  return loaded;
}

bool load_static_private_key(SSL_CTX* context, const std::string& pem) {
  bio_ptr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
  if (key == nullptr) {
    report("Unable to read static private key.");
    return false;
  }
  bool loaded = SSL_CTX_use_PrivateKey(context, key) == 1;
  EVP_PKEY_free(key);
  if (!loaded) report("Unable to load static private key.");
  return loaded;
}

}  // namespace

// Drains the error queue oldest first, cutting each entry to fit 256 bytes. With an empty queue
// nothing is appended.
void kesl_ssl_append_errors(string_buffer& out) {
  bool first = true;
  while (unsigned long error = ERR_get_error()) {
    char text[256];
    ERR_error_string_n(error, text, sizeof text);
    if (!first) out.append("; ");
    out.append(text);
    first = false;
  }
}

ssl_ctx_st* kesl_ssl_context() { return the_context; }

// Loads in a fixed order and stops with 0 at the first failure, keeping whatever loaded before it.
// Returns 0 before init_ssl has made a context. Settings with every list and PEM empty load
// nothing and return 1.
int kesl_ssl_load_certificates(const kesl_ssl_settings& settings) {
  SSL_CTX* context = the_context;
  if (context == nullptr) return 0;
  for (const std::string& file : settings.certificate_chain_files) {
    if (SSL_CTX_use_certificate_chain_file(context, file.c_str()) != 1) {
      report_file("Error in init_ssl(), unable to load server certificate chain from file '%s'.", file);
      return 0;
    }
  }
  for (const std::string& file : settings.extra_chain_files) {
    if (!add_extra_chain_file(context, file)) {
      report_file("Error in init_ssl(), unable to load server extra certificate chain from file '%s'.", file);
      return 0;
    }
  }
  for (const std::string& file : settings.certificate_files) {
    if (SSL_CTX_use_certificate_file(context, file.c_str(), SSL_FILETYPE_PEM) != 1) {
      report_file("Error in init_ssl(), unable to load server certificate from file '%s'.", file);
      return 0;
    }
  }
  for (const std::string& file : settings.private_key_files) {
    if (SSL_CTX_use_PrivateKey_file(context, file.c_str(), SSL_FILETYPE_PEM) != 1) {
      report_file("Error in init_ssl(), unable to load server private key from file '%s'.", file);
      return 0;
    }
  }
  // The in-memory PEM texts are applied after all the files.
  if (!settings.certificate_pem.empty() && !load_static_certificate(context, settings.certificate_pem)) return 0;
  if (!settings.private_key_pem.empty() && !load_static_private_key(context, settings.private_key_pem)) return 0;
  // Drops leftover queued errors so a later report does not show them.
  ERR_clear_error();
  return 1;
}

int init_ssl(const kesl_ssl_settings* settings) {
  // Already made: with settings, they are loaded into the existing context; without settings, the
  // call succeeds at once.
  if (the_context != nullptr) return settings ? kesl_ssl_load_certificates(*settings) : 1;
  if (!check_socket_stack_startup()) return 0;
  if (OPENSSL_init_ssl(0, nullptr) != 1) {
    report_with_errors("Error in init_ssl(), unable to allocate method?");
    return 0;
  }
  const SSL_METHOD* method = TLS_method();
  if (method == nullptr) {
    report_with_errors("Error in init_ssl(), unable to allocate method?");
    return 0;
  }
  SSL_CTX* context = SSL_CTX_new(method);
  if (context == nullptr) {
    report_with_errors("Error in init_ssl(), unable to allocate context?");
    return 0;
  }
  if (SSL_CTX_set_cipher_list(context, kesl_ssl_cipher_list) != 1) {
    report_with_errors("Error in init_ssl(), unable to set cipher suite?");
    SSL_CTX_free(context);
    return 0;
  }
  // Partial writes let a socket buffer account for exactly what went out and
  // retry the rest from wherever it then sits.
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // The hook runs before the verify mode is set, so any verify setting it makes is overridden by
  // the next SSL_CTX_set_verify.
  if (settings != nullptr && settings->startup_hook) settings->startup_hook(context);
  kesl_ssl_install_tmp_dh_callback(context);
  SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
  // Published before loading, because kesl_ssl_load_certificates reads the_context.
  the_context = context;
  if (settings != nullptr && !kesl_ssl_load_certificates(*settings)) {
    // A half-configured server context is not kept: the next call starts over.
    the_context = nullptr;
    SSL_CTX_free(context);
    return 0;
  }
  return 1;
}
