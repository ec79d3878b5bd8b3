// vellmoor-keys: key material for the authenticated channel.
//
//   vellmoor-keys make DIR [BITS]
//       A fresh set in DIR: trust.key/trust.pub (the trust key), client.key/
//       client.pub and server.key/server.pub, both signed by the trust key.
//       Copy trust.pub and client.key to <configuration directory>/keys/ to
//       make a client use the set; a server uses trust.pub and server.key.
//   vellmoor-keys check TRUST.pub KEYFILE
//       Whether the key in KEYFILE (public or private text) is signed by the
//       trust key.
//   vellmoor-keys lock KEYFILE UNLOCK_TEXT TAG NAME
//       Prints KEYFILE as a scrambled block, a C++ array called NAME, ready to
//       be built into the client.
//
// Private key files are created with mode 0600 and never overwritten.

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/string_buffer.h"
#include "kesl_rpc/rk_keys.h"

namespace {

constexpr int text_capacity = 60000;

int usage() {
  std::fprintf(stderr,
               "usage: vellmoor-keys make DIR [BITS]\n"
               "       vellmoor-keys check TRUST.pub KEYFILE\n"
               "       vellmoor-keys lock KEYFILE UNLOCK_TEXT TAG NAME\n");
  return 2;
}

bool write_new_file(const std::string& path, const char* text, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
  if (fd < 0) {
    std::fprintf(stderr, "vellmoor-keys: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  size_t length = std::strlen(text);
  size_t written = 0;
  bool ok = true;
  while (ok && written < length) {
    ssize_t n = ::write(fd, text + written, length - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false; else written += static_cast<size_t>(n);
  }
  if (ok && ::write(fd, "\n", 1) != 1) ok = false;
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "vellmoor-keys: writing %s failed: %s\n", path.c_str(), std::strerror(errno));
    ::unlink(path.c_str());
  }
  return ok;
}

bool read_text_file(const char* path, std::string& text) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    std::fprintf(stderr, "vellmoor-keys: cannot open %s: %s\n", path, std::strerror(errno));
    return false;
  }
  char chunk[4096];
  size_t n;
  text.clear();
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0 &&
         text.size() < static_cast<size_t>(kesl_rk::max_unlocked_bytes))
    text.append(chunk, n);
  bool ok = !std::ferror(file);
  std::fclose(file);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return ok;
}

// A file named *.key holds private key text, any other public key text.
bool load_any_key(const char* path, kesl_rk& key) {
  std::string text;
  if (!read_text_file(path, text)) return false;
  size_t length = std::strlen(path);
  bool private_text = length >= 4 && std::strcmp(path + length - 4, ".key") == 0;
  return private_text ? key.ivkt(text.c_str()) : key.ipkt(text.c_str());
}

std::string random_id(const char* prefix) {
  unsigned char bytes[6];
  std::string id(prefix);
  if (RAND_bytes(bytes, sizeof bytes) != 1) return id;
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    id += hex;
  }
  return id;
}

bool make_key(int bits, const char* name, const char* id_prefix, kesl_rk& key) {
  std::string id = random_id(id_prefix);
  if (!key.generate(bits, name, id.c_str())) {
    std::fprintf(stderr, "vellmoor-keys: generating the %s key failed\n", name);
    return false;
  }
  return true;
}

bool write_pair(const std::string& dir, const char* stem, const kesl_rk& key) {
  string_buffer private_text(text_capacity), public_text(text_capacity);
  if (!key.evkt(private_text) || !key.epkt(public_text)) {
    std::fprintf(stderr, "vellmoor-keys: encoding the %s key failed\n", stem);
    return false;
  }
  return write_new_file(dir + "/" + stem + ".key", private_text.c_str(), 0600) &&
         write_new_file(dir + "/" + stem + ".pub", public_text.c_str(), 0644);
}

int make_set(const char* dir, int bits) {
  if (bits < kesl_rk::minimum_bits) {
    std::fprintf(stderr, "vellmoor-keys: keys need at least %d bits\n", kesl_rk::minimum_bits);
    return 1;
  }
  if (::mkdir(dir, 0700) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "vellmoor-keys: cannot create %s: %s\n", dir, std::strerror(errno));
    return 1;
  }
  // All or nothing: never a set mixed with the files of an older one.
  for (const char* stem : {"trust", "client", "server"}) {
    for (const char* suffix : {".key", ".pub"}) {
      std::string path = std::string(dir) + "/" + stem + suffix;
      struct stat info;
      if (::stat(path.c_str(), &info) == 0) {
        std::fprintf(stderr, "vellmoor-keys: %s exists; not overwriting a key set\n", path.c_str());
        return 1;
      }
    }
  }
  kesl_rk trust, client, server;
  if (!make_key(bits, "vellmoor-trust", "trust-", trust) ||
      !make_key(bits, "vellmoor-client", "client-", client) ||
      !make_key(bits, "vellmoor-server", "server-", server))
    return 1;
  if (!client.add_signature_by(trust) || !server.add_signature_by(trust)) {
    std::fprintf(stderr, "vellmoor-keys: signing failed\n");
    return 1;
  }
  std::string d(dir);
  if (!write_pair(d, "trust", trust) || !write_pair(d, "client", client) ||
      !write_pair(d, "server", server))
    return 1;
  std::printf("vellmoor-keys: new key set in %s (trust id %s)\n", dir, trust.key_id());
  return 0;
}

int check(const char* trust_path, const char* key_path) {
  kesl_rk trust, key;
  if (!load_any_key(trust_path, trust) || !load_any_key(key_path, key)) {
    std::fprintf(stderr, "vellmoor-keys: cannot read the keys\n");
    return 1;
  }
  if (!key.vpks(trust)) {
    std::printf("%s is NOT signed by %s\n", key.name(), trust.key_id());
    return 1;
  }
  std::printf("%s (%s) is signed by %s\n", key.name(), key.key_id(), trust.key_id());
  return 0;
}

int lock(const char* key_path, const char* unlock_text, const char* tag, const char* name) {
  std::string text;
  if (!read_text_file(key_path, text)) return 1;
  std::vector<unsigned char> block;
  if (!kesl_rk_lock_block(text.c_str(), static_cast<int>(text.size()), unlock_text, tag, block)) {
    std::fprintf(stderr, "vellmoor-keys: scrambling failed\n");
    return 1;
  }
  std::printf("// %zu bytes\nconst unsigned char %s[] = {", block.size(), name);
  for (size_t i = 0; i < block.size(); ++i)
    std::printf("%s0x%02x,", i % 12 == 0 ? "\n    " : " ", block[i]);
  std::printf("\n};\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string command = argv[1];
  if (command == "make" && (argc == 3 || argc == 4))
    return make_set(argv[2], argc == 4 ? std::atoi(argv[3]) : 3072);
  if (command == "check" && argc == 4) return check(argv[2], argv[3]);
  if (command == "lock" && argc == 6) return lock(argv[2], argv[3], argv[4], argv[5]);
  return usage();
}
