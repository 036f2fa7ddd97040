// Writes the seeds of the GUI font fuzz target: marked images in 24-bit BMP (whole, cut, with markers
// unpaired), a run-length one of a few bytes and huge dimensions, and XML descriptions (a page and
// characters, a missing page, odd rectangles), each behind the byte that chooses its loader.
#include "WriteSeed.h"

#include "tools/vantor/BitmapFontWriter.h"
#include "tools/vantor/BmpFileWriter.h"

bool WriteGuiFontSeeds(const std::filesystem::path& folder) {
    tools::BitmapFontWriter image;
    image.glyphs = {{"..", "..", ".."}, {"#", "#", "#"}, {"#.#", ".#.", "#.#"}};
    const std::string bmp = image.writeBmp();
    tools::BitmapFontWriter unpaired = image;
    unpaired.extraUpperLeft = true;

    using Page = tools::BitmapFontWriter::Page;
    using Character = tools::BitmapFontWriter::Character;
    const std::string xml = tools::BitmapFontWriter::writeXml(
        {Page{"page.bmp", 0, std::string("false")}},
        {Character{"A", "0, 0, 4, 6"}, Character{" ", "4, 0, 7, 6", 1, 2}, Character{std::nullopt, "1,2,3,4"}});
    const std::string missingPage =
        tools::BitmapFontWriter::writeXml({Page{"absent.bmp", 3, std::nullopt}}, {Character{"A", "0, 0, 4, 6"}});
    const std::string oddRectangles = tools::BitmapFontWriter::writeXml(
        {Page{"page.bmp", 99999, std::nullopt}},
        {Character{"B", "99999999999, ,, 7", -5, -9, 7}, Character{"", "", 0, 0, -1}});

    // A run-length bitmap of a few bytes that declares 1280 x 3328 pixels of one colour.
    tools::BmpFileWriter huge(1280, 3328, 8, {});
    huge.compression = 1;
    huge.palette = {0x000000};
    huge.data = std::string("\x00\x01", 2);

    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"image.bin", std::string(1, '\0') + bmp},
        {"image-cut.bin", std::string(1, '\0') + bmp.substr(0, bmp.size() / 2)},
        {"image-unpaired.bin", std::string(1, '\0') + unpaired.writeBmp()},
        {"image-rle-1280x3328.bin", std::string(1, '\0') + huge.write()},
        {"font.bin", "\x01" + xml},
        {"missing-page.bin", "\x01" + missingPage},
        {"odd-rectangles.bin", "\x01" + oddRectangles},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
