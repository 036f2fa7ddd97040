// Finding texts by key: the string table's key lookup against a std::unordered_map from key to index, as
// a user of the standard library would keep it (reserved, std::string keys, looked up by string). Both hold
// the same 2,000 "STR_" keys and look up every one of them in a shuffled order; figures are lookups per second.

#include "HUD/CStringTable.h"
#include "tools/strtab/StringTableWriter.h"
#include "vantor/io/CMemoryReadFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::bench::string_table_key {
namespace {

constexpr int kKeyCount = 2000;

std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeyCount; ++i) {
        keys.push_back("STR_MENU_ITEM_" + std::to_string(i * 7919 % 10007) + "_LABEL");
    }
    return keys;
}

// The keys in the order they are looked up.
std::vector<std::string> lookupOrder(const std::vector<std::string>& keys) {
    std::vector<std::string> order = keys;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    return order;
}

void BM_StringTableGetIndexByKey(benchmark::State& state) {
    const std::vector<std::string> keys = makeKeys();
    const tools::StringTableFiles files = tools::WriteStringTable(std::vector<std::string>(keys.size(), "text"), keys);
    const auto open = [](const std::string& bytes) {
        return vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "table", false);
    };
    CStringTable table;
    if (table.Load(*open(files.texts), *open(files.offsets), *open(files.keys)) != 0) {
        state.SkipWithError("the table does not load");
        return;
    }
    const std::vector<std::string> order = lookupOrder(keys);
    for (auto _ : state) {
        for (const std::string& key : order) {
            benchmark::DoNotOptimize(table.GetIndexByKey(key.c_str()));
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_UnorderedMapKeyLookup(benchmark::State& state) {
    const std::vector<std::string> keys = makeKeys();
    std::unordered_map<std::string, int> index;
    index.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        index.emplace(keys[i], static_cast<int>(i));
    }
    const std::vector<std::string> order = lookupOrder(keys);
    for (auto _ : state) {
        for (const std::string& key : order) {
            const auto found = index.find(key);
            benchmark::DoNotOptimize(found != index.end() ? found->second : -1);
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

BENCHMARK(BM_StringTableGetIndexByKey);
BENCHMARK(BM_UnorderedMapKeyLookup);

} // namespace
} // namespace vesk::bench::string_table_key
