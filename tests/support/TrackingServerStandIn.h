#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vesk::testing {

// The tracking server on 127.0.0.1 at a free port. It takes a POST of JSON to its identity endpoint
// ("/get_last_sent_package_id.php", answered "200|ID": the highest package id it holds) and to its root
// (a package, answered "200"), deciphers each request's identity fields with DES (ECB) under its key, and
// can be scripted to refuse the next package (409), to stay silent, to cut a reply short or to send given
// bytes.
class TrackingServerStandIn {
public:
    enum class Answer { Normal, Refuse, Silent, Cut, Raw };

    struct Request {
        std::string requestLine;
        std::string path; // from the absolute request target
        std::string contentType;
        std::string body;
        // The identity fields as sent and deciphered (32 and 24 bytes; empty when absent or undecodable).
        std::string encodedDeviceId;
        std::string encodedMac;
        std::string deviceId;
        std::string mac;
        std::string packageId; // "pkg_id" of a package
        int eventCount = 0;    // events in a package
        bool validJson = false;
    };

    explicit TrackingServerStandIn(const std::array<uint8_t, 8>& key);
    ~TrackingServerStandIn();
    TrackingServerStandIn(const TrackingServerStandIn&) = delete;
    TrackingServerStandIn& operator=(const TrackingServerStandIn&) = delete;

    int port() const;
    // "127.0.0.1:PORT", the host setting.
    std::string host() const;
    void SetLastPackageId(int32_t id);
    int32_t LastPackageId() const;
    // The next requests' answers, one each, in order (the rest are Normal). Raw sends the bytes and closes.
    void Script(Answer answer, std::string raw = {});
    // Chooses the answer (and a Raw answer's bytes) of each request the script does not cover; it runs on
    // the server's thread with the stand-in's lock held, so it must not call the stand-in.
    using Chooser = std::function<std::pair<Answer, std::string>(const Request&)>;
    void SetChooser(Chooser chooser);
    std::vector<Request> Requests() const;
    // The packages answered 200.
    std::vector<Request> KeptPackages() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vesk::testing
