/*
 * Makes a set of certificates and keys as PEM files for TLS tests: a test CA, a good server, and
 * three servers a client should refuse for their issuer, name or dates. Make creates both CAs in
 * memory, then has WriteServer make a fresh key and a signed certificate for each server and write
 * them to the folder. MakeCertificate builds CA and server certificates alike, and failures come
 * back as null or false up to Make.
 */
#include "tests/support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace vesk::testing {

namespace {

// These deleters let the unique_ptr types below free the OpenSSL objects on every early return.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

constexpr long kDaySeconds = 24 * 60 * 60;

Key MakeKey() {
    return Key(EVP_EC_gen("P-256"));
}

// The context gives the extension its subject and issuer; "hash" is worked out from the subject's
// public key, so the key must be set on the certificate before this is called.
bool AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) {
        return false;
    }
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext stores a copy, so the extension made here is freed whether or not it was added.
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate for the key, signed by the issuer (itself when issuer is null), valid from notBefore
// to notAfter seconds from now.
Certificate MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool isCa,
                            const char* altNames, long notBefore, long notAfter, long serial) {
    Certificate certificate(X509_new());
    // The field counts from zero, so 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), notAfter);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // For a self-signed certificate the subject name just set is also the issuer name, so the name
    // entry has to be added before this.
    X509* signer = issuer == nullptr ? certificate.get() : issuer;
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    bool ok = true;
    if (isCa) {
        ok = AddExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
             AddExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
             AddExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        ok = AddExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
             AddExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth") &&
             AddExtension(certificate.get(), signer, NID_subject_alt_name, altNames);
    }
    // Signing comes last because the signature covers all the fields and extensions; a change
    // after it would make the signature invalid. X509_sign answers the signature's size, 0 on
    // failure.
    if (!ok || X509_sign(certificate.get(), issuerKey, EVP_sha256()) == 0) {
        return nullptr;
    }
    return certificate;
}

bool WriteCertificate(const std::filesystem::path& path, X509* certificate) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = PEM_write_X509(file, certificate) == 1;
    std::fclose(file);
    return written;
}

bool WriteKey(const std::filesystem::path& path, EVP_PKEY* key) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // No cipher and no password: the key is written unencrypted, so a server can load it without a
    // prompt.
    const bool written = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(file);
    return written;
}

// The name serves as common name and file name: "server" gives server.pem and server-key.pem. The
// paths in out are set before anything is written, so they are no sign of success.
bool WriteServer(const std::filesystem::path& folder, const char* name, X509* issuer, EVP_PKEY* issuerKey,
                 const char* altNames, long notBefore, long notAfter, long serial, CertificateFiles& out) {
    const Key key = MakeKey();
    if (key == nullptr) {
        return false;
    }
    const Certificate certificate =
        MakeCertificate(key.get(), name, issuer, issuerKey, false, altNames, notBefore, notAfter, serial);
    out.certificatePath = (folder / (std::string(name) + ".pem")).string();
    out.keyPath = (folder / (std::string(name) + "-key.pem")).string();
    return certificate != nullptr && WriteCertificate(out.certificatePath, certificate.get()) &&
           WriteKey(out.keyPath, key.get());
}

} // namespace

bool TestCertificates::Make(const std::filesystem::path& folder, TestCertificates& out) {
    // An error here is not reported by itself; if the folder is unusable, opening the files in it
    // fails and Make answers false.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const Key caKey = MakeKey();
    const Key rogueKey = MakeKey();
    if (caKey == nullptr || rogueKey == nullptr) {
        return false;
    }
    // Valid from a day ago, which leaves room for clock differences, until 30 days from now.
    const Certificate ca = MakeCertificate(caKey.get(), "Vesk Test CA", nullptr, caKey.get(), true, nullptr,
                                           -kDaySeconds, 30 * kDaySeconds, 1);
    // This CA's certificate is not written to the folder, so a client that trusts ca.pem finds no
    // trusted issuer for the rogue server.
    const Certificate rogue = MakeCertificate(rogueKey.get(), "Vesk Rogue CA", nullptr, rogueKey.get(), true, nullptr,
                                              -kDaySeconds, 30 * kDaySeconds, 2);
    if (ca == nullptr || rogue == nullptr) {
        return false;
    }
    out.caPath = (folder / "ca.pem").string();
    constexpr const char* kLoopbackNames = "IP:127.0.0.1,DNS:localhost";
    // The good server also answers for the named host that tests map to loopback.
    constexpr const char* kServerNames = "IP:127.0.0.1,DNS:localhost,DNS:social.test";
    // The chain stops at the first failure, leaving later files unwritten. Each refused server
    // differs from a good one in one respect: rogue in its issuer, wrong-name in its host names,
    // expired in its dates, which ran from 30 days ago until yesterday. Serials differ too, as
    // certificates of one issuer must not share one.
    return WriteCertificate(out.caPath, ca.get()) &&
           WriteServer(folder, "server", ca.get(), caKey.get(), kServerNames, -kDaySeconds, 30 * kDaySeconds, 10,
                       out.server) &&
           WriteServer(folder, "rogue", rogue.get(), rogueKey.get(), kLoopbackNames, -kDaySeconds, 30 * kDaySeconds, 11,
                       out.rogue) &&
           WriteServer(folder, "wrong-name", ca.get(), caKey.get(), "DNS:wrong.example", -kDaySeconds, 30 * kDaySeconds,
                       12, out.wrongName) &&
           WriteServer(folder, "expired", ca.get(), caKey.get(), kLoopbackNames, -30 * kDaySeconds, -kDaySeconds, 13,
                       out.expired);
}

} // namespace vesk::testing
