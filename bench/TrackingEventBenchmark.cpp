// 99 store events (an item id text and an amount) queued with TrackingManager::AddEvent and drained into
// packages of at most 5000 bytes by the next frame, against jsoncpp's StreamWriterBuilder writing the same
// texts (a tab indent, the event's members and the placeholders the sender fills) joined by ",". Ours also
// takes the queue lock per event, looks each definition up and puts the times in; the anchor writes from
// values it already holds. Both produce the same text bar the times (checked once before timing).
// Compare with interleaved repetitions:
//   tracking_event_benchmark --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include "bkot/TrackingManager.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace vesk::bench::tracking_event {
namespace {

constexpr int kEvents = 99;
constexpr int32_t kPurchaseEvent = 22380;
constexpr const char* kDefinitions =
    R"(<events><event id="22380" batchable="false"><p>item</p><p>amount</p></event></events>)";
constexpr const char* kVersion = "1.0.0";

std::unique_ptr<bkot::TrackingManager> MakeTracker() {
    return std::make_unique<bkot::TrackingManager>(kVersion, 18154, -1, kDefinitions, std::strlen(kDefinitions));
}

std::string Anchor(const Json::StreamWriterBuilder& builder) {
    std::string package;
    for (int i = 0; i < kEvents; ++i) {
        Json::Value root(Json::objectValue);
        root["type"] = kPurchaseEvent;
        root["ts"] = "INSERT_TS_HERE";
        root["token"] = "INSERT_TOKEN_HERE";
        Json::Value data(Json::objectValue);
        data["ver"] = kVersion;
        data["item"] = "pack.small";
        data["amount"] = 500 + i;
        root["data"] = data;
        if (!package.empty()) {
            package += ',';
        }
        package += Json::writeString(builder, root);
    }
    return package;
}

Json::StreamWriterBuilder AnchorBuilder() {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "\t";
    return builder;
}

// Ours, from a fresh tracker: the packages' texts joined.
std::string Ours(bkot::TrackingManager& tracker) {
    for (int i = 0; i < kEvents; ++i) {
        tracker.AddEvent(kPurchaseEvent, 0, {"pack.small", 500 + i});
    }
    tracker.Update(0);
    std::string texts;
    for (const bkot::TrackingManager::Message& message : tracker.GetNormalMessages()) {
        texts += texts.empty() ? message.text : "," + message.text;
    }
    return texts;
}

// The times the tracker put in, back to their placeholders.
std::string WithoutTimes(std::string text) {
    for (const auto& [member, placeholder] :
         {std::pair<std::string, std::string>{"\"token\" : \"", "INSERT_TOKEN_HERE"},
          {"\"ts\" : \"", "INSERT_TS_HERE"}}) {
        for (std::size_t at = text.find(member); at != std::string::npos; at = text.find(member, at + 1)) {
            const std::size_t start = at + member.size();
            text.replace(start, text.find('"', start) - start, placeholder);
        }
    }
    return text;
}

void CheckSameText() {
    const auto tracker = MakeTracker();
    const std::string ours = WithoutTimes(Ours(*tracker));
    if (ours != Anchor(AnchorBuilder())) {
        std::fprintf(stderr, "the package texts differ:\n%s\n", ours.c_str());
        std::abort();
    }
}

void BM_TrackingEvents_AddEventAndDrain(benchmark::State& state) {
    CheckSameText();
    for (auto _ : state) {
        state.PauseTiming();
        auto tracker = MakeTracker();
        state.ResumeTiming();
        benchmark::DoNotOptimize(Ours(*tracker));
        state.PauseTiming();
        tracker.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_TrackingEvents_AddEventAndDrain);

void BM_TrackingEvents_JsonCppStreamWriter(benchmark::State& state) {
    const Json::StreamWriterBuilder builder = AnchorBuilder();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Anchor(builder));
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_TrackingEvents_JsonCppStreamWriter);

} // namespace
} // namespace vesk::bench::tracking_event

BENCHMARK_MAIN();
