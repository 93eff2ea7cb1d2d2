/*
 * Makes a self-signed P-256 key and certificate with OpenSSL and writes both as PEM files.
 * unique_ptr aliases with OpenSSL deleters own each object, so every early return frees what was
 * made so far. The key is generated first, then the certificate is filled, extended one extension
 * at a time by addExtension, and signed with that key. Both are then encoded into memory BIOs, and
 * drain copies the PEM text out. The key file is written before the certificate file.
 */
#include "certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QDateTime>
#include <QFile>
#include <memory>

namespace evidenceserver {
namespace {

// A deleter that calls the given OpenSSL free routine, so each alias below releases its object
// with the matching function instead of delete.
template <typename T, void (*F)(T*)>
struct Free {
  void operator()(T* p) const { F(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Free<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Free<BIO, BIO_free_all>>;

// BIO_get_mem_data yields a pointer into the BIO's own buffer; the QByteArray copies those bytes,
// so the result stays valid after the BIO is freed.
QByteArray drain(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  return QByteArray(data, int(n));
}

// Parses one extension from OpenSSL's text syntax. The certificate is passed as both issuer and
// subject, so a value like "hash" can be computed from its own public key. The result is false
// when the text does not parse or cannot be added. X509_add_ext stores a copy, so the parsed
// extension is freed in both cases.
bool addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

}  // namespace

bool MakeCertificate(const QString& certPath, const QString& keyPath, QString* error) {
  auto failed = [error](const char* why) {
    if (error) *error = QString::fromLatin1(why);
    return false;
  };
  Key key(EVP_EC_gen("P-256"));
  if (!key) return failed("key generation failed");
  Cert cert(X509_new());
  if (!cert) return failed("certificate creation failed");
  // A version value of 2 means X.509 v3, the version that can carry extensions.
  X509_set_version(cert.get(), 2);
  // The serial is the current time in seconds, masked to 31 bits so it stays positive and fits a
  // long.
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), long(QDateTime::currentSecsSinceEpoch() & 0x7fffffff));
  // Back-dated by an hour, so a peer whose clock runs up to an hour behind still sees the
  // certificate as valid; it expires 365 days after creation.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  // A length of -1 makes OpenSSL measure the string. The same name then becomes the issuer, which
  // makes the certificate self-signed.
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  // CA:TRUE with keyCertSign lets the certificate act as its own authority. The subject
  // alternative names cover the host name and the loopback address that clients connect to.
  if (!addExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") ||
      !addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
      !addExtension(cert.get(), NID_subject_key_identifier, "hash"))
    return failed("certificate extensions failed");
  // Signing comes after every field and extension, because anything changed after signing would
  // not be covered by the signature.
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) return failed("signing failed");

  Bio certBio(BIO_new(BIO_s_mem()));
  Bio keyBio(BIO_new(BIO_s_mem()));
  if (!certBio || !keyBio || PEM_write_bio_X509(certBio.get(), cert.get()) != 1 ||
      PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    return failed("encoding failed");
  // Owner-only from its first byte: a new file, made with that mode.
  QFile::remove(keyPath);
  // NewOnly makes the open fail if a file reappears between the remove and the open, instead of
  // writing into a file created with other permissions.
  QFile k(keyPath);
  if (!k.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      k.write(drain(keyBio.get())) < 0)
    return failed("the key file cannot be written");
  k.close();
  QFile c(certPath);
  // Truncate replaces an earlier certificate in place. No permissions are given, so the file gets
  // the default mode.
  if (!c.open(QIODevice::WriteOnly | QIODevice::Truncate) || c.write(drain(certBio.get())) < 0)
    return failed("the certificate file cannot be written");
  return true;
}

}  // namespace evidenceserver
