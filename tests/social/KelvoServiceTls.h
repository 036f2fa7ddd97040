#pragma once

#include "platform/net/TrustAnchors.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"

namespace kelvo_tests {

// The test CA and a server certificate for the social web service's stand-ins, made in a folder of their
// own; the CA is the client's trust anchor while this lives.
struct KelvoServiceTls {
    tests::TempSandbox folder;
    vesk::testing::TestCertificates certificates;
    bool made = vesk::testing::TestCertificates::Make(folder.Root() / "certificates", certificates);
    vesk::testing::LocalHttpServer::TlsFiles files{certificates.server.certificatePath, certificates.server.keyPath};

    KelvoServiceTls() { platform::net::SetTrustAnchorFile(certificates.caPath); }
    ~KelvoServiceTls() { platform::net::SetTrustAnchorFile(""); }
    KelvoServiceTls(const KelvoServiceTls&) = delete;
    KelvoServiceTls& operator=(const KelvoServiceTls&) = delete;
};

} // namespace kelvo_tests
