// Game event dispatch through EventManager against a plain vector of std::function handlers, in the
// same run: sending to many receivers of one id, posting a frame's events and delivering them at the
// update, and a frame in which receivers leave and come back while events are sent. Both sides do the
// same work and are timed whole. Each benchmark also reports the allocations of one frame
// ("allocs/frame"); a steady frame of the event manager makes none.
//
// The machine may be shared: compare pairs from one run with interleaved repetitions, e.g.
//   event_dispatch_benchmark --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//
// Allocations are counted by wrapping the engine's allocation hook at link time (see CMakeLists.txt).
#include "Events/EventManager.h"
#include "Events/GameEvents.h"
#include "Events/IEventRecv.h"

#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kEventId = EVENT_TARGET_HIT;
constexpr int kEventsPerFrame = 8;
constexpr int kQueuedRemovals = 4;

std::int64_t g_sink = 0;

class SummingReceiver : public IEventRecv {
public:
    void OnEvent(const EventRecord* event, EventManager* /*sender*/) override {
        g_sink += static_cast<const EvObjectId*>(event)->objectId;
    }
};

using Handler = std::function<void(const EvObjectId&)>;

void Sum(const EvObjectId& event) {
    g_sink += event.objectId;
}

// The alternative: handlers in a vector, a removed flag per handler, posted events in a vector.
// Removals mark a handler at once and are applied (with the additions made meanwhile) at the frame's
// end, as the event manager applies its queue at the update.
struct FunctionBus {
    std::vector<Handler> handlers;
    std::vector<char> removed;
    std::vector<Handler> added;
    std::vector<EvTargetHit> posted;

    explicit FunctionBus(int receivers) {
        for (int i = 0; i < receivers; ++i) {
            handlers.emplace_back([](const EvObjectId& event) { Sum(event); });
        }
        removed.assign(handlers.size(), 0);
        posted.reserve(kEventsPerFrame);
        added.reserve(kQueuedRemovals);
    }

    void Send(const EvObjectId& event) {
        for (size_t i = 0; i < handlers.size(); ++i) {
            if (removed[i] == 0) {
                handlers[i](event);
            }
        }
    }

    void ApplyChanges() {
        size_t kept = 0;
        for (size_t i = 0; i < handlers.size(); ++i) {
            if (removed[i] == 0) {
                if (kept != i) {
                    handlers[kept] = std::move(handlers[i]);
                }
                ++kept;
            }
        }
        handlers.resize(kept);
        for (Handler& handler : added) {
            handlers.push_back(std::move(handler));
        }
        added.clear();
        removed.assign(handlers.size(), 0);
    }
};

struct ManagerBus {
    EventManager manager;
    std::vector<std::unique_ptr<SummingReceiver>> receivers;

    explicit ManagerBus(int count) {
        for (int i = 0; i < count; ++i) {
            receivers.push_back(std::make_unique<SummingReceiver>());
            manager.AddReceiver(kEventId, receivers.back().get());
        }
        manager.Update();
        // Two first frames size the queues (posted events alternate between two buffers); later
        // frames reuse them.
        for (int frame = 0; frame < 2; ++frame) {
            for (int i = 0; i < kEventsPerFrame; ++i) {
                manager.PostEvent(EvTargetHit(i));
                manager.RemoveReceiver(kEventId + 1, receivers[0].get());
            }
            manager.Update();
        }
    }
};

void ReportFrames(benchmark::State& state, std::uint64_t allocationsBefore, int receivers) {
    state.counters["allocs/frame"] =
        static_cast<double>(tests::CountedAllocations() - allocationsBefore) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kEventsPerFrame * receivers);
}

void BM_EventManagerSend(benchmark::State& state) {
    const int receivers = static_cast<int>(state.range(0));
    ManagerBus bus(receivers);
    const std::uint64_t before = tests::CountedAllocations();
    for (auto _ : state) {
        for (int i = 0; i < kEventsPerFrame; ++i) {
            bus.manager.SendEvent(EvTargetHit(i));
        }
    }
    ReportFrames(state, before, receivers);
}

void BM_FunctionVectorSend(benchmark::State& state) {
    const int receivers = static_cast<int>(state.range(0));
    FunctionBus bus(receivers);
    const std::uint64_t before = tests::CountedAllocations();
    for (auto _ : state) {
        for (int i = 0; i < kEventsPerFrame; ++i) {
            bus.Send(EvTargetHit(i));
        }
    }
    ReportFrames(state, before, receivers);
}

void BM_EventManagerPostAndUpdate(benchmark::State& state) {
    const int receivers = static_cast<int>(state.range(0));
    ManagerBus bus(receivers);
    const std::uint64_t before = tests::CountedAllocations();
    for (auto _ : state) {
        for (int i = 0; i < kEventsPerFrame; ++i) {
            bus.manager.PostEvent(EvTargetHit(i));
        }
        bus.manager.Update();
    }
    ReportFrames(state, before, receivers);
}

void BM_FunctionVectorPostAndDispatch(benchmark::State& state) {
    const int receivers = static_cast<int>(state.range(0));
    FunctionBus bus(receivers);
    const std::uint64_t before = tests::CountedAllocations();
    for (auto _ : state) {
        for (int i = 0; i < kEventsPerFrame; ++i) {
            bus.posted.emplace_back(i);
        }
        for (const EvTargetHit& event : bus.posted) {
            bus.Send(event);
        }
        bus.posted.clear();
    }
    ReportFrames(state, before, receivers);
}

// A frame in which some receivers leave while the frame's events are sent (they are skipped) and
// subscribe again before the frame ends; the update applies both, so the table is the same next frame.
void BM_EventManagerSendWithQueuedRemovals(benchmark::State& state) {
    const int receivers = static_cast<int>(state.range(0));
    ManagerBus bus(receivers);
    const std::uint64_t before = tests::CountedAllocations();
    for (auto _ : state) {
        for (int i = 0; i < kQueuedRemovals; ++i) {
            bus.manager.RemoveReceiver(kEventId, bus.receivers[static_cast<size_t>(i)].get());
        }
        for (int i = 0; i < kEventsPerFrame; ++i) {
            bus.manager.SendEvent(EvTargetHit(i));
        }
        for (int i = 0; i < kQueuedRemovals; ++i) {
            bus.manager.AddReceiver(kEventId, bus.receivers[static_cast<size_t>(i)].get());
        }
        bus.manager.Update();
    }
    ReportFrames(state, before, receivers);
}

void BM_FunctionVectorSendWithRemovedHandlers(benchmark::State& state) {
    const int receivers = static_cast<int>(state.range(0));
    FunctionBus bus(receivers);
    const std::uint64_t before = tests::CountedAllocations();
    for (auto _ : state) {
        for (int i = 0; i < kQueuedRemovals; ++i) {
            bus.removed[static_cast<size_t>(i)] = 1;
        }
        for (int i = 0; i < kEventsPerFrame; ++i) {
            bus.Send(EvTargetHit(i));
        }
        for (int i = 0; i < kQueuedRemovals; ++i) {
            bus.added.emplace_back([](const EvObjectId& event) { Sum(event); });
        }
        bus.ApplyChanges();
    }
    ReportFrames(state, before, receivers);
}

BENCHMARK(BM_EventManagerSend)->Arg(16)->Arg(256);
BENCHMARK(BM_FunctionVectorSend)->Arg(16)->Arg(256);
BENCHMARK(BM_EventManagerPostAndUpdate)->Arg(16)->Arg(256);
BENCHMARK(BM_FunctionVectorPostAndDispatch)->Arg(16)->Arg(256);
BENCHMARK(BM_EventManagerSendWithQueuedRemovals)->Arg(16)->Arg(256);
BENCHMARK(BM_FunctionVectorSendWithRemovedHandlers)->Arg(16)->Arg(256);

} // namespace
