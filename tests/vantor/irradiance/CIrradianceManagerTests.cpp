/*
 * Checks how irradiance volumes get from file bytes into a manager and how lookups then turn a
 * position into one record. The fixture puts bytes into an in-memory device, the manager loads
 * them through that device, and the assertions read either the loaded volumes or the captured log.
 * Loading appends to the volumes already held, so tests that need a fresh set call clear first.
 * The lookup tests share three uniform volumes and switch the manager's flags between taking one
 * volume, averaging several and blending two. The last test overrides the virtual lookup to show
 * that shader constants are built from it.
 */
#include "vantor/irradiance/CIrradianceManager.h"

#include "tools/vantor/IrradianceFileWriter.h"

#include "vantor/video/CNullDriver.h"

#include "tests/support/MemoryFileDevice.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using tools::IrradianceFileWriter;
using vantor::Ptr;
using vantor::core::vector3df;
using vantor::irradiance::CIrradianceManager;
using vantor::irradiance::CIrradiancePoint;

// Both constants are whole messages and name a.irr, so a test that uses them has to load its bytes
// under exactly that name.
constexpr const char* kNotIrradiance = "ERROR: Irradiance Manager: The file a.irr is not a valid file for irradiance.\n"
                                       "*** IRRADIANCE WILL NOT BE ENABLE. ***";
constexpr const char* kOtherVersion =
    "WARNING: Irradiance Manager: The file a.irr is of a different version, please rebuild irradiance.\n"
    "*** IRRADIANCE WILL NOT BE ENABLE. ***";

// A volume whose every record holds the value in all 33 floats.
IrradianceFileWriter::Volume uniformVolume(const vector3df& minimum, const vector3df& maximum, float value,
                                           float falloff = 0.0f) {
    // The callback ignores its grid and point indices, so an unfaded sample inside the box equals
    // the value wherever it is taken. Spacing is 1, so a box from 0 to 1 on each axis has 2 x 2 x
    // 2 = 8 points.
    return IrradianceFileWriter::makeVolume(
        minimum, maximum, 1.0f, falloff, 1,
        [value](int32_t, int32_t, int32_t, int32_t) { return IrradianceFileWriter::uniformPoint(value); });
}

// Member order matters here: the manager's initializer reads device.get(), so the device has to be
// declared above it. The log sink comes first and so exists before either of them is constructed.
class CIrradianceManagerTest : public ::testing::Test {
protected:
    // Drops whatever was logged while the members were being constructed, so tests may assert on
    // an empty log or an exact number of messages.
    void SetUp() override { log->messages.clear(); }

    // Writing to a name that is already in use replaces its bytes; the table of bad files relies
    // on this to reuse a.irr for each case.
    void WriteFile(const std::string& name, const std::string& bytes) { device->files->files[name] = bytes; }
    // Loads the volumes into the manager as file "a.irr".
    void Load(const IrradianceFileWriter& writer, const vector3df& offset = {}) {
        // Does not clear the manager: a second Load replaces the file but adds its volumes after
        // those already held.
        WriteFile("a.irr", writer.write());
        manager.load("a.irr", offset);
    }
    // The level and the whole text must match, but other messages may be present. Tests that allow
    // no extra message check the size of the log themselves.
    bool Logged(const std::string& text, int level) const {
        return std::any_of(log->messages.begin(), log->messages.end(),
                           [&](const auto& message) { return message.level == level && message.text == text; });
    }

    vantor::testing::ScopedCapturingLogSink log;
    Ptr<tests::MemoryFileDevice> device{new tests::MemoryFileDevice};
    CIrradianceManager manager{device.get()};
};

// The first lookup tests set no flags and so run on these defaults, under which one volume is
// sampled and near volumes count.
TEST_F(CIrradianceManagerTest, ConstructionStateMatchesTheDefaults) {
    EXPECT_TRUE(manager.getVolumes().empty());
    EXPECT_EQ(manager.getGridIndex(), 0);
    EXPECT_EQ(manager.getMaxSearchDistance(), 1e10f);
    EXPECT_EQ(manager.getFlags(), 8);
}

// The layout of an irradiance file, byte by byte: one volume with a box from (0, 0, 0) to (1, 0, 0),
// spacing 1 (two points on x, one on y and z), falloff 1000 and one grid.
TEST_F(CIrradianceManagerTest, ReadsTheFileLayoutByteByByte) {
    // The header is 12 bytes: four magic characters, then the version 3 and the volume count 1 as
    // 32-bit integers with the low byte first.
    std::string bytes = {'M', 'I', 'h', 'S', 3, 0, 0, 0, 1, 0, 0, 0};
    const unsigned char volume[] = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // minimum 0, 0, 0
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // maximum 1, 0, 0
        0x00, 0x00, 0x80, 0x3F,                                                 // spacing 1
        0x00, 0x00, 0x7A, 0x44,                                                 // falloff 1000
        0x01, 0x00, 0x00, 0x00,                                                 // one grid
    };
    // The length is passed explicitly because the data is full of zero bytes, at which a plain C
    // string would end.
    bytes.append(reinterpret_cast<const char*>(volume), sizeof volume);
    // Record 0: every float 2.0 (0x40000000); record 1: every float -0.5 (0xBF000000).
    for (const char high : {'\x40', '\xBF'}) {
        for (int f = 0; f < 33; ++f) {
            // Appends the four bytes of one float, low byte first, so only the last byte differs
            // between the two records.
            bytes.append({0, 0, 0, high});
        }
    }
    // 12 header bytes, 36 for the volume and two records of 33 floats (132 bytes each) make 312. A
    // mistake in the hand-written bytes stops the test here, before it can look like a loader
    // failure.
    ASSERT_EQ(bytes.size(), 12u + 36u + 2u * 132u);
    WriteFile("a.irr", bytes);
    // The offset moves the whole box: x from 0..1 becomes 10..11, while spacing and point counts
    // stay as they are.
    manager.load("a.irr", {10.0f, 0.0f, 0.0f});

    ASSERT_EQ(manager.getVolumes().size(), 1u);
    const auto& loaded = *manager.getVolumes()[0];
    EXPECT_EQ(loaded.getMinimum(), vector3df(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(loaded.getMaximum(), vector3df(11.0f, 0.0f, 0.0f));
    EXPECT_EQ(loaded.getSpacing(), 1.0f);
    // The stored falloff is not always taken as it stands: 1000 comes back as 2 here, while the 7
    // and 8 used in other tests are kept.
    EXPECT_EQ(loaded.getFalloff(), 2.0f);
    EXPECT_EQ(loaded.getGridCount(), 1);
    // Points on an axis are int(extent / spacing + 0.5) + 1, which gives 2 for the extent 1 on x
    // and 1 for the flat y and z axes.
    EXPECT_EQ(loaded.getPointsPerGrid(), 2);
    // Index 26 is the last of the 27 coefficients; together with two specular vectors of three
    // floats they fill the 33 floats of a record. A wrong record size would make point 1 read
    // values of point 0.
    EXPECT_EQ(loaded.getGrid(0)[0].coefficients[26], 2.0f);
    EXPECT_EQ(loaded.getGrid(0)[0].specularIntensity.Z, 2.0f);
    EXPECT_EQ(loaded.getGrid(0)[1].coefficients[0], -0.5f);
    EXPECT_EQ(loaded.getGrid(0)[1].specularDirection.X, -0.5f);
}

TEST_F(CIrradianceManagerTest, WrittenVolumesReadBackWithTheirGrids) {
    const auto fill = [](int32_t g, int32_t i, int32_t j, int32_t k) {
        CIrradiancePoint point;
        // Encodes grid and point indices in one number, so a swapped axis or grid shows up in the
        // value: grid 1, i 3, j 0, k 0 gives 1003.
        point.coefficients[0] = static_cast<float>(1000 * g + i + 10 * j + 100 * k);
        return point;
    };
    Load(IrradianceFileWriter()
             .add(IrradianceFileWriter::makeVolume({0, 0, 0}, {10, 2, 1}, 3.0f, 7.0f, 2, fill))
             .add(uniformVolume({-1, -1, -1}, {0, 0, 0}, 0.5f)),
         {1.0f, 2.0f, 3.0f});

    ASSERT_EQ(manager.getVolumes().size(), 2u);
    const auto& first = *manager.getVolumes()[0];
    // The extent 10 is no multiple of the spacing 3: int(10/3 + 0.5) + 1 = 4. On z, int(1/3 + 0.5)
    // + 1 leaves a single point.
    EXPECT_EQ(first.getPointCountX(), 4);
    EXPECT_EQ(first.getPointCountY(), 2) << "int(2/3 + 0.5) + 1";
    EXPECT_EQ(first.getPointCountZ(), 1);
    EXPECT_EQ(first.getFalloff(), 7.0f);
    EXPECT_EQ(first.getMinimum(), vector3df(1.0f, 2.0f, 3.0f));
    // Points are stored with x running fastest, so with four points on x index 3 is i 3, j 0 and
    // index 4 starts the next row.
    EXPECT_EQ(first.getGrid(1)[3].coefficients[0], 1003.0f);
    EXPECT_EQ(first.getGrid(1)[4].coefficients[0], 1010.0f) << "i 0, j 1";
    EXPECT_EQ(manager.getVolumes()[1]->getPointsPerGrid(), 8);
    EXPECT_EQ(manager.getVolumes()[1]->getGrid(0)[7].specularDirection.Y, 0.5f);
}

TEST_F(CIrradianceManagerTest, LoadingAFileTwiceDoublesTheVolumes) {
    Load(IrradianceFileWriter().add(uniformVolume({0, 0, 0}, {1, 1, 1}, 1.0f)));
    // The same file is read again without an offset, and its volume is added although an equal one
    // is already there.
    manager.load("a.irr");
    EXPECT_EQ(manager.getVolumes().size(), 2u);
    manager.clear();
    EXPECT_TRUE(manager.getVolumes().empty());
}

TEST_F(CIrradianceManagerTest, TheDriverKeepsOneManagerThatReadsThroughItsDevice) {
    vantor::video::CNullDriver driver(device.get(), {4, 4});
    CIrradianceManager* driversManager = driver.getIrradianceManager();
    ASSERT_NE(driversManager, nullptr);
    // Asking again must give the same object, otherwise volumes loaded through one pointer would
    // be absent from the next lookup.
    EXPECT_EQ(driver.getIrradianceManager(), driversManager);
    // Written after the driver was made: the file is looked up when load runs, through the device
    // the driver shares with the fixture.
    WriteFile("level.irr", IrradianceFileWriter().add(uniformVolume({0, 0, 0}, {1, 1, 1}, 0.5f)).write());
    driversManager->load("level.irr");
    ASSERT_EQ(driversManager->getVolumes().size(), 1u);
    EXPECT_EQ(driversManager->getIrradiance({0.5f, 0.5f, 0.5f}).getCoefficient(0, 0), 0.5f);
}

// Loading is all or nothing. A file that fails part way adds none of its volumes, not even those
// read completely, and leaves earlier ones in place.
TEST_F(CIrradianceManagerTest, BadFilesAddNothingAndKeepWhatWasLoaded) {
    const std::string good = IrradianceFileWriter().add(uniformVolume({0, 0, 0}, {1, 1, 1}, 1.0f)).write();
    WriteFile("good.irr", good);
    IrradianceFileWriter::Volume noGrids = uniformVolume({0, 0, 0}, {1, 1, 1}, 1.0f);
    // Changes only the count stored in the file, so the header disagrees with the grid data that
    // follows it.
    noGrids.storedGridCount = 0;
    IrradianceFileWriter::Volume manyGrids = uniformVolume({0, 0, 0}, {1, 1, 1}, 1.0f);
    // 2147483647 grids of 8 points at 132 bytes come to about 2.27e12 bytes, far past a 32-bit
    // integer, so the size comparison must hold up for such a product.
    manyGrids.storedGridCount = 0x7FFFFFFF;
    IrradianceFileWriter::Volume hugeBox = uniformVolume({0, 0, 0}, {1, 1, 1}, 1.0f);
    // With spacing 1 this gives 2000001 points on each axis, about 8e18 in total; multiplied by
    // the record size that no longer fits in 64 bits.
    hugeBox.maximum = {2e6f, 2e6f, 2e6f};
    IrradianceFileWriter::Volume noSpacing = uniformVolume({0, 0, 0}, {1, 1, 1}, 1.0f);
    // The point count divides the extent by the spacing, so 0 has to be turned down before a grid
    // size is derived from it.
    noSpacing.spacing = 0.0f;

    // The cuts follow the layout: 6 bytes end inside the version, 10 inside the volume count, 30
    // inside the 36-byte volume record, and one byte less than the full size inside the last
    // point. A cut version is reported like a different one, as a warning.
    const struct {
        const char* what;
        std::string bytes;
        std::string message;
        int level;
    } cases[] = {
        {"other magic", IrradianceFileWriter().setMagic("SHiM").write(), kNotIrradiance, vantor::ELL_ERROR},
        {"empty", "", kNotIrradiance, vantor::ELL_ERROR},
        {"version 2", IrradianceFileWriter().setVersion(2).write(), kOtherVersion, vantor::ELL_WARNING},
        {"cut in the version", good.substr(0, 6), kOtherVersion, vantor::ELL_WARNING},
        {"cut in the count", good.substr(0, 10), "ends before its volume count", vantor::ELL_ERROR},
        {"cut in a volume record", good.substr(0, 30), "ends inside a volume record", vantor::ELL_ERROR},
        {"cut in the grids", good.substr(0, good.size() - 1), "is shorter than the grids", vantor::ELL_ERROR},
        {"more volumes than written",
         IrradianceFileWriter().add(uniformVolume({0, 0, 0}, {1, 1, 1}, 1.0f)).setVolumeCount(0x7FFFFFFF).write(),
         "ends inside a volume record", vantor::ELL_ERROR},
        {"no grids", IrradianceFileWriter().add(noGrids).write(), "holds a volume without grids", vantor::ELL_ERROR},
        {"grid count past the file", IrradianceFileWriter().add(manyGrids).write(), "is shorter than the grids",
         vantor::ELL_ERROR},
        {"box of 8e18 points", IrradianceFileWriter().add(hugeBox).write(), "make no grid", vantor::ELL_ERROR},
        {"spacing 0", IrradianceFileWriter().add(noSpacing).write(), "make no grid", vantor::ELL_ERROR},
    };
    for (const auto& c : cases) {
        // Each case starts from exactly one good volume and an empty log, so neither the volume
        // count nor the message can come from the case before.
        manager.clear();
        manager.load("good.irr");
        log->messages.clear();
        WriteFile("a.irr", c.bytes);
        manager.load("a.irr");
        // The one volume is that of good.irr. The case with too high a volume count holds a
        // complete first volume, which must not be added either.
        EXPECT_EQ(manager.getVolumes().size(), 1u) << c.what;
        // An assertion that ends the test, because the lines below read messages[0].
        ASSERT_EQ(log->messages.size(), 1u) << c.what;
        EXPECT_EQ(log->messages[0].level, c.level) << c.what;
        EXPECT_NE(log->messages[0].text.find(c.message), std::string::npos) << c.what << ": " << log->messages[0].text;
    }
}

TEST_F(CIrradianceManagerTest, AFileThatDoesNotOpenLogsAndAddsNothing) {
    // Also when the manager has no device to open files with (a driver made without one).
    CIrradianceManager withoutDevice(nullptr);
    // Both managers must give the same message, so having no device is handled like a file that
    // cannot be opened.
    for (CIrradianceManager* loader : {&manager, &withoutDevice}) {
        log->messages.clear();
        loader->load("missing.irr");
        EXPECT_TRUE(loader->getVolumes().empty());
        EXPECT_TRUE(Logged("ERROR: Irradiance Manager: The file missing.irr cannot be opened.\n"
                           "*** IRRADIANCE WILL NOT BE ENABLE. ***",
                           vantor::ELL_ERROR));
    }
}

// The volume data is present in the file but the count decides. Such a file is accepted quietly,
// so nothing is logged.
TEST_F(CIrradianceManagerTest, ANegativeOrZeroCountReadsNoVolumes) {
    for (const int32_t count : {0, -5}) {
        Load(IrradianceFileWriter().add(uniformVolume({0, 0, 0}, {1, 1, 1}, 1.0f)).setVolumeCount(count));
        EXPECT_TRUE(manager.getVolumes().empty()) << count;
    }
    EXPECT_TRUE(log->messages.empty());
}

// Lookups. Volume A spans 0..2 on every axis, B spans 1..3 and C sits at 10..11; their records are
// uniform (1, 2 and 4 in every float), so a sample shows which volumes contributed and how much.
class IrradianceLookupTest : public CIrradianceManagerTest {
protected:
    // The load order sets the priority in lookups: A is volume 0, B is 1 and C is 2. A and B are
    // made with falloff 0 but fade over a falloff of 2; C keeps its 8.
    void SetUp() override {
        CIrradianceManagerTest::SetUp();
        Load(IrradianceFileWriter()
                 .add(uniformVolume({0, 0, 0}, {2, 2, 2}, 1.0f))
                 .add(uniformVolume({1, 1, 1}, {3, 3, 3}, 2.0f))
                 .add(uniformVolume({10, 10, 10}, {11, 11, 11}, 4.0f, 8.0f)));
    }
    // Any coefficient would do, since all floats of a uniform record fade and mix alike.
    float Lookup(const vector3df& position) { return manager.getIrradiance(position).coefficients[5]; }
};

TEST_F(IrradianceLookupTest, SingleVolumeModeSamplesTheFirstContainingVolume) {
    EXPECT_EQ(Lookup({1.5f, 1.5f, 1.5f}), 1.0f) << "inside A and B: A was loaded first";
    EXPECT_EQ(Lookup({2.5f, 2.5f, 2.5f}), 2.0f);
    // This mode returns the specular part together with the coefficients, unlike the averaging
    // mode.
    const CIrradiancePoint inside = manager.getIrradiance({1.5f, 1.5f, 1.5f});
    EXPECT_EQ(inside.specularIntensity, vector3df(1.0f, 1.0f, 1.0f));
}

TEST_F(IrradianceLookupTest, SingleVolumeModeFadesANearVolumeByDistanceOverFalloff) {
    // 1 beyond B (falloff 2): factor 0.5. 1 beyond C on x (falloff 8): factor 1/8.
    EXPECT_FLOAT_EQ(Lookup({4, 2, 2}), 1.0f);
    // The result is 3.5. Only the nearest volume counts here, so A and B add nothing.
    EXPECT_FLOAT_EQ(Lookup({12, 10.5f, 10.5f}), 4.0f * (1.0f - 0.125f));
    // Beyond its falloff the factor passes 1 and the record turns negative.
    EXPECT_FLOAT_EQ(Lookup({6, 2, 2}), 2.0f * (1.0f - 1.5f));
}

TEST_F(IrradianceLookupTest, SingleVolumeModeMarksUnlitPlacesMagenta) {
    // Without the near flag a position outside all boxes has no volume. Magenta shows as 1 in the
    // constant terms of red (0) and blue (18), with 0 for green (9).
    manager.setFlags(0);
    const CIrradiancePoint unlit = manager.getIrradiance({5, 5, 5});
    EXPECT_EQ(unlit.coefficients[0], 1.0f);
    EXPECT_EQ(unlit.coefficients[9], 0.0f);
    EXPECT_EQ(unlit.coefficients[18], 1.0f);
    EXPECT_EQ(unlit.coefficients[1], 0.0f);

    manager.setFlags(CIrradianceManager::EIMF_NEAR_VOLUMES);
    // The point (5, 5, 5) is 2 past the corner of B on each axis, so a search distance of 1 rules
    // out the nearest volume even with the near flag set.
    manager.setMaxSearchDistance(1.0f);
    EXPECT_EQ(manager.getIrradiance({5, 5, 5}).coefficients[0], 1.0f) << "nearest volume beyond the search distance";
    EXPECT_EQ(manager.findVolume({5, 5, 5}).volume, nullptr);

    CIrradianceManager empty(device.get());
    EXPECT_EQ(empty.getIrradiance({0, 0, 0}).coefficients[18], 1.0f);
}

TEST_F(IrradianceLookupTest, FindVolumePrefersContainingThenNearestThenFirstOfEqualDistances) {
    const auto& volumes = manager.getVolumes();
    auto found = manager.findVolume({2.5f, 2.5f, 2.5f});
    // The point is 0.5 outside A, which was loaded first, yet B wins because it contains the
    // point.
    EXPECT_EQ(found.volume, volumes[1].get());
    EXPECT_TRUE(found.inside);
    found = manager.findVolume({9, 9, 9});
    EXPECT_EQ(found.volume, volumes[2].get());
    EXPECT_FALSE(found.inside);
    // 0.5 from both A and B: the first loaded wins.
    found = manager.findVolume({2.5f, 0.5f, 1.5f});
    EXPECT_EQ(found.volume, volumes[0].get());
    // With the flag off a near volume is not reported at all, so callers must expect a null
    // volume.
    manager.setFlags(0);
    EXPECT_EQ(manager.findVolume({9, 9, 9}).volume, nullptr);
}

TEST_F(IrradianceLookupTest, AverageModeWeighsNearVolumesAndNormalisesTwoOrMore) {
    // A volume weighs 1 inside its box and 1 - distance / falloff outside. C seen from x = 15 is 4
    // away with falloff 8, so it weighs 0.5 and gives 4 * 0.5 = 2. The sum is divided by the total
    // weight only when two or more volumes contribute.
    manager.setFlags(CIrradianceManager::EIMF_COMBINE | CIrradianceManager::EIMF_AVERAGE |
                     CIrradianceManager::EIMF_NEAR_VOLUMES);
    // One near volume at half its falloff: half its coefficients, no normalisation.
    EXPECT_FLOAT_EQ(Lookup({15, 10.5f, 10.5f}), 2.0f);
    // Inside A and B: weights 1 and 1.
    EXPECT_FLOAT_EQ(Lookup({1.5f, 1.5f, 1.5f}), 1.5f);
    // Inside A (weight 1), 0.5 outside B (weight 0.75): (1 + 1.5) / 1.75.
    EXPECT_FLOAT_EQ(Lookup({0.5f, 1.5f, 1.5f}), 2.5f / 1.75f);
    EXPECT_EQ(manager.getIrradiance({1.5f, 1.5f, 1.5f}).specularIntensity, vector3df()) << "no specular part";
    // Past its falloff a volume is left out here instead of turning negative as in single-volume
    // mode, and the result is zero, not magenta.
    EXPECT_EQ(Lookup({50, 50, 50}), 0.0f);

    manager.setFlags(CIrradianceManager::EIMF_COMBINE | CIrradianceManager::EIMF_AVERAGE);
    EXPECT_EQ(Lookup({15, 10.5f, 10.5f}), 0.0f) << "near volumes count only with their flag";
}

TEST_F(IrradianceLookupTest, TwoVolumeModeBlendsAtMostTwo) {
    // Two near volumes are mixed by their distances without a fade towards zero: at 0.5 from each,
    // the values 1 and 2 give 1.5, where fading both by 0.5 / 2 would give 1.125.
    manager.setFlags(CIrradianceManager::EIMF_COMBINE | CIrradianceManager::EIMF_BLEND_TWO |
                     CIrradianceManager::EIMF_NEAR_VOLUMES);
    EXPECT_EQ(Lookup({1.5f, 1.5f, 1.5f}), 1.0f) << "the first containing volume alone";
    EXPECT_FLOAT_EQ(Lookup({15, 10.5f, 10.5f}), 2.0f) << "one near volume fades by distance over falloff";
    // 0.5 outside A and 0.5 outside B on different sides: both at 0.5, blended half way.
    EXPECT_FLOAT_EQ(Lookup({2.5f, 0.5f, 1.5f}), 1.5f);
    EXPECT_EQ(Lookup({50, 50, 50}), 0.0f);
    EXPECT_TRUE(log->messages.empty());

    // Adds a fourth volume to the three. From (2.5, 3.2, 1.5), A, B and the new one are all
    // outside but within their falloff, while C is too far away. More than two gives zero and a
    // message at error level.
    Load(IrradianceFileWriter().add(uniformVolume({0, 3.5f, 0}, {3, 4, 3}, 8.0f)));
    EXPECT_EQ(Lookup({2.5f, 3.2f, 1.5f}), 0.0f) << "three near volumes";
    EXPECT_TRUE(Logged("Warning : can't modulate more than 2 volumes...", vantor::ELL_ERROR));
}

TEST_F(IrradianceLookupTest, CombiningWithoutAMethodGivesZero) {
    // Combining needs the averaging or the blending flag as well; without either, even a position
    // inside two volumes yields nothing.
    manager.setFlags(CIrradianceManager::EIMF_COMBINE | CIrradianceManager::EIMF_NEAR_VOLUMES);
    EXPECT_EQ(Lookup({1.5f, 1.5f, 1.5f}), 0.0f);
}

TEST_F(IrradianceLookupTest, AnotherGridIndexSamplesThatGrid) {
    // A would win otherwise: it was loaded first and also contains the sampled point.
    manager.clear();
    Load(IrradianceFileWriter().add(
        IrradianceFileWriter::makeVolume({0, 0, 0}, {1, 1, 1}, 1.0f, 0.0f, 3, [](int32_t g, int32_t, int32_t, int32_t) {
            // Grid g holds the value g in all its floats, so the sampled value names the grid it
            // came from.
            return IrradianceFileWriter::uniformPoint(float(g));
        })));
    manager.setGridIndex(2);
    EXPECT_EQ(Lookup({0.5f, 0.5f, 0.5f}), 2.0f);
}

// A manager of the game's kind: its own lookup, reached through the constants.
class CFixedIrradianceManager : public CIrradianceManager {
public:
    using CIrradianceManager::CIrradianceManager;
    // Ignores the position and the loaded volumes and sets only the constant red term, so the
    // expected constant is a single product.
    CIrradiancePoint getIrradiance(const vector3df&) override {
        CIrradiancePoint point;
        point.coefficients[0] = 2.0f;
        return point;
    }
};

TEST_F(CIrradianceManagerTest, ConstantsComeFromTheVirtualLookup) {
    // No volumes are loaded, so the built-in lookup would give the magenta record with a red term
    // of 1 and a constant of 0.2820948. Twice that shows the override was called.
    CFixedIrradianceManager fixed(device.get());
    // cAr.w = E * R0 with E = 1 / (2 sqrt(pi)).
    EXPECT_NEAR(fixed.getIrradianceConstants({0, 0, 0}).cAr[3], 0.5641896f, 1e-6f);
}

} // namespace
