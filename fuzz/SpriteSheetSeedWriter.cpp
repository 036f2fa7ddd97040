// Writes the seeds of the sprite sheet fuzz target into the folder given: sheets of every table from the
// sheet writer, with nested frames and animations, whole and cut.
#include "WriteSeed.h"

#include "tools/bsprite/SpriteSheetWriter.h"

bool WriteSpriteSheetSeeds(const std::filesystem::path& folder) {
    tools::SpriteSheet sheet;
    sheet.images = {"a.png", "b.png"};
    sheet.modules = {{0, 0, 8, 4}, {8, 0, 4, 4, 1}, {0, 4, 2, 2, 0, 0x01}};
    const uint16_t plain = sheet.AddFrame({{0, 1, 2, 0}, {1, -3, 4, tools::SpriteSheet::kFlipX}});
    const uint16_t nested = sheet.AddFrame({{plain, 10, 0, tools::SpriteSheet::kNestedFrame | 1}, {2, 0, 0, 2}});
    sheet.AddFrame({{nested, 0, 5, tools::SpriteSheet::kNestedFrame}});
    sheet.frameRectangles = {{{1, 2, 3, 4}}};
    sheet.frames[0].rectangleCount = 1;
    sheet.AddAnimation({{plain, 2, 0, 3, -4}, {nested, 0, 1, 0, 0}});

    tools::SpriteSheet typed = sheet;
    typed.flags = tools::SpriteSheet::kTypedModules;
    const std::string whole = tools::WriteSpriteSheet(sheet);
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"sheet.bsprite", whole},
        {"typed.bsprite", tools::WriteSpriteSheet(typed)},
        {"cut.bsprite", whole.substr(0, whole.size() / 2)},
        {"empty.bsprite", tools::WriteSpriteSheet(tools::SpriteSheet())},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
