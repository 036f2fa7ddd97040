// Writes the seed corpus of the object-library fuzz target into the folder given as the argument:
// small libraries of the records the game declares, and one with a template of every declared record,
// with dictionary and inline strings.
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentBuiltinCover.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentHealth_Config.h"
#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Objects/Records/CComponentSkin_Config.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentWaypoint.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/SampleComponentRecords.h"

#include <cstdio>
#include <string>

namespace {

bool WriteSeed(const std::string& folder, const char* name, const std::string& bytes) {
    const std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

CObjectLibraryWriter Sample() {
    CObjectLibraryWriter writer;
    CComponentBase base;
    base.id = 12;
    CComponentWaypoint waypoint;
    waypoint.script = "x = 1";
    CComponentHealth health;
    health.hurtAnimations.resize(2);
    health.hurtAnimations[1].name = "hurt";
    CComponentHealth_Config config;
    config.powerUps.resize(1);
    CComponentCollision collision;
    collision.links.resize(1);
    CComponentStateSet states;
    states.states.resize(1);
    states.states[0].animations.resize(1);
    states.states[0].animations[0].gameEventTracks.resize(1);
    CComponentRagdollsSettings ragdolls;
    ragdolls.skeletons.resize(1);
    ragdolls.skeletons[0].bodyParts.resize(1);
    CComponentBuiltinCover cover;
    cover.coverPoints.resize(1);

    writer.AddTemplate(6, "camera").Add(base, false).Add(CComponentMesh{}, false);
    writer.AddTemplate(1, "crate").Add(base, true).Add(collision, false).Add(CComponentBuiltinBox{}, false);
    writer.AddTemplate(2, "soldier").Add(base, false).Add(health, true).Add(config, true).Add(states, true).list = {1};
    writer.AddTemplate(3, "marker").Add(waypoint, true).Add(cover, false);
    writer.AddTemplate(4550, "ragdolls").Add(ragdolls, true);
    CComponentInteractive_Global interactive;
    interactive.capsules.resize(1);
    interactive.buttons.resize(2);
    CComponentSkin_Config skin;
    skin.SkinList.resize(1);
    writer.AddTemplate(4, "console").Add(CComponentInteractive{}, true).Add(interactive, false).Add(skin, true);
    // A record the game does not declare yet: the template is dropped and its level records refused.
    writer.AddTemplate(5, "animated").Add(base, true).AddEmpty(12, true).Add(waypoint, true);
    return writer;
}

// One template of every declared record, each followed by a base record, with one element per list.
CObjectLibraryWriter EveryRecord() {
    CObjectLibraryWriter writer;
    CComponentBase base;
    base.id = 3;
    for (const int32_t typeId : GetSampleRecordTypeIds()) {
        writer.AddTemplate(1000 + typeId).Add(*MakeSampleRecord(typeId), typeId % 2 == 0).Add(base, false);
    }
    return writer;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const CObjectLibraryWriter writer = Sample();
    const CObjectLibraryWriter everyRecord = EveryRecord();
    const bool ok = WriteSeed(folder, "library_dictionary.bin", writer.Build(true)) &&
                    WriteSeed(folder, "library_inline.bin", writer.Build(false)) &&
                    WriteSeed(folder, "every_record_dictionary.bin", everyRecord.Build(true)) &&
                    WriteSeed(folder, "every_record_inline.bin", everyRecord.Build(false));
    return ok ? 0 : 1;
}
