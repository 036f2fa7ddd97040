// The web-tools library against well-known code doing the same work.
// - Decoding 64 KB of the e-commerce server's base64-style text against OpenSSL's EVP_DecodeBlock decoding
//   standard base64 of the same bytes.
// - 200 GET requests, one after the other, to a loopback server (a 2-byte answer): through UrlConnection,
//   started and polled the way the store polls it (the connection and its easy handle are reused, so both
//   keep one connection), against libcurl's multi interface fetching the same with one reused easy handle.
// Compare with interleaved repetitions:
//   web_tools_benchmark --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include "bkwebtools/source/BkWebTools.h"
#include "bkwebtools/source/Codecs.h"
#include "bkwebtools/source/UrlConnection.h"
#include "bkwebtools/source/UrlRequest.h"
#include "bkwebtools/source/UrlResponse.h"
#include "tests/support/ScriptedReplyServer.h"
#include "tools/bkwebtools/WebBase64Writer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/evp.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vesk::bench::web_tools {
namespace {

// 65536 is not a multiple of 3 (21845 groups of three and one byte over), so the decoders also
// handle a partial last group.
constexpr std::size_t kDecodedBytes = 64 * 1024;
constexpr int kRequests = 200;

// The fixed seed gives both decoders the same bytes on every call, so their rates compare like
// with like. Each byte is the low eight bits of one 32-bit draw.
std::vector<uint8_t> RandomBytes() {
    std::vector<uint8_t> bytes(kDecodedBytes);
    std::mt19937 random(42);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    return bytes;
}

void BM_WebBase64_Decode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = RandomBytes();
    const std::string text = vesk::tools::WriteWebBase64(bytes.data(), bytes.size());
    // Must come out at exactly 64 KB: the check after the loop compares whole vectors, so a wrong
    // size fails it just as a wrong byte does.
    std::vector<uint8_t> out(bkwt::GetWebBase64DecodedSize(text));
    for (auto _ : state) {
        benchmark::DoNotOptimize(bkwt::DecodeWebBase64(text, out.data()));
        benchmark::ClobberMemory();
    }
    if (out != bytes) {
        state.SkipWithError("decoded bytes differ");
    }
    // The rate counts characters of encoded text read, not bytes produced; the OpenSSL side counts
    // the same way.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_WebBase64_OpenSslDecodeBlock(benchmark::State& state) {
    const std::vector<uint8_t> bytes = RandomBytes();
    // Four characters for each group of three, rounded up, plus one for the NUL that
    // EVP_EncodeBlock writes: 65538 / 3 * 4 + 1 = 87385. The returned length leaves the NUL out,
    // so the resize cuts the text to 87384.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    text.resize(static_cast<std::size_t>(
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()))));
    // EVP_DecodeBlock writes three bytes for every four characters, padding included, so 87384
    // characters need 65538 bytes, two more than the source. That is why the check below compares
    // only the first bytes.size() of them.
    std::vector<uint8_t> out(text.size() / 4 * 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                                 static_cast<int>(text.size())));
        benchmark::ClobberMemory();
    }
    if (!std::equal(bytes.begin(), bytes.end(), out.begin())) {
        state.SkipWithError("decoded bytes differ");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// Answers every request of a kept connection at once (the same server as the back-end HTTP benchmark).
std::unique_ptr<vesk::testing::ScriptedReplyServer> MakeServer() {
    // The Content-Length tells the client where the body ends, so the answer is complete without
    // the server closing the connection.
    vesk::testing::ScriptedReplyServer::Script script{{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}};
    script.everyRequest = true;
    script.closeAfter = false;
    return std::make_unique<vesk::testing::ScriptedReplyServer>(script);
}

std::string ItemUrl(const vesk::testing::ScriptedReplyServer& server) {
    return "http://127.0.0.1:" + std::to_string(server.port()) + "/item";
}

void BM_UrlConnection_PolledGets(benchmark::State& state) {
    const auto server = MakeServer();
    const std::string url = ItemUrl(*server);
    bkwt::BkWebTools* tools = bkwt::BkWebTools::GetInstance();
    tools->AddRef();
    bkwt::BkWebToolsSettings settings;
    settings.startThread = false;
    tools->Initialize(settings);
    bkwt::UrlConnectionSettings connectionSettings;
    bkwt::UrlConnection* connection = tools->CreateUrlConnection(connectionSettings);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int request = 0; request < kRequests; ++request) {
            bkwt::UrlRequest* get = tools->CreateUrlRequest();
            get->SetUrl(url.c_str(), 0);
            connection->SetRequest(get, nullptr);
            // Given back before the start, so each pass makes a request object of its own while
            // the connection stays the same.
            tools->DestroyUrlRequest(get);
            if (!connection->StartRequest()) {
                state.SkipWithError("start refused");
                break;
            }
            // The wait only reads the state and yields. Update runs once per batch of 200, after
            // the requests, so a request has to finish without it.
            while (connection->GetState() == bkwt::UrlConnection::kRunning) {
                std::this_thread::yield();
            }
            const uint8_t* body = nullptr;
            unsigned size = 0;
            // A finished request counts as good only if the connection is back to idle and its
            // response hands out a body.
            if (connection->GetState() != bkwt::UrlConnection::kIdle ||
                !connection->GetResponse()->GetData(body, size)) {
                state.SkipWithError("request failed");
                break;
            }
            bytes += size;
        }
        tools->Update();
    }
    benchmark::DoNotOptimize(bytes);
    // Counted over all iterations: a second connection would add its setup cost to the timing and
    // spoil the comparison.
    if (server->connectionCount() != 1) {
        state.SkipWithError("the connection was not kept");
    }
    tools->DestroyUrlConnection(connection);
    tools->Update();
    tools->Release();
    // The framework may call this function several times while settling the iteration count, so
    // each call takes down what it set up.
    bkwt::BkWebTools::DestroyInstance();
    state.SetItemsProcessed(state.iterations() * kRequests);
}

// libcurl's write callback: it adds up the body bytes without storing them. Returning anything
// other than the size handed in would make libcurl abort the transfer.
size_t CountWebBytes(char*, size_t size, size_t count, void* total) {
    *static_cast<size_t*>(total) += size * count;
    return size * count;
}

void BM_UrlConnection_CurlMulti(benchmark::State& state) {
    const auto server = MakeServer();
    const std::string url = ItemUrl(*server);
    CURLM* multi = curl_multi_init();
    CURL* curl = curl_easy_init();
    std::size_t bytes = 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CountWebBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
    for (auto _ : state) {
        for (int request = 0; request < kRequests; ++request) {
            // An easy handle has to leave the multi handle and be added again to run another
            // transfer. The multi handle holds the connection pool, so the connection outlives the
            // removal.
            curl_multi_add_handle(multi, curl);
            // Starts at 1 only to enter the loop; curl_multi_perform then overwrites it with the
            // number of transfers still going.
            int running = 1;
            while (running > 0) {
                curl_multi_perform(multi, &running);
                if (running > 0) {
                    // Sleeps until the socket has activity, for at most 1000 ms, instead of
                    // spinning.
                    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
                }
            }
            int left = 0;
            CURLMsg* message = curl_multi_info_read(multi, &left);
            // The result is read before the handle is removed, because the removal invalidates the
            // message.
            const bool failed = message == nullptr || message->data.result != CURLE_OK;
            curl_multi_remove_handle(multi, curl);
            if (failed) {
                state.SkipWithError("curl request failed");
                break;
            }
        }
    }
    benchmark::DoNotOptimize(bytes);
    if (server->connectionCount() != 1) {
        state.SkipWithError("the connection was not kept");
    }
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);
    state.SetItemsProcessed(state.iterations() * kRequests);
}

BENCHMARK(BM_WebBase64_Decode);
BENCHMARK(BM_WebBase64_OpenSslDecodeBlock);
// Wall-clock time, since much of a request is spent waiting and CPU time would miss that. One
// iteration is 200 requests, so the time shown is per batch and the item rate per request.
BENCHMARK(BM_UrlConnection_PolledGets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UrlConnection_CurlMulti)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vesk::bench::web_tools

BENCHMARK_MAIN();
