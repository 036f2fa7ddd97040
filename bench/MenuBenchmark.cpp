// The menus' hot reads against plain alternatives over the same data:
// - 2,000 screen records read through their declared template (the menu loader's path) against raw
//   CDataStream reads of the same fields;
// - FindWidget over a screen of 2,000 widgets against an std::unordered_map from id to object;
// - Base64Decode against OpenSSL's EVP_DecodeBlock.
//   vesk_benchmarks --benchmark_filter='^BM_Menu'
#include "Data/CDataStream.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"
#include "Objects/ComponentRecord.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::bench::menu {
namespace {

// Runs three comparisons, each with its setup outside the timed loop: reading serialized screen
// records, looking up widgets by id, and decoding Base64. The two sides of a comparison share
// their input through a common helper, ScreenRecords, LookupIds or Base64Text, so a change there
// affects both. This one constant sets the number of records, of widgets and of ids looked up, and
// the item rates are computed from it, so they are per record or per lookup, not per pass.
constexpr int kRecords = 2'000;

const std::string& ScreenRecords() {
    // Serialized once, on the first call, with the same record layer that the template benchmark
    // reads through. The raw benchmark depends on that layout as well.
    static const std::string bytes = [] {
        CDataStream writer(kRecords * 64);
        for (int i = 0; i < kRecords; ++i) {
            CTemplateSimpleScreen screen;
            screen.id = i;
            screen.overlayScreenId = i % 7;
            screen.placementName = "card";
            record::Write(writer, screen);
        }
        // The size is passed explicitly because the data is binary: the record with id 0 already
        // contains zero bytes, which would end a C string early.
        return std::string(writer.GetData(), static_cast<size_t>(writer.GetSize()));
    }();
    return bytes;
}

void BM_MenuScreenRecordsThroughTemplate(benchmark::State& state) {
    // A local copy, since data() gives a writable pointer only on a non-const string.
    std::string bytes = ScreenRecords();
    for (auto _ : state) {
        // A new stream for each pass starts reading at the first record again.
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        int64_t sum = 0;
        for (int i = 0; i < kRecords; ++i) {
            CTemplateSimpleScreen screen;
            record::Read(stream, screen);
            // The sum uses fields from each record so that the reads cannot be optimized away.
            sum += screen.id + screen.overlayScreenId + static_cast<int64_t>(screen.placementName.size());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_MenuScreenRecordsThroughTemplate);

void BM_MenuScreenRecordsRawReads(benchmark::State& state) {
    std::string bytes = ScreenRecords();
    for (auto _ : state) {
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        int64_t sum = 0;
        for (int i = 0; i < kRecords; ++i) {
            // These reads spell out the template's layout by hand: nine ints, three single bytes
            // and two strings per record. Their order and widths must follow the fields of
            // CTemplateSimpleScreen; one read too many or too few would shift everything after it,
            // including the following records.
            const int32_t layout = stream.ReadInt();
            const int32_t anim = stream.ReadInt();
            const int32_t id = stream.ReadInt();
            vantor::core::stringc script;
            stream.ReadString(&script);
            const int32_t overlay = stream.ReadInt();
            stream.ReadByte();
            stream.ReadByte();
            stream.ReadByte();
            for (int field = 0; field < 5; ++field) {
                sum += stream.ReadInt();
            }
            vantor::core::stringc placement;
            stream.ReadString(&placement);
            sum += layout + anim + id + overlay + static_cast<int64_t>(script.size() + placement.size());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_MenuScreenRecordsRawReads);

// Ids looked up, in a scattered order.
std::vector<int32_t> LookupIds() {
    std::vector<int32_t> ids(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        // 7919 shares no factor with 2,000, so each id from 1 to 2,000 comes up exactly once: i =
        // 0 gives 1, i = 1 gives 1920, i = 2 gives 1839. The largest product, 1999 * 7919, is
        // about 15.8 million and fits in an int.
        ids[static_cast<size_t>(i)] = (i * 7919) % kRecords + 1;
    }
    return ids;
}

void BM_MenuFindWidget(benchmark::State& state) {
    CMenuManager manager;
    auto screen = std::make_unique<CMenuScreen>();
    screen->SetId(0);
    // Widget ids start at 1 because the screen itself has id 0, and they cover the same range as
    // LookupIds, so the ids searched for are those set here.
    for (int i = 1; i <= kRecords; ++i) {
        auto* widget = new CMenuContainer(31010);
        widget->SetId(i);
        screen->AddChild(widget);
    }
    // The screen is filled before this move; the local pointer must not be used afterwards.
    manager.AddLoadedScreen(std::move(screen));
    const std::vector<int32_t> ids = LookupIds();
    for (auto _ : state) {
        for (const int32_t id : ids) {
            benchmark::DoNotOptimize(manager.FindWidget(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_MenuFindWidget);

void BM_MenuUnorderedMapLookup(benchmark::State& state) {
    std::vector<std::unique_ptr<CMenuContainer>> widgets;
    std::unordered_map<int32_t, IMenuObject*> byId;
    for (int i = 1; i <= kRecords; ++i) {
        widgets.push_back(std::make_unique<CMenuContainer>(31010));
        widgets.back()->SetId(i);
        // The vector owns the containers and the map only points at them. When the vector grows it
        // moves the unique_ptrs, not the objects, so these addresses stay valid.
        byId[i] = widgets.back().get();
    }
    const std::vector<int32_t> ids = LookupIds();
    for (auto _ : state) {
        for (const int32_t id : ids) {
            // There is no check against end(): this relies on LookupIds giving only ids that were
            // inserted above.
            benchmark::DoNotOptimize(byId.find(id)->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_MenuUnorderedMapLookup);

const std::string& Base64Text() {
    static const std::string text = [] {
        std::mt19937 random(184);
        // 48 * 1024 = 49,152 bytes divides evenly by 3, so the text is 65,536 characters with no
        // padding. EVP_DecodeBlock would count padding as extra zero bytes in its output.
        std::vector<unsigned char> data(48 * 1024);
        for (unsigned char& byte : data) {
            byte = static_cast<unsigned char>(random());
        }
        // The 4 spare characters leave room for the terminating zero that EVP_EncodeBlock writes.
        // Its return value leaves that zero out, so the resize cuts the string from 65,540 to
        // 65,536 characters.
        std::string encoded(4 * data.size() / 3 + 4, '\0');
        encoded.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                                           data.data(), static_cast<int>(data.size()))));
        return encoded;
    }();
    return text;
}

void BM_MenuBase64Decode(benchmark::State& state) {
    const std::string& text = Base64Text();
    uint8_t* out = nullptr;
    int length = 0;
    for (auto _ : state) {
        CMenuManager::Base64Decode(text.data(), static_cast<int>(text.size()), out, length);
        benchmark::DoNotOptimize(out);
    }
    // Frees the array left in out after the last call. As out starts as null, this does nothing if
    // no call has set it.
    delete[] out;
    // Both decoders count the bytes of encoded text, not of decoded data, so their rates compare
    // directly.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MenuBase64Decode);

void BM_MenuOpenSslDecodeBlock(benchmark::State& state) {
    const std::string& text = Base64Text();
    // Allocated once and reused by every pass. Decoding yields 3 bytes for 4 characters, 49,152
    // here, so a buffer as long as the text is large enough.
    std::vector<unsigned char> out(text.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                                 static_cast<int>(text.size())));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MenuOpenSslDecodeBlock);

} // namespace
} // namespace vesk::bench::menu
