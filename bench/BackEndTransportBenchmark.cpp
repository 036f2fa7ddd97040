// The back-end transport's queue and its idle session step against the plain alternatives doing the same work:
//   ThreadSafeBlockQueue (pthread mutex and condition, a zero-second Dequeue) against a std::mutex guarding a
//   std::deque, each moving 64 items in and out per iteration on one thread;
//   an idle connected BKXSession::Update (nothing to read, nothing queued) against one empty poll() on the same
//   connected socket: the session's step must cost microseconds.
// Compare with interleaved repetitions:
//   backend_transport_benchmark --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include "BKOnline/BKBaseLib/src/BaseLib/BKXSession.h"
#include "BKOnline/BKBaseLib/src/BaseLib/ThreadSafeBlockQueue.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "tests/support/LoopbackListener.h"

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <mutex>

namespace vesk::bench::backend_transport {
namespace {

constexpr int kItems = 64;

void BM_BackEndQueue_ThreadSafeBlockQueue(benchmark::State& state) {
    BKBaseLib::ThreadSafeBlockQueue<int> queue;
    int item = 0;
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            queue.Enqueue(i);
        }
        int64_t sum = 0;
        while (queue.Dequeue(item, 0) == 0) {
            sum += item;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_BackEndQueue_MutexDeque(benchmark::State& state) {
    std::mutex lock;
    std::deque<int> queue;
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            const std::lock_guard<std::mutex> hold(lock);
            queue.push_back(i);
        }
        int64_t sum = 0;
        while (true) {
            const std::lock_guard<std::mutex> hold(lock);
            if (queue.empty()) {
                break;
            }
            sum += queue.front();
            queue.pop_front();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// A session connected to a loopback listener that never writes.
struct ConnectedSession {
    ConnectedSession() {
        SockUtility::SetReachabilityCheck([] { return true; });
        listener = vesk::testing::OpenLoopbackListener(port);
        session = std::make_unique<BKBaseLib::BKXSessionTcp>(
            BKBaseLib::SessionParam("127.0.0.1", static_cast<uint16_t>(port), BKBaseLib::SessionParam::kTypeTcp));
        session->Start();
        for (int step = 0; step < 100000 && session->GetStatus() != BKBaseLib::BKXSession::kStatusConnected; ++step) {
            session->Update();
        }
        if (session->GetStatus() != BKBaseLib::BKXSession::kStatusConnected) {
            std::abort();
        }
    }
    ~ConnectedSession() {
        session.reset();
        ::close(listener);
        SockUtility::SetReachabilityCheck(nullptr);
    }
    int port = 0;
    int listener = -1;
    std::unique_ptr<BKBaseLib::BKXSessionTcp> session;
};

void BM_BackEndSession_IdleUpdate(benchmark::State& state) {
    ConnectedSession connected;
    for (auto _ : state) {
        benchmark::DoNotOptimize(connected.session->Update());
    }
}

void BM_BackEndSession_EmptyPoll(benchmark::State& state) {
    ConnectedSession connected;
    pollfd entry{connected.session->GetConnection()->sockImp()->descriptor(), POLLIN, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(::poll(&entry, 1, 0));
    }
}

BENCHMARK(BM_BackEndQueue_ThreadSafeBlockQueue);
BENCHMARK(BM_BackEndQueue_MutexDeque);
BENCHMARK(BM_BackEndSession_IdleUpdate);
BENCHMARK(BM_BackEndSession_EmptyPoll);

} // namespace
} // namespace vesk::bench::backend_transport

BENCHMARK_MAIN();
