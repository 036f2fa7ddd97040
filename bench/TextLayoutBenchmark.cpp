// TrueType text: measuring and drawing 2 KB of text through the font (glyphs cached after the first pass)
// against summing FreeType's own advances character by character; and the glyph atlas's skyline packer
// against stb_rect_pack's (bottom-left skyline as well) on 2,000 glyph-sized rectangles placed one at a time,
// as glyphs arrive. The driver draws nothing (a null driver counting its rectangles).
#include "HUD/SkylineBinPack.h"

#include "TrueTypeFontFixture.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include <random>
#include <string>
#include <vector>

namespace vesk::bench::text_layout {
namespace {

// Runs two groups of benchmarks that share only their inputs. The three text ones work through the
// same sample at the same pixel size and report bytes per second: two use a fixture that
// rasterises the text before timing starts, the third opens its own FreeType face and loads a
// glyph again for each character. The two packers get an identical list of sizes and refill an
// emptied bin on each iteration, reporting rectangles per second.
constexpr uint32_t kPixelSize = 24;

// 2 KB of game text: words, punctuation, accented letters, no markup.
std::string SampleText() {
    const std::string sentence = "Reach the extraction point before the patrol returns. D\xC3\xA9j\xC3\xA0 vu? ";
    std::string text;
    // Only whole sentences are added, so no two-byte letter is cut in half. At 65 bytes each, 31
    // fit, giving 2,015 bytes.
    while (text.size() + sentence.size() <= 2048) {
        text += sentence;
    }
    return text;
}

struct SFontFixture : STrueTypeFontFixture {
    // The text member is initialised after the base class but before this body runs, so Rasterise
    // must be called here and not from the base's constructor.
    SFontFixture() : STrueTypeFontFixture(kPixelSize) { Rasterise(text); }

    std::string text = SampleText();
};

void BM_TextLayout_FontMeasure(benchmark::State& state) {
    SFontFixture fixture;
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        fixture.font->GetTextSize(fixture.text.c_str(), width, height, nullptr);
        benchmark::DoNotOptimize(width);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.text.size()));
}
BENCHMARK(BM_TextLayout_FontMeasure);

void BM_TextLayout_FontDraw(benchmark::State& state) {
    SFontFixture fixture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            fixture.font->DrawString(fixture.text.c_str(), 0, 0, 0, 255, 0, CFont::kWholeText, nullptr, false));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.text.size()));
}
BENCHMARK(BM_TextLayout_FontDraw);

void BM_TextLayout_FreeTypeAdvances(benchmark::State& state) {
    const std::string bytes = tools::ReadDejaVuSans();
    const std::string text = SampleText();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    // FreeType reads the font from this buffer without copying it, so bytes has to outlive the
    // face.
    FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                       0, &face);
    FT_Set_Pixel_Sizes(face, 0, kPixelSize);
    for (auto _ : state) {
        long width = 0;
        for (const char* at = text.c_str(); *at != '\0';) {
            uint32_t code = static_cast<uint8_t>(*at++);
            // The lead byte gives the upper bits and the next byte the lower six: C3 A9 becomes 3
            // << 6 | 0x29 = 0xE9. Longer sequences would be decoded wrongly, so the sample must
            // keep to one- and two-byte characters.
            if (code >= 0xC0) { // the two-byte sequences of the sample
                code = (code & 0x1F) << 6 | (static_cast<uint8_t>(*at++) & 0x3F);
            }
            FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
            // Advances are in 64ths of a pixel and each is cut to whole pixels before summing: 864
            // is 13.5 pixels and adds 13.
            width += face->glyph->advance.x >> 6;
        }
        benchmark::DoNotOptimize(width);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_TextLayout_FreeTypeAdvances);

// Glyph-like sizes: 4 to 24 wide, 6 to 30 tall.
std::vector<std::pair<int, int>> GlyphSizes() {
    // The fixed seed hands both packers the same sizes in the same order.
    std::mt19937 random(161);
    std::uniform_int_distribution<int> width(4, 24);
    std::uniform_int_distribution<int> height(6, 30);
    std::vector<std::pair<int, int>> sizes(2000);
    for (auto& size : sizes) {
        size = {width(random), height(random)};
    }
    return sizes;
}

// Sizes average 14 by 18, so 2,000 of them cover about 504,000 of the bin's 1,048,576 units, a
// little under half.
constexpr int kBin = 1024;

void BM_TextLayout_SkylinePack(benchmark::State& state) {
    const std::vector<std::pair<int, int>> sizes = GlyphSizes();
    SkylineBinPack bin;
    for (auto _ : state) {
        // Emptying the bin belongs to the timed work; without it, later iterations would pack into
        // the space left by earlier ones.
        bin.Init(kBin, kBin, 0, false);
        for (const auto& [w, h] : sizes) {
            benchmark::DoNotOptimize(bin.Insert(w, h, SkylineBinPack::kBottomLeft));
        }
    }
    // Reads the bin as the last iteration left it, as a fraction of its whole area.
    state.counters["used"] = static_cast<double>(bin.GetUsedSurfaceArea()) / (kBin * kBin);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sizes.size()));
}
BENCHMARK(BM_TextLayout_SkylinePack);

void BM_TextLayout_StbRectPack(benchmark::State& state) {
    const std::vector<std::pair<int, int>> sizes = GlyphSizes();
    // One node per unit of bin width, the number stb_rect_pack needs to place rectangles without
    // rounding their widths up.
    std::vector<stbrp_node> nodes(kBin);
    stbrp_context context;
    for (auto _ : state) {
        stbrp_init_target(&context, kBin, kBin, nodes.data(), static_cast<int>(nodes.size()));
        stbrp_setup_heuristic(&context, STBRP_HEURISTIC_Skyline_BL_sortHeight);
        for (const auto& [w, h] : sizes) {
            stbrp_rect one{0, w, h, 0, 0, 0};
            // A call with a single rectangle leaves the packer's height sort nothing to reorder,
            // so arrival order is kept.
            stbrp_pack_rects(&context, &one, 1);
            benchmark::DoNotOptimize(one);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sizes.size()));
}
BENCHMARK(BM_TextLayout_StbRectPack);

} // namespace
} // namespace vesk::bench::text_layout
