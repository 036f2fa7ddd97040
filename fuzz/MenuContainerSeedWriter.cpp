// Writes the seeds of the menu container fuzz target: menus of screens and 2-D screens with and without a
// string dictionary, one with a menu script, one with a menu camera, a backdrop and card placements, and damaged
// ones (an unknown kind, a huge record count, no end
// marker, a cut file).
#include "WriteSeed.h"

#include "tools/menus/CMenusWriter.h"

#include <string>
#include <vector>

bool WriteMenuContainerSeeds(const std::filesystem::path& folder) {
    const auto menus = [](bool dictionary, int screens, bool withEndMarker = true) {
        CMenusWriter writer(dictionary);
        writer.AddScreen2d(30);
        for (int id = 1; id <= screens; ++id) {
            writer.AddScreen(id, id == 1 ? 30 : -1);
        }
        return writer.Build(withEndMarker);
    };
    std::vector<fuzzseeds::SeedFile> seeds;
    seeds.push_back({"menus-dict.lvc", menus(true, 3)});
    seeds.push_back({"menus-inline.lvc", menus(false, 30)});
    {
        CMenusWriter writer;
        writer.AddMenuScript(7, "entered = 0 function Obj7_OnEnter() entered = 1 end").AddScreen(1);
        seeds.push_back({"menus-script.lvc", writer.Build()});
    }
    {
        CMenusWriter writer;
        writer.AddMenuCamera(5, "menu").AddBackground(6, "backdrop.bdae").AddScreen(1);
        writer.AddCardPlacements("card", 100, 300);
        seeds.push_back({"menus-scene.lvc", writer.Build()});
    }
    {
        CMenusWriter writer;
        writer.AddScreen(1).AddRaw(4242).AddScreen(2);
        seeds.push_back({"menus-unknown-kind.lvc", writer.Build()});
    }
    {
        CMenusWriter writer;
        writer.SetRecordCount(0x7FFFFFFF).AddScreen(1);
        seeds.push_back({"menus-huge-count.lvc", writer.Build()});
    }
    seeds.push_back({"menus-no-end.lvc", menus(false, 2, false)});
    const std::string whole = menus(true, 2);
    seeds.push_back({"menus-cut.lvc", whole.substr(0, whole.size() / 2)});
    return fuzzseeds::WriteSeeds(folder, seeds);
}
