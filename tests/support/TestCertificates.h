#pragma once

#include <filesystem>
#include <string>

namespace vesk::testing {

// A certificate and its private key, as PEM files.
struct CertificateFiles {
    std::string certificatePath;
    std::string keyPath;
};

// A test CA and the server certificates the TLS tests need, made with OpenSSL (EC P-256) in a folder
// at test time; no key is ever committed. Every server certificate names IP 127.0.0.1 and "localhost"
// unless it stands for the wrong name.
struct TestCertificates {
    // The CA the clients trust (PEM, the trust-anchor file).
    std::string caPath;
    // Signed by the CA, valid now; it also names "social.test", a host tests map to 127.0.0.1.
    CertificateFiles server;
    // The same names, signed by a CA the clients do not trust.
    CertificateFiles rogue;
    // Signed by the CA, naming only "wrong.example".
    CertificateFiles wrongName;
    // Signed by the CA, expired a day ago.
    CertificateFiles expired;

    // Writes everything into the folder (made when missing); false when OpenSSL fails a step.
    static bool Make(const std::filesystem::path& folder, TestCertificates& out);
};

} // namespace vesk::testing
