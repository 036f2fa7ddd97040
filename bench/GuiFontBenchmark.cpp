// The GUI's TrueType font: drawing a 64-character line whose glyphs are cached (rasterised into textures on
// the first draw, before timing) into a driver that only counts its rectangles, against FreeType loading and
// rendering the same characters one by one (FT_Load_Char with FT_LOAD_RENDER), which is the work the cache
// saves. Both use DejaVu Sans at 16 pixels.
#include "Counting2DDevice.h"

#include "bkf/Globals.h"
#include "tools/fonts/TestFonts.h"
#include "vantor/core/startup.h"
#include "vantor/gui/CGUITTFace.h"
#include "vantor/gui/CGUITTFont.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace vesk::bench::gui_font {
namespace {

constexpr uint32_t kPixelSize = 16;
// 64 characters of interface text: letters, digits, punctuation and spaces.
constexpr wchar_t kLine[] = L"Options: Audio 80%, Controls (tilt), Sensitivity 1.25 - Back/OK.";
static_assert(sizeof(kLine) / sizeof(kLine[0]) == 65);

void BM_GuiFont_CachedLineDraw(benchmark::State& state) {
    const std::string bytes = tools::ReadDejaVuSans();
    if (bytes.empty()) {
        state.SkipWithError("DejaVu Sans is missing (install fonts-dejavu-core)");
        return;
    }
    const vantor::Ptr<Counting2DDevice> device(new Counting2DDevice);
    device->files->files["gui.ttf"] = bytes;
    const vantor::Ptr<vantor::gui::CGUITTFace> face(new vantor::gui::CGUITTFace);
    const vantor::Ptr<vantor::gui::CGUITTFont> font(new vantor::gui::CGUITTFont(device->getVideoDriver()));
    if (!face->load(device->getFileSystem(), "gui.ttf") || !font->attach(face, kPixelSize, 0, {})) {
        state.SkipWithError("the face did not load");
        return;
    }
    const vantor::core::rect<int> line(0, 0, 1024, 32);
    const vantor::video::SColor white(0xFFFFFFFF);
    font->draw(kLine, line, white, false, false, nullptr); // rasterises every glyph once
    const uint64_t before = device->driver->rectangles;
    for (auto _ : state) {
        font->draw(kLine, line, white, false, false, nullptr);
    }
    state.counters["rectangles"] =
        static_cast<double>(device->driver->rectangles - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
}
BENCHMARK(BM_GuiFont_CachedLineDraw);

void BM_GuiFont_FreeTypeLoadRender(benchmark::State& state) {
    const std::string bytes = tools::ReadDejaVuSans();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (bytes.empty() || FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                           0, &face) != 0) {
        state.SkipWithError("DejaVu Sans is missing (install fonts-dejavu-core)");
        FT_Done_FreeType(library);
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, kPixelSize);
    for (auto _ : state) {
        long width = 0;
        for (const wchar_t* at = kLine; *at != L'\0'; ++at) {
            FT_Load_Char(face, static_cast<FT_ULong>(*at), FT_LOAD_RENDER);
            width += face->glyph->advance.x >> 6;
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
        benchmark::DoNotOptimize(width);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_GuiFont_FreeTypeLoadRender);

} // namespace
} // namespace vesk::bench::gui_font

// The engine's start-up on a framework main thread, as the program's main thread has it; no game.
int main(int argc, char** argv) {
    bkf::GetGlobals()->threadRegistry.InitMainThread();
    vantor::core::startup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vantor::core::shutdown();
    return 0;
}
