#pragma once

#include "in_app_purchase/source/ios/CreationSettings.h"
#include "platform/net/TrustAnchors.h"
#include "platform/store/ProductList.h"
#include "platform/store/Receipt.h"
#include "tests/support/EcommerceStandIn.h"
#include "tests/support/TestCertificates.h"

#include <openssl/rand.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vesk::testing {

// The store's outside world for a test: the e-commerce stand-in over HTTPS with the test CA (trusted by the
// program while this lives), the store's hosts pointed at it, and the platform store's product file.
class StoreStandIns {
public:
    // The fields the platform store describes a product with, when a pack does not give its own.
    static constexpr const char* kProductFields =
        "title=Pack|description=A pack|localized_price=$0.99|locale=en_US@currency=USD|price=0.99";

    // With a test CA made in the folder.
    explicit StoreStandIns(const std::filesystem::path& certificateFolder)
        : StoreStandIns(MakeCertificates(certificateFolder)) {}
    // With the test CA a fixture already trusts.
    explicit StoreStandIns(const TestCertificates& certificates)
        : m_certificates(certificates), m_made(!certificates.caPath.empty()),
          m_oldTrust(platform::net::TrustAnchorFile()), m_oldHost(CreationSettings::EcommerceHost()),
          m_oldConfigHost(CreationSettings::ConfigServiceHost()), m_oldPort(CreationSettings::ConfigServicePort()) {
        platform::net::SetTrustAnchorFile(m_certificates.caPath);
        const LocalHttpServer::TlsFiles tls{m_certificates.server.certificatePath, m_certificates.server.keyPath};
        m_server = std::make_unique<EcommerceStandIn>(tls);
        // The platform store and the e-commerce server share a receipt key made for this test.
        m_receiptKey.assign(32, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(m_receiptKey.data()), 32) != 1) {
            m_receiptKey.clear();
        }
        m_server->SetReceiptKey(m_receiptKey);
        CreationSettings::EcommerceHost() = m_server->Host();
        CreationSettings::ConfigServiceHost() = "localhost";
        CreationSettings::ConfigServicePort() = m_server->Port();
    }
    ~StoreStandIns() {
        m_server.reset();
        CreationSettings::EcommerceHost() = m_oldHost;
        CreationSettings::ConfigServiceHost() = m_oldConfigHost;
        CreationSettings::ConfigServicePort() = m_oldPort;
        platform::net::SetTrustAnchorFile(m_oldTrust);
    }
    StoreStandIns(const StoreStandIns&) = delete;
    StoreStandIns& operator=(const StoreStandIns&) = delete;

    bool IsRunning() const { return m_made && m_server->IsRunning(); }
    EcommerceStandIn& Server() { return *m_server; }
    const std::string& ReceiptKey() const { return m_receiptKey; }

    // Serves a product list's items as the catalogue and writes the platform's product file into the folder:
    // each item with the product fields it lacks; the other lines as they are. The folder gets the receipt
    // key too.
    void Serve(const std::string& productList, const std::filesystem::path& folder) {
        std::vector<std::string> packs;
        std::string products;
        std::istringstream lines(productList);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("item ", 0) == 0) {
                std::string fields = line.substr(5);
                const size_t comment = fields.find('#');
                fields = fields.substr(0, comment);
                while (!fields.empty() && fields.back() == ' ') {
                    fields.pop_back();
                }
                packs.push_back(fields);
                products += "item " + Complete(fields) + "\n";
            } else {
                products += line + "\n";
            }
        }
        m_server->SetCatalogue(EcommerceStandIn::CatalogueJson(packs));
        iap::WriteReceiptKey(folder.string(), m_receiptKey);
        std::ofstream(folder / iap::ProductList::kFileName, std::ios::binary | std::ios::trunc) << products;
    }

private:
    static TestCertificates MakeCertificates(const std::filesystem::path& folder) {
        TestCertificates made;
        if (!TestCertificates::Make(folder, made)) {
            made.caPath.clear();
        }
        return made;
    }
    // The pack's fields, then the product fields it does not give.
    static std::string Complete(const std::string& fields) {
        std::string complete = fields;
        std::istringstream defaults(kProductFields);
        std::string field;
        while (std::getline(defaults, field, '|')) {
            const std::string key = field.substr(0, field.find('=') + 1);
            if (("|" + fields).find("|" + key) == std::string::npos) {
                complete += "|" + field;
            }
        }
        return complete;
    }

    TestCertificates m_certificates;
    bool m_made = false;
    std::string m_oldTrust;
    std::string m_oldHost;
    std::string m_oldConfigHost;
    int32_t m_oldPort;
    std::string m_receiptKey;
    std::unique_ptr<EcommerceStandIn> m_server;
};

} // namespace vesk::testing
