#pragma once

// Levels loaded from container bytes the tools write: an engine device of memory files with an empty object
// library, the records registered, and a level loaded and set up as the game does.
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentBuiltinPlane.h"
#include "Objects/Records/CComponentZonesLink.h"
#include "Objects/Records/RegisterComponentRecords.h"

#include "bkf/DebugOutput.h"
#include "tests/support/MemoryFileDevice.h"
#include "tools/level/CLevelContainerWriter.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace tests {

// A zone portal record (type 60): a rectangle of the size, placed and turned, between two zones.
struct STestPortal {
    int32_t id = 0;
    vantor::core::vector3df position;
    vantor::core::vector3df rotation;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    int32_t zoneA = -1;
    int32_t zoneB = -1;
    bool open = true;
    bool forNavigation = true;
};

inline void AddTestPortal(CLevelContainerWriter& writer, const STestPortal& portal) {
    writer.AddBody(60, [portal](CDataStream& stream) {
        CComponentBase base;
        base.id = portal.id;
        base.position = portal.position;
        base.rotation = portal.rotation;
        base.visible = portal.open;
        base.Write(stream);
        CComponentZonesLink zones;
        zones.firstZoneId = portal.zoneA;
        zones.secondZoneId = portal.zoneB;
        zones.flag = portal.forNavigation;
        zones.Write(stream);
        CComponentBuiltinPlane plane;
        plane.sizeX = portal.sizeX;
        plane.sizeY = portal.sizeY;
        plane.Write(stream);
    });
}

class LevelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngineDevice(device);
        ClearComponentRegistrations();
        RegisterComponentRecords();
        device->files->files["gol.bin"] = CObjectLibraryWriter().Build();
    }
    void TearDown() override {
        delete GetLevel();
        SetEngineDevice(nullptr);
        ClearComponentRegistrations();
    }

    // Loads the bytes as "maps/test.lvc" (the level before goes) and, when it loaded, sets the level up; the
    // log it printed.
    std::string Load(const std::string& bytes) {
        delete level;
        device->files->files["maps/test.lvc"] = bytes;
        level = new CLevel;
        const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
        testing::internal::CaptureStdout();
        level->BeginLoad("maps/test.lvc");
        while (level->LoadStep(false)) {
        }
        if (!level->HasLoadFailed()) {
            for (int step = 0; !level->PostLoad(step); ++step) {
            }
        }
        const std::string log = testing::internal::GetCapturedStdout();
        bkf::SetDebugOutputEnabled(wasEnabled);
        return log;
    }

    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
    CLevel* level = nullptr;
};

} // namespace tests
