// One frame of the menus' rolling information text (79 entries of a few sentences, a 300 × 200 box,
// DejaVu Sans at 16 pixels): drawing the wrapped entries the widget keeps from frame to frame against
// wrapping and measuring all 79 again every frame, as the widget did before it kept them. Both then draw
// the blocks that overlap the box into a driver that only counts rectangles.
//   vesk_benchmarks --benchmark_filter='^BM_MenuInfoText'
#include "Menu/CMenuInfoText.h"

#include "TrueTypeFontFixture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::bench::menu_info_text {
namespace {

constexpr uint32_t kPixelSize = 16;
constexpr int32_t kBoxWidth = 300;
constexpr int32_t kBoxHeight = 200;
constexpr int32_t kLast = CMenuInfoText::kDirectEntryText;

struct SInfoTextFixture : STrueTypeFontFixture {
    SInfoTextFixture() : STrueTypeFontFixture(kPixelSize) {
        const std::string sentence = "Thanks to everyone who played and tested the game on every device. ";
        for (int32_t id = CMenuInfoText::kFirstText; id <= kLast; ++id) {
            std::string text = "Credit " + std::to_string(id) + ": ";
            for (int32_t i = 0; i < 1 + id % 4; ++i) {
                text += sentence;
            }
            texts.push_back(text);
            Rasterise(text);
        }
    }

    const char* TextOf(int32_t id) const { return texts[static_cast<size_t>(id - CMenuInfoText::kFirstText)].c_str(); }

    // The column scrolled a third of the way up: the blocks overlapping the box are drawn.
    int32_t DrawFrame(const std::vector<CMenuInfoText::SWrappedBlock>& blocks) const {
        int32_t y = -600;
        for (const CMenuInfoText::SWrappedBlock& block : blocks) {
            if (y + block.height >= 0 && kBoxHeight >= y) {
                font->DrawString(block.text.c_str(), 0, y, 0, 255, 0, CFont::kWholeText, nullptr, false);
            }
            y += block.height;
        }
        return y;
    }

    std::vector<std::string> texts;
};

void BM_MenuInfoText_KeptBlocks(benchmark::State& state) {
    SInfoTextFixture fixture;
    std::vector<CMenuInfoText::SWrappedBlock> blocks;
    const auto textOf = [&fixture](int32_t id) { return fixture.TextOf(id); };
    CMenuInfoText::WrapEntries(*fixture.font, textOf, kLast, kBoxWidth, blocks);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.DrawFrame(blocks));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MenuInfoText_KeptBlocks);

void BM_MenuInfoText_WrapEveryFrame(benchmark::State& state) {
    SInfoTextFixture fixture;
    std::vector<CMenuInfoText::SWrappedBlock> blocks;
    const auto textOf = [&fixture](int32_t id) { return fixture.TextOf(id); };
    for (auto _ : state) {
        CMenuInfoText::WrapEntries(*fixture.font, textOf, kLast, kBoxWidth, blocks);
        benchmark::DoNotOptimize(fixture.DrawFrame(blocks));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MenuInfoText_WrapEveryFrame);

} // namespace
} // namespace vesk::bench::menu_info_text
