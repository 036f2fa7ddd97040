// The store's catalogue answer against well-known code doing the same work: a 500-item catalogue, as the
// e-commerce server sends it (web-base64 text of the JSON), decoded and read into the store's items, against
// jsoncpp parsing the same JSON given plain (no decoding, no items built).
// Compare with interleaved repetitions:
//   store_catalogue_benchmark --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include "bkwebtools/source/Codecs.h"
#include "in_app_purchase/source/ios/CatalogueAnswer.h"
#include "tools/bkwebtools/WebBase64Writer.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

namespace vesk::bench::store_catalogue {
namespace {

constexpr int kItems = 500;

std::string CatalogueJson() {
    std::string items;
    for (int i = 0; i < kItems; ++i) {
        items += (i == 0 ? "" : ",");
        items += "{\"id\":\"com.example.pack" + std::to_string(i) + "\",\"amount\":" + std::to_string(100 * (i + 1)) +
                 ",\"virtual_cash_type\":\"" + (i % 2 == 0 ? "gold" : "credit") +
                 "\",\"price_promo\":{\"USD\":1.99,\"EUR\":1.79},\"weight\":0.5}";
    }
    return "{\"code\":" + std::to_string(kItems) + ",\"items\":[" + items + "]}";
}

void StoreParsesTheEncodedCatalogue(benchmark::State& state) {
    const std::string json = CatalogueJson();
    const std::string encoded = vesk::tools::WriteWebBase64(reinterpret_cast<const uint8_t*>(json.data()), json.size());
    for (auto _ : state) {
        std::string decoded(bkwt::GetWebBase64DecodedSize(encoded), '\0');
        decoded.resize(bkwt::DecodeWebBase64(encoded, decoded.data()));
        std::vector<std::shared_ptr<iap::StoreItem>> items;
        benchmark::DoNotOptimize(iap::ParseItemList(decoded, items));
    }
}

void JsoncppParsesThePlainCatalogue(benchmark::State& state) {
    const std::string json = CatalogueJson();
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (auto _ : state) {
        Json::Value root;
        std::string errors;
        benchmark::DoNotOptimize(reader->parse(json.data(), json.data() + json.size(), &root, &errors));
    }
}

BENCHMARK(StoreParsesTheEncodedCatalogue)->Name("BM_StoreCatalogue_Parse");
BENCHMARK(JsoncppParsesThePlainCatalogue)->Name("BM_StoreCatalogue_JsonCppPlain");

} // namespace
} // namespace vesk::bench::store_catalogue

BENCHMARK_MAIN();
