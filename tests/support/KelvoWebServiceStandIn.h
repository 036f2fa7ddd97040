/*
 * Plays a small web service for tests: a request carries a packed record in parameter "b", which
 * Answer unpacks into fields, records and answers according to field "f". Written values go into a
 * map, so a later read returns them. The server calls Answer on its own threads while tests call
 * the getters, so the request list and the store are guarded by m_lock.
 */
#pragma once

#include "BKXPlayer/src/Online/String2Blob.h"
#include "tests/support/BlobDecoder.h"
#include "tests/support/LocalHttpServer.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vesk::testing {

// The social web service on loopback over TLS (the certificate given): it answers the trophy list (86),
// awards (85), the photo (71) and the user's store (65 read, 66 write), and refuses (400) a request whose
// request line does not carry the whole address.
class KelvoWebServiceStandIn {
public:
    static constexpr const char* kPath = "/kelvo/service.php";

    // Members are built in declaration order, so m_tls and the store are ready before the server
    // starts.
    explicit KelvoWebServiceStandIn(const LocalHttpServer::TlsFiles& tls)
        : m_tls(tls), m_server([this](const LocalHttpServer::Exchange& exchange) { return Answer(exchange); }, &m_tls) {}

    std::string url() const { return m_server.base() + kPath; }
    // The bundle's settings of the client that speaks to this stand-in.
    std::string settings(int gameId) const {
        return "PRX:" + std::to_string(gameId) + "\r\nXPlayerURL: " + url() + "\r\nXPPHPVerNo: 3\r\n";
    }

    // Sent as it stands in the answer to function 86. Change it only while no request is under
    // way, since tests write it without the lock.
    std::string trophyList = "7^Sharpshooter^Ten heads^10^pic7.png|9^Medic^Heal^20^pic9.png";

    struct Seen {
        std::string method;
        std::string target;
        std::map<std::string, std::string> fields;
        // When it came, before its answer left: orders it among the requests of other servers.
        std::chrono::steady_clock::time_point arrived = std::chrono::steady_clock::now();
    };
    std::vector<Seen> requests() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requests;
    }
    // An absent key and a key stored with an empty value both give an empty string.
    std::string storeValue(const std::string& key) const {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_store.find(key);
        return found == m_store.end() ? std::string() : found->second;
    }

private:
    using Reply = LocalHttpServer::Reply;

    Reply Answer(const LocalHttpServer::Exchange& exchange) {
        Reply reply;
        // A prefix test: the target must start with scheme, host, port and path, and a query may
        // follow. A plain "/kelvo/service.php" gets 400.
        if (exchange.target.rfind(url(), 0) != 0) {
            reply.status = 400;
            return reply;
        }
        const auto packed = exchange.parameters.find("b");
        std::vector<uint8_t> bytes;
        // Requests refused here or above are not recorded, so requests() shows only those that
        // could be unpacked.
        if (packed == exchange.parameters.end() || !DecodeBlob(packed->second, kDefaultBlobAlphabet, bytes)) {
            reply.status = 400;
            return reply;
        }
        // "f|<function>|key|value|...|": the fields by key.
        const std::string record(bytes.begin(), bytes.end());
        std::map<std::string, std::string> fields;
        std::size_t at = 0;
        // "f|86|u|5|" gives f = 86 and u = 5. A last value without a closing bar runs to the end,
        // a key without a bar after it is dropped, and a repeated key keeps its last value.
        while (at < record.size()) {
            const std::size_t keyEnd = record.find('|', at);
            if (keyEnd == std::string::npos) {
                break;
            }
            const std::size_t valueEnd = record.find('|', keyEnd + 1);
            fields[record.substr(at, keyEnd - at)] =
                record.substr(keyEnd + 1, (valueEnd == std::string::npos ? record.size() : valueEnd) - keyEnd - 1);
            at = valueEnd == std::string::npos ? record.size() : valueEnd + 1;
        }
        std::lock_guard<std::mutex> hold(m_lock);
        m_requests.push_back({exchange.method, exchange.target, fields});
        // The reference stays valid while fields[...] below inserts missing keys, because std::map
        // doesn't move its elements. A record without "f" reads as an empty function and gets the
        // final error answer.
        const std::string& function = fields["f"];
        if (function == "86") {
            reply.body = "f|86|r|s|" + trophyList;
        } else if (function == "85" || function == "71") {
            reply.body = "f|" + function + "|r|s|";
        } else if (function == "66") {
            m_store[fields["k"]] = fields["d"];
            reply.body = "f|66|r|s|";
        } else if (function == "65") {
            const auto found = m_store.find(fields["k"]);
            // A key never written gets an error record with 64, which the client can tell from a
            // stored empty value.
            reply.body =
                found == m_store.end() ? "f|65|r|e|64|" : "f|65|r|s|n|" + fields["u"] + "|" + found->second + "|";
        } else {
            reply.body = "f|" + function + "|r|e|1|";
        }
        return reply;
    }

    mutable std::mutex m_lock;
    std::vector<Seen> m_requests;
    std::map<std::string, std::string> m_store;
    LocalHttpServer::TlsFiles m_tls;
    // Declared last so that it is destroyed first: its destructor joins the server thread, which
    // uses the members above.
    LocalHttpServer m_server;
};

} // namespace vesk::testing
