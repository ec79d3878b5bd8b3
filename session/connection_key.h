#pragma once
// The client's own key for the game connection. It is loaded at the first
// connection attempt, not at start-up, and then kept for the life of the
// process: keys/client.key in the configuration directory when present, else
// the built-in development key. A load that fails keeps nothing, so the next
// connection attempt tries again (after the player fixed the file, say).

class kesl_rk;

// The key, or null when it cannot be loaded (the failure is logged).
const kesl_rk* kesl_game_connection_client_key();
