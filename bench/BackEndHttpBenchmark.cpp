// The back-end HTTP client against libcurl's easy interface doing the same work: 1,000 GET requests, one
// after the other, on one kept loopback connection to the same server (a 2-byte reply with its length).
// The component is pumped the way the game pumps it (Update until the reply event); curl reuses its
// handle, so both keep one connection for the whole run.
// Compare with interleaved repetitions:
//   backend_http_benchmark --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpComponent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpEvent.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "tests/support/ScriptedReplyServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

namespace vesk::bench::backend_http {
namespace {

constexpr int kRequests = 1000;

vesk::testing::ScriptedReplyServer::Script KeptConnectionReply() {
    // The stated length tells the client where the body ends without the connection closing. With
    // everyRequest set and closeAfter off, this one reply serves the whole run over one
    // connection.
    vesk::testing::ScriptedReplyServer::Script script{{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}};
    script.everyRequest = true;
    script.closeAfter = false;
    return script;
}

struct ReplyCounter {
    void Heard(BKBaseLib::EventDispatcher&, BKBaseLib::BKXEvent& event) {
        // The cast is valid because this handler is registered for kResponseReady alone; a
        // listener for another event code must not use it.
        bytes += static_cast<BKBaseLib::BKXHttpEventResponseReady&>(event).GetBody().size();
        ++replies;
    }
    void Failed(BKBaseLib::EventDispatcher&, BKBaseLib::BKXEvent&) { ++failures; }
    int replies = 0;
    int failures = 0;
    size_t bytes = 0;
};

void BM_BackEndHttp_KeptConnection(benchmark::State& state) {
    // Makes the reachability check answer true, so the result does not depend on the machine's
    // network state.
    SockUtility::SetReachabilityCheck([] { return true; });
    vesk::testing::ScriptedReplyServer server(KeptConnectionReply());
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/config/1";
    BKBaseLib::BKXHttpComponent component;
    ReplyCounter counter;
    component.AddListener(BKBaseLib::BKXHttpEvent::kResponseReady,
                          BKBaseLib::Delegate::ForMember(&counter, &ReplyCounter::Heard));
    for (const int32_t code : {BKBaseLib::BKXHttpEvent::kIoError, BKBaseLib::BKXHttpEvent::kRequestTimeout}) {
        component.AddListener(code, BKBaseLib::Delegate::ForMember(&counter, &ReplyCounter::Failed));
    }
    for (auto _ : state) {
        for (int request = 0; request < kRequests; ++request) {
            // Replies are counted over the whole run, so a request is finished when the count
            // moves past this value.
            const int before = counter.replies;
            if (!component.SendByGet(url)) {
                state.SkipWithError("request refused");
                return;
            }
            // Update is called without sleeping, so no wait is added to the measured time. The
            // failure count has to end the loop too, since a failed request would never raise the
            // reply count.
            while (counter.replies == before && counter.failures == 0) {
                component.Update();
            }
            if (counter.failures != 0) {
                state.SkipWithError("request failed");
                return;
            }
        }
    }
    benchmark::DoNotOptimize(counter.bytes);
    // A reconnect would add connection setup to the timing, so a run that used more than one
    // connection is reported as an error.
    if (server.connectionCount() != 1) {
        state.SkipWithError("the connection was not kept");
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
    SockUtility::SetReachabilityCheck(nullptr);
}

// libcurl takes a return value other than the number of bytes offered as a write error and aborts
// the transfer, so the full size * count is returned.
size_t CountBytes(char*, size_t size, size_t count, void* total) {
    *static_cast<size_t*>(total) += size * count;
    return size * count;
}

void BM_BackEndHttp_CurlEasy(benchmark::State& state) {
    vesk::testing::ScriptedReplyServer server(KeptConnectionReply());
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/config/1";
    // The connection cache belongs to the handle. Making a new handle per request would open a new
    // connection each time.
    CURL* curl = curl_easy_init();
    size_t bytes = 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CountBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
    for (auto _ : state) {
        for (int request = 0; request < kRequests; ++request) {
            if (curl_easy_perform(curl) != CURLE_OK) {
                state.SkipWithError("curl request failed");
                // SkipWithError does not leave the function, so the handle is freed by hand before
                // returning.
                curl_easy_cleanup(curl);
                return;
            }
        }
    }
    benchmark::DoNotOptimize(bytes);
    curl_easy_cleanup(curl);
    if (server.connectionCount() != 1) {
        state.SkipWithError("the connection was not kept");
    }
    // Counts requests and not iterations: 3 iterations give 3,000 items, so the rate reads as
    // requests per second.
    state.SetItemsProcessed(state.iterations() * kRequests);
}

BENCHMARK(BM_BackEndHttp_KeptConnection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackEndHttp_CurlEasy)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vesk::bench::backend_http

// Defines main for this program, so it cannot be linked together with BenchmarkMain.cpp, which
// defines its own.
BENCHMARK_MAIN();
