// Irradiance-volume records of a level load the level's irradiance files into the scene's irradiance manager,
// and the level's end clears them.
#include "Data/CDataStream.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentIrradianceVolume.h"
#include "Objects/Records/CComponentMesh.h"

#include "tests/support/MemoryFileDevice.h"
#include "tools/vantor/IrradianceFileWriter.h"
#include "vantor/irradiance/CIrradianceManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using tools::IrradianceFileWriter;

// A file of one volume around the origin.
std::string oneVolumeFile() {
    IrradianceFileWriter writer;
    writer.add(
        IrradianceFileWriter::makeVolume({0, 0, 0}, {1, 1, 1}, 1.0f, 0.0f, 1, [](int32_t, int32_t, int32_t, int32_t) {
            return IrradianceFileWriter::uniformPoint(0.5f);
        }));
    return writer.write();
}

// The body of an irradiance-volume record placed with the id, followed by a marker int.
void writeRecord(CDataStream& stream, int32_t id) {
    CComponentBase placement;
    placement.id = id;
    CComponentMesh mesh;
    mesh.fileName = "volume.bdae";
    CComponentIrradianceVolume volume;
    volume.value = 3.0f;
    record::Write(stream, placement);
    record::Write(stream, mesh);
    record::Write(stream, volume);
    stream.WriteInt(0x1234);
}

class CLevelIrradianceTest : public ::testing::Test {
protected:
    void SetUp() override { SetEngineDevice(device); }
    void TearDown() override { SetEngineDevice(nullptr); }

    vantor::irradiance::CIrradianceManager& irradiance() { return *device->getVideoDriver()->getIrradianceManager(); }

    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
};

TEST_F(CLevelIrradianceTest, TheRecordLoadsTheFileNamedAfterTheLevelAndItsIdWhenItExists) {
    device->files->files["Levels/Harbour_7.irr"] = oneVolumeFile();
    auto level = std::make_unique<CLevel>();
    level->SetLevelName("Levels/Harbour");

    // Id 7 names an existing file; id 8 does not, which is no error. Each record is read whole.
    CDataStream stream(256);
    writeRecord(stream, 7);
    writeRecord(stream, 8);
    stream.SetPosition(0);
    EXPECT_TRUE(level->LoadIrradianceVolume(stream));
    EXPECT_EQ(stream.ReadInt(), 0x1234);
    EXPECT_FALSE(level->LoadIrradianceVolume(stream));
    EXPECT_EQ(stream.ReadInt(), 0x1234);
    ASSERT_EQ(irradiance().getVolumes().size(), 1u);
    EXPECT_FLOAT_EQ(irradiance().getIrradiance({0.5f, 0.5f, 0.5f}).getCoefficient(0, 0), 0.5f);

    // The level's volumes end with it.
    level.reset();
    EXPECT_TRUE(irradiance().getVolumes().empty());
}

} // namespace
