// Writes the seeds of the animator tree fuzz target into the folder given: trees of every node type, layer
// attributes, a mixer and a directional node, and a cut file; and databases whose clips the object plays, with
// bounds at the ends of the 32-bit range and clips that end before they start.
#include "WriteSeed.h"

#include "fuzz/AnimationFuzzFiles.h"

#include <limits>

#include <string>

bool WriteAnimatorTreeSeeds(const std::filesystem::path& folder) {
    const std::string every = R"(<?xml version="1.0"?>
<root name="top" type="mixer">
    <node name="moves" type="blend">
        <animator name="walk"/>
        <node name="turn" type="directional"><animator name="left"/><animator name="right" lockm=""/></node>
    </node>
    <node name="upper" type="additive"><animator name="aim" isnull="0"/><animator name="hold" lock0=""/></node>
    <node type="mesh"/><node type="blend2d"/><node type="directional_master"/><node type="circular"/>
</root>
)";
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"every.xml", every},
        {"two.xml", R"(<root type="blend"><animator name="a"/><animator name="b"/></root>)"},
        {"single.xml", R"(<root type="additive"><animator/></root>)"},
        {"cut.xml", every.substr(0, every.size() / 2)},
        {"clips.bdae", animationfuzz::Database({{"walk", 0, 1000}, {"late", 1000, 2000}, {"one", 33, 34}})},
        {"clip-bounds.bdae",
         animationfuzz::Database(
             {{"all", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()},
              {"backwards", 500, -500},
              {"top", std::numeric_limits<int32_t>::max() - 100, std::numeric_limits<int32_t>::max()}})},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
