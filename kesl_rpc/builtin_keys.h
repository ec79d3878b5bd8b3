#pragma once
// The key material of the authenticated channel: the trust key that must have
// signed the peer's key, and the client's own key pair.
//
// Both are settings with built-in defaults (a development set, carried as
// scrambled blocks). When the configuration directory holds keys/trust.pub
// (public key text) or keys/client.key (private key text), that file replaces
// the built-in key; a file that is present but unreadable or invalid is an
// error, never silently replaced by the built-in key.

#include "kesl_rpc/rk_keys.h"

// Where the process-wide keys look for their override files; call before the
// first kesl_rpc_trust_key() or kesl_rpc_client_key(). Null: built-in keys only.
void kesl_rpc_set_key_directory(const char* config_dir);

// The process-wide keys, loaded once on first use and kept; null when loading
// failed (the failure is reported once).
const kesl_rk* kesl_rpc_trust_key();
const kesl_rk* kesl_rpc_client_key();

// Loaders behind the accessors, for tests and tools: `config_dir` may be null.
bool kesl_rpc_load_trust_key(const char* config_dir, kesl_rk& key);
bool kesl_rpc_load_client_key(const char* config_dir, kesl_rk& key);

// The built-in defaults alone.
bool kesl_rpc_load_builtin_trust_key(kesl_rk& key);
bool kesl_rpc_load_builtin_client_key(kesl_rk& key);
