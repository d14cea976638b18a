#pragma once

// A fresh self-signed certificate for 127.0.0.1 with its private key, written as PEM files into a folder, for
// tests that need an HTTPS server no client should trust. Made with OpenSSL at run time: no key is kept in the
// repository.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace terravox_test {

struct SelfSignedCertificate {
  std::filesystem::path certificate;
  std::filesystem::path key;

  explicit SelfSignedCertificate(const std::filesystem::path& folder)
      : certificate(folder / "server.crt"), key(folder / "server.key") {
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pair(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    const std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    if (!pair || !cert) fail();
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), pair.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);
    // The address matches, so the only reason to refuse the server is that nobody vouches for the certificate.
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    X509_EXTENSION* alternative = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
    if (alternative == nullptr) fail();
    X509_add_ext(cert.get(), alternative, -1);
    X509_EXTENSION_free(alternative);
    if (X509_sign(cert.get(), pair.get(), EVP_sha256()) == 0) fail();
    write(certificate, [&](FILE* file) { return PEM_write_X509(file, cert.get()); });
    write(key,
          [&](FILE* file) { return PEM_write_PrivateKey(file, pair.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  }

 private:
  [[noreturn]] static void fail() { throw std::runtime_error("SelfSignedCertificate: OpenSSL failed"); }

  template <typename Writer>
  static void write(const std::filesystem::path& path, Writer writer) {
    const std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file || writer(file.get()) == 0) fail();
  }
};

}  // namespace terravox_test
