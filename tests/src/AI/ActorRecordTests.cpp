#include "Data/CDataStream.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentActor.h"
#include "Objects/Records/CComponentActorWeapon.h"
#include "Objects/Records/RegisterComponentRecords.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace {

// Bytes of a plain stream: big-endian numbers; strings inline as a byte count and one 32-bit little-endian
// word per character.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}
std::string Zeros(size_t count) {
    return std::string(count, '\0');
}

class ActorRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearComponentRegistrations();
        RegisterComponentRecords();
    }
    void TearDown() override { ClearComponentRegistrations(); }

    template <class T> std::unique_ptr<IComponentData> Read(const std::string& bytes, int expectedEnd) {
        CDataStream stream(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), false);
        std::unique_ptr<IComponentData> data(CreateComponentData(T::kTypeId, stream));
        EXPECT_EQ(stream.GetPosition(), expectedEnd);
        EXPECT_FALSE(stream.HasOverrun());
        return data;
    }
};

TEST_F(ActorRecordTest, TheActorWeaponReadsItsSixteenFieldsInOrder) {
    const std::string bytes = Bytes({
        0,    0,    0,    7,    0,    0, 0, 9,               // projectile template 7, an unused 9
        1,    0,    0,    0,    0,                           // projectile on the weapon, an unused 0
        0x40, 0,    0,    0,    0x41, 0x20, 0, 0,            // shot distance 2, maximum spread 10
        0x40, 0x80, 0,    0,    0xFF, 0xFF, 0xFF, 0xFF,      // spread step 4, no flash
        0,    0,    0,    4,    'a',  0,    0, 0,            // attach node "a"
        0,    0,    0,    100,  0,                           // flash time 100, no laser
        0,    0,    0,    0,                                 // laser texture ""
        0x3F, 0,    0,    0,    0x40, 0x80, 0, 0,            // beam minimum 0.5, smoothing 4
        0x3F, 0x80, 0,    0,                                 // sweep width 1
        0,    0,    0,    2,    0,    0,    0, 4, 'x', 0, 0, 0, 0, 0, 0, 4, 'y', 0, 0, 0, // two sounds
        0x55,                                                // not part of the record
    });
    const std::unique_ptr<IComponentData> data = Read<CComponentActorWeapon>(bytes, 78);
    const auto* weapon = ComponentDataCast<CComponentActorWeapon>(data.get());
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->projectileTemplate, 7);
    EXPECT_EQ(weapon->unknown1, 9);
    EXPECT_TRUE(weapon->projectileOnWeapon);
    EXPECT_EQ(weapon->shotDistance, 2.0f);
    EXPECT_EQ(weapon->maxSpread, 10.0f);
    EXPECT_EQ(weapon->spreadStep, 4.0f);
    EXPECT_EQ(weapon->flashTemplate, -1);
    EXPECT_EQ(weapon->attachNode, "a");
    EXPECT_EQ(weapon->flashTimeMs, 100);
    EXPECT_FALSE(weapon->laser);
    EXPECT_EQ(weapon->beamMinDistance, 0.5f);
    EXPECT_EQ(weapon->beamSmoothing, 4.0f);
    EXPECT_EQ(weapon->sweepWidth, 1.0f);
    ASSERT_EQ(weapon->fireSounds.size(), 2u);
    EXPECT_EQ(weapon->fireSounds[1].name, "y");
}

TEST_F(ActorRecordTest, TheActorReadsItsFiftyOneFieldsUnusedOnesIncluded) {
    const std::string bytes =
        Bytes({0, 0, 0, 2}) +                                    // rig kind 2
        Bytes({0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 1}) +         // one weapon: template 5, own node, flag
        Bytes({0x40, 0x40, 0, 0}) + Zeros(8) +                   // preferred range 3, two empty node names
        Bytes({0, 0, 0, 9}) + Zeros(8) +                         // pooled template 9, two floats
        Bytes({0, 0, 0, 4, 's', 0, 0, 0}) + Zeros(16) +          // spawn node "s", four floats
        Bytes({0x40, 0, 0, 0, 0x42, 0xB4, 0, 0}) + Zeros(8) +    // melee damage 2, view angle 90, float, int
        Zeros(4) + Zeros(20) +                                   // no patterns, a float and four ints
        Bytes({0, 0, 0, 4, 'm', 0, 0, 0}) + Zeros(8) + Zeros(8) + // material file "m", pack "", sound "", 2 floats
        Bytes({0x3F, 0x80, 0, 0, 0x40, 0, 0, 0}) + Zeros(16) +   // explosion values 1 and 2, four floats
        Bytes({1, 0x3F, 0, 0, 0}) +                              // hover, hover value 0.5
        Zeros(20 + 8 + 4 + 4 + 4) +                              // five ints, two floats, int, float, int
        Bytes({0, 0, 0, 11}) + Zeros(8) +                        // spawned template 11, two ints
        Bytes({0, 0, 0, 1, 0, 0, 0, 4, 'k', 0, 0, 0, 0x3F, 0x80, 0, 0}) + // one attack "k", weight 1
        Bytes({0, 0, 0, 1, 0, 0, 0, 4, 'z', 0, 0, 0});           // one spotted sound "z"
    const std::unique_ptr<IComponentData> data = Read<CComponentActor>(bytes, static_cast<int>(bytes.size()));
    const auto* actor = ComponentDataCast<CComponentActor>(data.get());
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(bytes.size(), 238u);
    EXPECT_EQ(actor->rigKind, 2);
    ASSERT_EQ(actor->weapons.size(), 1u);
    EXPECT_EQ(actor->weapons[0].templateId, 5);
    EXPECT_TRUE(actor->weapons[0].attachNode.empty());
    EXPECT_TRUE(actor->weapons[0].attachFlag);
    EXPECT_EQ(actor->preferredRange, 3.0f);
    EXPECT_EQ(actor->pooledTemplate, 9);
    EXPECT_EQ(actor->spawnNode, "s");
    EXPECT_EQ(actor->meleeDamage, 2.0f);
    EXPECT_EQ(actor->viewAngle, 90.0f);
    EXPECT_TRUE(actor->patterns.empty());
    EXPECT_EQ(actor->materialPackFile, "m");
    EXPECT_EQ(actor->explosionValue1, 1.0f);
    EXPECT_EQ(actor->explosionValue2, 2.0f);
    EXPECT_TRUE(actor->hover);
    EXPECT_EQ(actor->hoverValue, 0.5f);
    EXPECT_EQ(actor->spawnedTemplate, 11);
    ASSERT_EQ(actor->attacks.size(), 1u);
    EXPECT_EQ(actor->attacks[0].stateName, "k");
    EXPECT_EQ(actor->attacks[0].weight, 1.0f);
    ASSERT_EQ(actor->spottedSounds.size(), 1u);
    EXPECT_EQ(actor->spottedSounds[0].fileName, "z");
}

} // namespace
