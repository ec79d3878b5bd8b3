#pragma once
// Temporary Diffie-Hellman parameters for the DHE cipher suites of the
// accepting side. Parameter sets of 768, 1024, 1536, 2048, 3072 and 4096 bits
// come from the well-known prime tables (generator 2), are built on first
// request and kept for the life of the process. The installed callback
// raises a request below what the session's security level accepts to that
// level's size, since the library asks for 1024 bits regardless.

struct ssl_ctx_st;

// Installs the per-length callback on a context.
void kesl_ssl_install_tmp_dh_callback(ssl_ctx_st* context);

// What the callback answers for a requested key length: the prime size in
// bits of the parameter set it returns, or 0 when it returns none. Reports a
// short or unsupported length as the callback does.
int kesl_ssl_tmp_dh_prime_bits(int is_export, int key_length);
