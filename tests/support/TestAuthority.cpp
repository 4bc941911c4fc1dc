/*
 * Builds X.509 certificates with OpenSSL, signs them and writes them as PEM files. The constructor
 * makes a key and a self-signed CA certificate and keeps both until destruction; Issue makes a
 * fresh key and certificate, names the CA as issuer and signs with the CA's key. Both use the same
 * helpers in the same order: subject, issuer, extensions, signature, file. The signature has to
 * follow the other fields because it covers them.
 */
#include "tests/support/TestAuthority.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace pbtest {
namespace {

EVP_PKEY* NewKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) {
        throw std::runtime_error("cannot make a test key");
    }
    return key;
}

// Adds one extension from its OpenSSL config text. The context carries both certificates because
// values such as "hash" and "keyid:always" are worked out from them, so the public key must be set
// before this runs.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) {
        throw std::runtime_error("bad test certificate extension " + value);
    }
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509* NewCertificate(EVP_PKEY* key, const std::string& commonName) {
    X509* cert = X509_new();
    // Versions are counted from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit set, DER would need an extra leading zero byte; cleared, the serial fits in
    // 16 bytes.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 2 * 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    return cert;
}

void WritePem(const std::string& file, X509* cert, EVP_PKEY* key) {
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f) {
        throw std::runtime_error("cannot write " + file);
    }
    if (cert) {
        PEM_write_X509(f, cert);
    } else {
        PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    }
    std::fclose(f);
}

} // namespace

TestAuthority::TestAuthority(const std::filesystem::path& folder, std::string name)
    : folder_(folder), name_(std::move(name)) {
    EVP_PKEY* key = NewKey();
    X509* cert = NewCertificate(key, name_);
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Issue depends on this identifier: "keyid:always" copies it from the CA certificate and fails
    // without it.
    AddExtension(cert, cert, NID_subject_key_identifier, "hash");
    X509_sign(cert, key, EVP_sha256());
    key_ = key;
    cert_ = cert;
    certificateFile_ = (folder_ / (name_ + ".ca.pem")).string();
    for (char& c : certificateFile_) {
        c = c == ' ' ? '-' : c;
    }
    WritePem(certificateFile_, cert, nullptr);
}

TestAuthority::~TestAuthority() {
    X509_free(static_cast<X509*>(cert_));
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

TlsIdentity TestAuthority::Issue(const std::string& stem, const std::vector<std::string>& dnsNames,
                                 const std::vector<std::string>& ipAddresses) const {
    auto* caCert = static_cast<X509*>(cert_);
    EVP_PKEY* key = NewKey();
    X509* cert = NewCertificate(key, dnsNames.empty() ? stem : dnsNames.front());
    X509_set_issuer_name(cert, X509_get_subject_name(caCert));
    std::string names;
    for (const std::string& n : dnsNames) {
        names += (names.empty() ? "DNS:" : ",DNS:") + n;
    }
    for (const std::string& ip : ipAddresses) {
        names += (names.empty() ? "IP:" : ",IP:") + ip;
    }
    AddExtension(cert, caCert, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, caCert, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert, caCert, NID_ext_key_usage, "serverAuth");
    AddExtension(cert, caCert, NID_subject_alt_name, names);
    AddExtension(cert, caCert, NID_authority_key_identifier, "keyid:always");
    X509_sign(cert, static_cast<EVP_PKEY*>(key_), EVP_sha256());
    TlsIdentity id{(folder_ / (stem + ".pem")).string(), (folder_ / (stem + ".key")).string()};
    WritePem(id.certificateFile, cert, nullptr);
    WritePem(id.keyFile, nullptr, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    return id;
}

} // namespace pbtest
