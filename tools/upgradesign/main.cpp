// upgradesign: the release tooling's signature of an upgrade manifest.
//
//   upgradesign keygen SECRET PUBLIC   a new Ed25519 key pair; SECRET is
//                                      created owner-only and must never be
//                                      put into the repository; PUBLIC is the
//                                      hex the program is built with
//                                      (ORVAN_UPGRADE_PUBLIC_KEY_FILE)
//   upgradesign sign SECRET MANIFEST   writes MANIFEST's signature beside it
//                                      as MANIFEST.SIG (base64, one line)
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Exit status 2 marks wrong arguments, distinct from 1 for a failed operation.
int usage() {
  std::fprintf(stderr, "usage: upgradesign keygen SECRET PUBLIC\n       upgradesign sign SECRET MANIFEST\n");
  return 2;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "upgradesign: %s\n", what.c_str());
  return 1;
}

// sodium_bin2hex writes a terminating NUL, so the string gets one extra byte that pop_back
// removes: 32 bytes become 64 hex digits.
std::string hex(const unsigned char* data, size_t size) {
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), data, size);
  out.pop_back();
  return out;
}

// Reads the whole file as bytes; reaching end of file is not a failure, only a stream error is.
bool readFile(const std::string& path, std::vector<unsigned char>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A new file only, with the mode given from its first byte.
bool writeNew(const std::string& path, const std::string& text, mode_t mode) {
  // O_EXCL makes open fail if the path exists, so keygen never overwrites a file; the mode is
  // still reduced by the process umask.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // A short write or failed fsync reports failure, but close still runs.
  const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

int keygen(const std::string& secretPath, const std::string& publicPath) {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  // The binary secret is zeroed as soon as its hex text exists.
  crypto_sign_keypair(pk, sk);
  const std::string secret = hex(sk, sizeof sk) + "\n";
  sodium_memzero(sk, sizeof sk);
  // errno holds the reason left by open, write, fsync or close in writeNew.
  if (!writeNew(secretPath, secret, 0600)) return fail(secretPath + ": " + std::strerror(errno));
  if (!writeNew(publicPath, hex(pk, sizeof pk) + "\n", 0644)) return fail(publicPath + ": " + std::strerror(errno));
  return 0;
}

int sign(const std::string& secretPath, const std::string& manifestPath) {
  std::vector<unsigned char> secretText;
  std::vector<unsigned char> manifest;
  if (!readFile(secretPath, &secretText)) return fail(secretPath + ": cannot be read");
  if (!readFile(manifestPath, &manifest)) return fail(manifestPath + ": cannot be read");
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  size_t got = 0;
  // Spaces and line ends are ignored, so the newline keygen writes is accepted; the hex must
  // decode to exactly one full secret key.
  if (sodium_hex2bin(sk, sizeof sk, reinterpret_cast<const char*>(secretText.data()), secretText.size(), " \r\n",
                     &got, nullptr) != 0 ||
      got != sizeof sk)
    return fail(secretPath + ": not a secret key of this tool");
  unsigned char sig[crypto_sign_BYTES];
  // The manifest bytes are signed exactly as read, with no line-end conversion, so a verifier must
  // check the same bytes.
  crypto_sign_detached(sig, nullptr, manifest.data(), manifest.size(), sk);
  sodium_memzero(sk, sizeof sk);
  // The encoded length includes a terminating NUL; resizing to strlen drops it, leaving 88
  // characters for a 64-byte signature.
  std::string text(sodium_base64_ENCODED_LEN(sizeof sig, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), sig, sizeof sig, sodium_base64_VARIANT_ORIGINAL);
  text.resize(std::strlen(text.c_str()));
  // The extension after the last dot is replaced: release.mf gives release.SIG, and a name without
  // a dot gets .SIG appended.
  const std::string target = manifestPath.substr(0, manifestPath.rfind('.')) + ".SIG";
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << text << "\r\n";
  out.close();
  // The stream's state after close tells whether writing or closing failed.
  if (!out) return fail(target + ": cannot be written");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // sodium_init must succeed before any other libsodium call.
  if (sodium_init() < 0) return fail("the crypto library cannot start");
  if (argc == 4 && std::strcmp(argv[1], "keygen") == 0) return keygen(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "sign") == 0) return sign(argv[2], argv[3]);
  return usage();
}
