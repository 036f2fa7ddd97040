// Records with nested lists and fixed groups, pinned by byte vectors put together field by field from
// the record layouts (with a writer of their own, not CDataStream), read and written back.
#include "Data/CDataStream.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentActorSounds.h"
#include "Objects/Records/CComponentBreakable.h"
#include "Objects/Records/CComponentCarPhysics.h"
#include "Objects/Records/CComponentDamage.h"
#include "Objects/Records/CComponentDropShipAI.h"
#include "Objects/Records/CComponentEffects.h"
#include "Objects/Records/CComponentGrenade.h"
#include "Objects/Records/CComponentLaserTurretAI.h"
#include "Objects/Records/CComponentLight.h"
#include "Objects/Records/CComponentMachineGunAI.h"
#include "Objects/Records/CComponentMPChatInfo.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Objects/Records/CComponentMPSoundFiles.h"
#include "Objects/Records/CComponentMenuSlide.h"
#include "Objects/Records/CComponentMenuSweepStrings.h"
#include "Objects/Records/CComponentNPCBarksManager.h"
#include "Objects/Records/CComponentPlayerMechComponent.h"
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Objects/Records/CComponentSpawnManager.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "Objects/Records/RegisterComponentRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The bytes of a plain stream: big-endian numbers, and a string as its byte count followed by one
// 32-bit little-endian word per character.
class Bytes {
public:
    // The cast to unsigned comes before the shift, so negative values give their two's complement
    // bytes: -1 becomes four bytes of 0xFF. Returning the object lets a whole record be written as
    // one chain in stream order.
    Bytes& Int(int32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            m_bytes += static_cast<char>(static_cast<uint32_t>(value) >> shift);
        }
        return *this;
    }
    // Copies the bit pattern rather than converting the number: 1.0f goes out as 3F 80 00 00,
    // while a cast to int would give 00 00 00 01. Float and Int thus share one byte order.
    Bytes& Float(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return Int(static_cast<int32_t>(bits));
    }
    // Takes an int so that values such as 0xFF can be given directly; only the low 8 bits are
    // kept. Nothing pads it, so the next field starts at the very next byte.
    Bytes& Byte(int value) {
        m_bytes += static_cast<char>(value);
        return *this;
    }
    // The count is in bytes, not characters: "walk" is announced as 16 and takes 20 bytes with its
    // count. Each character is followed by three zero bytes, which makes it a little-endian word
    // although the count itself is big-endian. An empty string is just a count of 0, 4 bytes long.
    Bytes& String(const std::string& text) {
        Int(static_cast<int32_t>(4 * text.size()));
        for (const char c : text) {
            m_bytes += c;
            m_bytes.append(3, '\0');
        }
        return *this;
    }
    const std::string& Get() const { return m_bytes; }

private:
    std::string m_bytes;
};

class ComponentRecordLayoutTest : public ::testing::Test {
protected:
    // CreateComponentData finds its record classes through the registrations, so they must be in
    // place before a test reads anything. The behaviours are not needed here, so only the records
    // are registered.
    void SetUp() override {
        ClearComponentRegistrations();
        RegisterComponentRecords();
    }
    void TearDown() override { ClearComponentRegistrations(); }

    // Reads the record from the bytes followed by one byte that is not the record's; the reader must stop
    // right before it, and writing the record again must give the same bytes.
    template <class T> std::unique_ptr<T> ReadExactly(const Bytes& bytes) {
        // The extra byte shows whether a reader goes too far: it could be consumed without running
        // off the buffer, so the position is compared as well as the overrun flag. The string also
        // has to outlive the stream, which works on its bytes.
        std::string data = bytes.Get() + '\x55';
        CDataStream stream(data.data(), static_cast<int>(data.size()), false);
        // The type id of T picks the record, so the read goes through the same creation by id that
        // other callers of the factory use, and not through T's constructor.
        std::unique_ptr<IComponentData> read(CreateComponentData(T::kTypeId, stream));
        EXPECT_EQ(stream.GetPosition(), static_cast<int>(bytes.Get().size()));
        EXPECT_FALSE(stream.HasOverrun());
        CDataStream rewritten(64);
        // A failed read leaves the second stream empty, so the comparison below reports it and the
        // test goes on to its own check for null.
        if (read != nullptr) {
            read->Write(rewritten);
        }
        // Built from pointer and size because the bytes contain zeros, at which a plain C string
        // would end.
        EXPECT_EQ(std::string(rewritten.GetData(), static_cast<size_t>(rewritten.GetSize())), bytes.Get());
        // The base pointer gives up the record before the typed one takes it, so that it has one
        // owner and is deleted once. Callers check the result for null before they use it.
        return std::unique_ptr<T>(static_cast<T*>(ComponentDataCast<T>(read.release())));
    }
};

// Each set is a key followed by seven lists, and each list has its own count even when it is
// empty. Lists of one, none and two sounds are mixed so that sounds put in the wrong list show up.
TEST_F(ComponentRecordLayoutTest, ActorSoundSetsReadTheirSevenListsInTurn) {
    Bytes bytes;
    bytes.Int(2);                                                   // two sets
    bytes.Int(7);                                                   // key
    bytes.Int(1).String("walk");                                    // walk
    bytes.Int(0);                                                   // run
    bytes.Int(0);                                                   // jump
    bytes.Int(2).String("land1").String("land2");                   // land
    bytes.Int(0);                                                   // roll
    bytes.Int(0);                                                   // fall
    bytes.Int(1).String("rush");                                    // rush
    // The smallest set there can be: one key and seven counts, 8 ints of 4 bytes.
    bytes.Int(-1).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0); // all seven empty: 32 bytes
    const auto sounds = ReadExactly<CComponentActorSounds>(bytes);
    ASSERT_NE(sounds, nullptr);
    ASSERT_EQ(sounds->soundSets.size(), 2u);
    const CContainerStepsSounds& set = sounds->soundSets[0];
    EXPECT_EQ(set.key, 7);
    ASSERT_EQ(set.walk.size(), 1u);
    EXPECT_EQ(set.walk[0].sound, "walk");
    EXPECT_TRUE(set.run.empty());
    ASSERT_EQ(set.land.size(), 2u);
    EXPECT_EQ(set.land[1].sound, "land2");
    ASSERT_EQ(set.rush.size(), 1u);
    EXPECT_EQ(set.rush[0].sound, "rush");
    // The second key follows directly on the first set's rush list. Had one list been skipped or
    // read twice, another number would stand here.
    EXPECT_EQ(sounds->soundSets[1].key, -1);
    EXPECT_TRUE(sounds->soundSets[1].rush.empty());
}

// The flag after the spread is a single byte, so the head name's count starts at an odd offset and
// the later fields follow unaligned. The two lists sit in the middle of the record, which means
// that range and the two last names are only right if both lists were consumed exactly.
TEST_F(ComponentRecordLayoutTest, LaserTurretReadsItsFourteenFieldsInStreamOrder) {
    Bytes bytes;
    bytes.Int(27).Int(-1).String("muzzle").Int(150).Float(2.9f).Byte(1); // shot, beam, muzzle, beam time, spread, fast
    bytes.String("head").Float(90.0f).Int(2);                            // head, turn speed, burst
    // The first 2 is the count and belongs to the list, not to the burst length before it, which
    // is also 2.
    bytes.Int(2).Int(60).Int(61);                                        // two waypoints
    bytes.Float(40.0f);                                                  // range
    bytes.Int(1).String("zap");                                          // one sound
    bytes.String("red").String("green");                                 // hostile and friendly looks
    const auto turret = ReadExactly<CComponentLaserTurretAI>(bytes);
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->projectileTemplateId, 27);
    EXPECT_EQ(turret->beamTemplateId, -1);
    EXPECT_EQ(turret->muzzleNode, "muzzle");
    EXPECT_EQ(turret->beamTime, 150);
    EXPECT_FLOAT_EQ(turret->spread, 2.9f);
    EXPECT_TRUE(turret->useAttackFast);
    EXPECT_EQ(turret->headNode, "head");
    EXPECT_FLOAT_EQ(turret->turnSpeed, 90.0f);
    EXPECT_EQ(turret->burstLength, 2);
    ASSERT_EQ(turret->waypoints.size(), 2u);
    EXPECT_EQ(turret->waypoints[1].waypointId, 61);
    EXPECT_FLOAT_EQ(turret->range, 40.0f);
    ASSERT_EQ(turret->sounds.size(), 1u);
    EXPECT_EQ(turret->sounds[0].sound, "zap");
    EXPECT_EQ(turret->hostileNode, "red");
    EXPECT_EQ(turret->friendlyNode, "green");
}

// Lists nest three deep here: groups hold events and events hold sounds. An event must be read to
// its end, sounds included, before the next one starts; reading all the event numbers first and
// the sounds afterwards would take the count and text of "x" for the second event.
TEST_F(ComponentRecordLayoutTest, BarkGroupsReadTheirKindsThenEachEventWhole) {
    Bytes bytes;
    bytes.Float(1.5f).Float(2.0f);               // the two intervals
    bytes.Int(2);                                // two groups
    bytes.Int(2).Int(3).Int(4);                  //   kinds 3 and 4
    bytes.Int(2);                                //   two events:
    bytes.Int(9).Float(0.5f).Int(1).String("x"); //     9, 0.5, one sound
    bytes.Int(10).Float(0.25f).Int(0);           //     10, 0.25, no sound
    // A group may lack kinds and still have events, so an empty first list must not end the group.
    bytes.Int(0).Int(1).Int(11).Float(1).Int(0); //   no kinds, one event without sounds
    const auto barks = ReadExactly<CComponentNPCBarksManager>(bytes);
    ASSERT_NE(barks, nullptr);
    EXPECT_EQ(barks->interval1, 1.5f);
    EXPECT_EQ(barks->interval2, 2.0f);
    ASSERT_EQ(barks->groups.size(), 2u);
    const CContainerGroup& group = barks->groups[0];
    ASSERT_EQ(group.npcTypes.size(), 2u);
    EXPECT_EQ(group.npcTypes[1].kind, 4);
    ASSERT_EQ(group.events.size(), 2u);
    EXPECT_EQ(group.events[0].value1, 9);
    EXPECT_EQ(group.events[0].value2, 0.5f);
    ASSERT_EQ(group.events[0].sounds.size(), 1u);
    EXPECT_EQ(group.events[0].sounds[0].sound, "x");
    EXPECT_EQ(group.events[1].value1, 10);
    EXPECT_TRUE(barks->groups[1].npcTypes.empty());
    ASSERT_EQ(barks->groups[1].events.size(), 1u);
    EXPECT_EQ(barks->groups[1].events[0].value1, 11);

    // One group without kinds and one event without sounds: 32 bytes.
    Bytes smallest;
    // Two floats take 8 bytes, the group count 4, the two counts inside the group 8, and the
    // event's int, float and sound count 12. This is the least that one group with one event can
    // take, so a count check that assumes larger entries would refuse it.
    smallest.Float(0).Float(0).Int(1).Int(0).Int(1).Int(0).Float(0).Int(0);
    ASSERT_EQ(smallest.Get().size(), 32u);
    EXPECT_NE(ReadExactly<CComponentNPCBarksManager>(smallest), nullptr);
}

// Wheels and gears are lists of entries with several fields each, and plain fields stand before,
// between and after their parts. A wheel's strings make its size vary, so the gears can only be
// found by reading each wheel through.
TEST_F(ComponentRecordLayoutTest, ACarReadsItsWheelsWholeBeforeItsGears) {
    Bytes bytes;
    bytes.Int(101).Int(102).Int(103).Float(1200);
    // Each float holds its own index, so an expected value below names the field's place: boxSizeX
    // is 8, the ninth of the 19. A field left out or swapped shows as a wrong number.
    for (int i = 0; i < 19; ++i) {
        bytes.Float(static_cast<float>(i));
    }
    bytes.Int(5);
    bytes.Int(1).Int(200).Byte(1).String("hub").String("arm").Float(0.4f); // one front wheel, radius 0.4
    // These run from 10 to 14, from the wheel's width to its dampingCompression. They start at 10
    // although the car's own floats reach 18, so the values alone do not tell the two runs apart;
    // the position does.
    for (int i = 0; i < 5; ++i) {
        bytes.Float(10.0f + static_cast<float>(i));
    }
    bytes.Float(0.3f);                                                              // suspension rest length
    // A gear is one float and three ints, 16 bytes. The second gear's 4 and 6 check its first and
    // last int.
    bytes.Int(2).Float(3.5f).Int(1).Int(2).Int(3).Float(1.5f).Int(4).Int(5).Int(6); // two gears
    bytes.Float(9.5f).Int(-7).Int(8);
    const auto car = ReadExactly<CComponentVehicleCar>(bytes);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->gunTemplateId, 101);
    EXPECT_EQ(car->driverModelTemplateId, 103);
    EXPECT_EQ(car->mass, 1200.0f);
    EXPECT_EQ(car->maxForce, 0.0f);
    EXPECT_EQ(car->boxSizeX, 8.0f);
    EXPECT_EQ(car->rearFrictionSlip, 13.0f);
    EXPECT_EQ(car->playerSteeringScale, 18.0f);
    EXPECT_EQ(car->sessionValue, 5);
    ASSERT_EQ(car->wheels.size(), 1u);
    const CContainerWheel& wheel = car->wheels[0];
    EXPECT_EQ(wheel.templateId, 200);
    EXPECT_TRUE(wheel.front);
    EXPECT_EQ(wheel.nodeName, "hub");
    EXPECT_EQ(wheel.effectNodeName, "arm");
    EXPECT_EQ(wheel.radius, 0.4f);
    EXPECT_EQ(wheel.width, 10.0f);
    EXPECT_EQ(wheel.dampingCompression, 14.0f);
    EXPECT_EQ(wheel.suspensionRestLength, 0.3f);
    ASSERT_EQ(car->gears.size(), 2u);
    EXPECT_EQ(car->gears[1].unused, 1.5f);
    EXPECT_EQ(car->gears[1].startRpm, 4);
    EXPECT_EQ(car->gears[1].rpmRise, 6);
    EXPECT_EQ(car->rpmScale, 9.5f);
    EXPECT_EQ(car->placeEffectIndex, -7);
    EXPECT_EQ(car->placeHiddenMs, 8);
}

// Only three of the 83 fields are lists with a count. The tyre exponents, surface grips and
// surface drags are fixed runs, so their lengths of 7, 6, 6 and 7 must match the record exactly:
// one element more or less would move all the fields after them.
TEST_F(ComponentRecordLayoutTest, ACarsPhysicsReadsItsEightyThreeFieldsWithThreeLists) {
    Bytes bytes;
    bytes.Float(4.2f).Float(1.9f).Float(-1).Float(2.6f).Float(1.6f).Float(1.5f).Float(0.55f).Float(0.5f); // 1-8
    bytes.Int(1400).Float(0.9f).Float(30).Float(0.02f).Int(100).Float(0.05f).Float(0.06f);             // 9-15
    bytes.Int(10).Int(5).Int(12).Int(2).Float(35).Int(-20).Int(-22).Float(1.0f).Float(0.95f);           // 16-24
    for (int i = 0; i < 7; ++i) {
        // Steps of 0.25 are exact in a float, so the seventh value is exactly 1 + 6 * 0.25 = 2.5
        // and can be compared with EXPECT_EQ.
        bytes.Float(1.0f + 0.25f * static_cast<float>(i)); // 25-31 tyre exponents
    }
    bytes.Float(0.0005f).Float(0.0006f).Int(2500).Float(0.6f).Float(-2); // 32-36
    for (int i = 0; i < 6; ++i) {
        bytes.Float(0.9f - 0.1f * static_cast<float>(i)); // 37-42 front surface grips
    }
    bytes.Float(-3);
    for (int i = 0; i < 6; ++i) {
        bytes.Float(0.8f - 0.1f * static_cast<float>(i)); // 44-49 rear surface grips
    }
    for (int i = 0; i < 7; ++i) {
        // Gives 5, 10 and so on up to 35, which is the value expected at index 6.
        bytes.Int(5 * (i + 1)); // 50-56 surface drags
    }
    bytes.Int(2).Int(10).Int(20);                         // 57 nitro levels
    bytes.Int(-4).Int(-5).Int(6500).Int(6000).Int(-6);    // 58-62
    // The 1.0 is a field of its own. The gear list starts with the count 3, followed by one float
    // for each gear.
    bytes.Float(1.0f).Int(3).Float(3.5f).Float(2.25f).Float(1.5f); // 63-64 three gears
    bytes.Float(5.5f).Float(0.35f).Int(20).Int(250).Float(0.4f).Float(0.2f).Float(0.6f); // 65-71
    bytes.Int(2).Int(150).Int(190);                       // 72 torque points
    for (int i = 0; i < 11; ++i) {
        // The value is the field's number in the record: 73 for springStiffness, 80 for
        // wheelSpringLowerLimit and 83 for the last field.
        bytes.Float(static_cast<float>(73 + i)); // 73-83
    }
    // The 80 fields that are no lists take 4 bytes each, the three lists a 4-byte count each, and
    // their 2 + 3 + 2 elements 4 bytes each: 320 + 12 + 28 = 360. Checking this first tells a slip
    // in the test's own bytes from a fault in the record.
    ASSERT_EQ(bytes.Get().size(), 80u * 4u + 3u * 4u + 7u * 4u);
    const auto car = ReadExactly<CComponentCarPhysics>(bytes);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->bodyLength, 4.2f);
    EXPECT_EQ(car->wheelbase, 2.6f);
    EXPECT_EQ(car->mass, 1400);
    EXPECT_EQ(car->steeringUndersteerSpeed, 100);
    EXPECT_EQ(car->rearBumperExtension, 12);
    EXPECT_EQ(car->driveType, 2);
    EXPECT_EQ(car->rearCorneringStiffness, -22);
    EXPECT_EQ(car->tyreExponents[6], 2.5f);
    EXPECT_EQ(car->maxBrakeTorque, 2500);
    EXPECT_EQ(car->frontSurfaceGrip[0], 0.9f);
    // In single precision 0.1f * 5 rounds to exactly 0.5f, so this difference has the same bits as
    // the value written by the loop, and an exact comparison holds.
    EXPECT_EQ(car->rearSurfaceGrip[5], 0.8f - 0.5f);
    EXPECT_EQ(car->surfaceDrag[6], 35);
    ASSERT_EQ(car->nitroBoost.size(), 2u);
    EXPECT_EQ(car->nitroBoost[1].torqueBonus, 20);
    EXPECT_EQ(car->maxRpm, 6500);
    EXPECT_EQ(car->shiftUpRpm, 6000);
    ASSERT_EQ(car->gears.size(), 3u);
    EXPECT_EQ(car->gears[2].ratio, 1.5f);
    EXPECT_EQ(car->finalDriveRatio, 5.5f);
    EXPECT_EQ(car->shiftTime, 250);
    EXPECT_EQ(car->frontShareLimitB, 0.6f);
    ASSERT_EQ(car->torqueCurve.size(), 2u);
    EXPECT_EQ(car->torqueCurve[1].torque, 190);
    EXPECT_EQ(car->springStiffness, 73.0f);
    EXPECT_EQ(car->wheelSpringLowerLimit, 80.0f);
    EXPECT_EQ(car->runOverDamagePerKmh, 83.0f);
}

// Three strings open the record, then come lists of differing entry sizes with a string and an int
// between them. The weapons come last, so they are only right if the aim-assist level was read at
// its full length.
TEST_F(ComponentRecordLayoutTest, WeaponManagerTable) {
    Bytes bytes;
    bytes.String("weapons.bdae").String("mp.bdb").String("rifle");
    bytes.Int(1).String("mask");                                         // colour-mask nodes
    bytes.Int(1);                                                        // one aim-assist level:
    // The whole part of each number is its place in the entry, from 1 to 14 over this line and the
    // next: 7.5 is the seventh field and 9.5 the ninth. One level therefore takes 14 * 4 = 56
    // bytes.
    bytes.Float(1).Float(2).Float(3).Float(4).Int(5).Int(6).Float(7.5f); //   four floats, int, int, float
    bytes.Int(8).Float(9.5f).Int(10).Float(11).Float(12).Float(13).Float(14);
    bytes.String("switch").Int(4);                        // sound, slot count
    // A weapon takes 11 bytes: an int, three flag bytes and an int with no padding between them.
    // The two weapons have opposite flags, 1 0 1 and 0 1 0, so flags that change places are
    // noticed.
    bytes.Int(2).Int(31).Byte(1).Byte(0).Byte(1).Int(-1); // two weapons
    bytes.Int(32).Byte(0).Byte(1).Byte(0).Int(2);
    const auto manager = ReadExactly<CComponentWeaponManager>(bytes);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->sceneFile, "weapons.bdae");
    EXPECT_EQ(manager->databaseName, "rifle");
    ASSERT_EQ(manager->colorMaskNodes.size(), 1u);
    EXPECT_EQ(manager->colorMaskNodes[0].node, "mask");
    ASSERT_EQ(manager->autoAimCoefs.size(), 1u);
    const CContainerAutoAimCoefs& aim = manager->autoAimCoefs[0];
    EXPECT_EQ(aim.values1[3], 4.0f);
    EXPECT_EQ(aim.value2, 6);
    EXPECT_EQ(aim.value3, 7.5f);
    EXPECT_EQ(aim.value6, 10);
    EXPECT_EQ(aim.values2[3], 14.0f);
    EXPECT_EQ(manager->sound, "switch");
    EXPECT_EQ(manager->slotCount, 4);
    ASSERT_EQ(manager->weapons.size(), 2u);
    EXPECT_EQ(manager->weapons[0].weaponId, 31);
    EXPECT_TRUE(manager->weapons[0].flag1);
    EXPECT_FALSE(manager->weapons[0].flag2);
    EXPECT_TRUE(manager->weapons[0].flag3);
    EXPECT_EQ(manager->weapons[0].value, -1);
    EXPECT_TRUE(manager->weapons[1].flag2);
}

// Does by hand what ReadExactly does elsewhere, because the bytes expected after writing are set
// up separately. There is no extra byte after the record, so the reader has to stop at the very
// end of the data.
TEST_F(ComponentRecordLayoutTest, MenuSlideTextsKeepTheirByteFieldsAsRead) {
    Bytes bytes;
    bytes.Int(1).Int(2).Int(3).Int(4).Int(1);
    bytes.String("hello").Int(10).Int(11).Int(12).Int(13).Int(14).Int(15);
    // Nine single bytes: four for the first group, one for the flag and four for the second group.
    // Values of 0x80 and above are included because they would turn negative in a signed char.
    bytes.Byte(0xFF).Byte(0x80).Byte(0).Byte(7).Byte(1).Byte(2).Byte(3).Byte(4).Byte(0xFE);
    std::string data = bytes.Get();
    CDataStream stream(data.data(), static_cast<int>(data.size()), false);
    const std::unique_ptr<IComponentData> read(CreateComponentData(CComponentMenuSlide::kTypeId, stream));
    // This pointer only borrows the record. The unique_ptr above stays its owner and is used again
    // below to write it.
    const auto* slide = ComponentDataCast<CComponentMenuSlide>(read.get());
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(stream.GetPosition(), static_cast<int>(data.size()));
    EXPECT_EQ(slide->values[3], 4);
    ASSERT_EQ(slide->texts.size(), 1u);
    const CContainerText& text = slide->texts[0];
    EXPECT_EQ(text.text, "hello");
    EXPECT_EQ(text.values[5], 15);
    EXPECT_EQ(text.bytes1, (std::array<uint8_t, 4>{0xFF, 0x80, 0, 7}));
    EXPECT_TRUE(text.flag);
    EXPECT_EQ(text.bytes2, (std::array<uint8_t, 4>{2, 3, 4, 0xFE}));

    // Written back, only the middle byte becomes 1.
    CDataStream rewritten(64);
    read->Write(rewritten);
    const std::string written(rewritten.GetData(), static_cast<size_t>(rewritten.GetSize()));
    // Counted from the end, 0xFE, 4, 3 and 2 form the second group of bytes, so size - 5 is the
    // flag, which is written as 0 or 1.
    data[data.size() - 5] = 1;
    EXPECT_EQ(written, data);
}

// The lists hold 0, 1, 2, 0, 1 and 2 phrases, so neighbours always differ in length. Stream order
// is not the order of the mode numbers: modes 3 and 7 come before 2 and 4, and the general phrases
// come last.
TEST_F(ComponentRecordLayoutTest, ChatPhrasesFillTheirSixListsInOrder) {
    Bytes bytes;
    for (int list = 0; list < 6; ++list) {
        bytes.Int(list % 3);
        for (int i = 0; i < list % 3; ++i) {
            // The key carries the list and the place in it: "k21" is the second phrase of the
            // third list. That shows both which list a phrase went to and its order there.
            bytes.String("k" + std::to_string(list) + std::to_string(i)).String("c");
        }
    }
    const auto chat = ReadExactly<CComponentMPChatInfo>(bytes);
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(chat->mode1And6.empty());
    ASSERT_EQ(chat->mode3.size(), 1u);
    EXPECT_EQ(chat->mode3[0].textKey, "k10");
    ASSERT_EQ(chat->mode7.size(), 2u);
    EXPECT_EQ(chat->mode7[1].textKey, "k21");
    EXPECT_TRUE(chat->mode2.empty());
    EXPECT_EQ(chat->mode4.size(), 1u);
    ASSERT_EQ(chat->general.size(), 2u);
    EXPECT_EQ(chat->general[0].textKey, "k50");
    EXPECT_EQ(chat->general[0].companion, "c");
}

// Three records in which a plain run of values could be mistaken for a counted list, or the other
// way round. Each is read on its own by ReadExactly.
TEST_F(ComponentRecordLayoutTest, FixedGroupsWithoutACount) {
    // 67 announcer pairs, no count.
    Bytes announcer;
    for (int i = 0; i < 67; ++i) {
        // Pairs without a name still take 8 bytes, a zero count and the int. Both ends are checked
        // below: value 0 at the start, and "last" with 66 at the end, which is only right if all
        // 67 pairs were read.
        announcer.String(i == 66 ? "last" : "").Int(i);
    }
    const auto lines = ReadExactly<CComponentMPSoundFiles>(announcer);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->lines[0].value, 0);
    EXPECT_EQ(lines->lines[66].sound, "last");
    EXPECT_EQ(lines->lines[66].value, 66);

    // A light's colour bytes, then its numbers and flag: 25 bytes.
    Bytes light;
    // Four colour bytes, five numbers of 4 bytes and one flag byte: 4 + 20 + 1 = 25.
    light.Byte(255).Byte(0).Byte(0).Byte(255).Float(0.5f).Float(300).Int(2).Int(3).Float(4).Byte(1);
    ASSERT_EQ(light.Get().size(), 25u);
    const auto read = ReadExactly<CComponentLight>(light);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->color, (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(read->radius, 300.0f);
    EXPECT_EQ(read->extraInt2, 3);
    EXPECT_TRUE(read->detached);

    // The sweep strings' int comes before the count.
    Bytes sweep;
    // The 4 is a value of its own and the 1 is the count. Read the other way round, the record
    // would look for four strings where there is one.
    sweep.Int(4).Int(1).String("a");
    const auto strings = ReadExactly<CComponentMenuSweepStrings>(sweep);
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->value, 4);
    ASSERT_EQ(strings->strings.size(), 1u);
    EXPECT_EQ(strings->strings[0].text, "a");
}

// The record begins with an id, three vectors and an active flag, 4 + 36 + 1 = 41 bytes, and its
// own fields follow directly. The base fields must therefore be read and written first.
TEST_F(ComponentRecordLayoutTest, DamageRecordStartsWithTheFieldsOfABaseRecord) {
    Bytes bytes;
    // The nine floats form three vectors, each in X, Y, Z order. The 90 in the middle of the
    // second one is expected as rotation about Y.
    bytes.Int(42).Float(1).Float(2).Float(3).Float(0).Float(90).Float(0).Float(1).Float(1).Float(2).Byte(1);
    // One factor entry, template 3 with factor 0.5, stands between its count of 1 and the heal
    // flag.
    bytes.Int(5).Int(6).Int(1).Int(3).Float(0.5f).Byte(0).Int(7).String("debris");
    const auto damage = ReadExactly<CComponentDamage>(bytes);
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->id, 42);
    EXPECT_EQ(damage->position, vantor::core::vector3df(1, 2, 3));
    EXPECT_EQ(damage->rotation, vantor::core::vector3df(0, 90, 0));
    EXPECT_EQ(damage->scale, vantor::core::vector3df(1, 1, 2));
    EXPECT_TRUE(damage->active);
    EXPECT_EQ(damage->damagePerSecond, 5);
    EXPECT_EQ(damage->damageKind, 6);
    ASSERT_EQ(damage->damageFactors.size(), 1u);
    EXPECT_EQ(damage->damageFactors[0].templateId, 3);
    EXPECT_EQ(damage->damageFactors[0].factor, 0.5f);
    EXPECT_FALSE(damage->heal);
    EXPECT_EQ(damage->teamMask, 7);
    EXPECT_EQ(damage->soundName, "debris");
}

// Works on the lookup alone: the entries are put into the record directly, with no stream. The
// rules the cases keep are that the first entry of a key wins, that a missing key gives 1, and
// that a stored 0 is not mistaken for a missing one.
TEST_F(ComponentRecordLayoutTest, RagdollDeathLookup) {
    struct Case {
        std::vector<CContainerDeath> deaths;
        int32_t key;
        int32_t value;
    };
    const Case cases[] = {
        {{{7, -3}}, 7, 1},        // a negative value counts as 1
        {{{7, 0}}, 7, 0},         // 0 stays 0
        {{}, 7, 1},               // an absent key gives 1
        {{{2, 9}, {7, 4}}, 8, 1}, //
        {{{7, 4}, {7, 9}}, 7, 4}, // the first entry of the key
    };
    // New settings for each case, so entries of one case cannot answer for the next. The key in
    // the message tells the failing cases apart only in part, as several share key 7.
    for (const Case& test : cases) {
        CComponentRagdollsSettings settings;
        settings.deaths = test.deaths;
        EXPECT_EQ(settings.GetDeathValue(test.key), test.value) << "key " << test.key;
    }
}

// A level is the number of thresholds the total has reached, so levels count from 1 and 0 means
// that not even the first was met. With 0, 100 and 250, a total of 249 has reached two and gives
// level 2, and 250 gives 3. A threshold counts as reached when the total equals it.
TEST_F(ComponentRecordLayoutTest, MultiplayerLevelOfAnXPTotal) {
    CComponentMPLevelXPTable table;
    table.levels = {{0}, {100}, {250}};
    const std::pair<int32_t, int32_t> levels[] = {{-1, 0}, {0, 1}, {99, 1}, {100, 2}, {249, 2}, {250, 3}, {99999, 3}};
    for (const auto& [xp, level] : levels) {
        EXPECT_EQ(table.GetLevel(xp), level) << xp << " XP";
    }
    // The level works as an index to the next threshold: level 1 gives levels[1], which is 100. At
    // level 0 the result is the first threshold, which happens to be 0 in this table, so a result
    // of 0 does not by itself mean the highest level.
    EXPECT_EQ(table.GetNextLevelXP(0), 0);
    EXPECT_EQ(table.GetNextLevelXP(1), 100);
    EXPECT_EQ(table.GetNextLevelXP(2), 250);
    EXPECT_EQ(table.GetNextLevelXP(3), 0); // the highest level

    // With no thresholds there is none to reach, so the level stays 0 for totals of any sign.
    const CComponentMPLevelXPTable empty;
    for (const int32_t xp : {-5, 0, 1000}) {
        EXPECT_EQ(empty.GetLevel(xp), 0);
    }
}

// Both lists have entries of mixed sizes: a damage state takes 9 bytes, a float, an int and a flag
// byte. After two of them the capsule count stands at an unaligned offset.
TEST_F(ComponentRecordLayoutTest, BreakablesReadHealthStatesThenShapes) {
    Bytes bytes;
    bytes.Int(200);                                           // health
    bytes.Int(2).Float(75.0f).Int(1).Byte(0);                 // two damage states
    bytes.Float(25.0f).Int(3).Byte(1);                        //   the second switches collision off
    // The capsule's four numbers here are followed on the next line by two vectors, offset first
    // and then rotation, and by the node's name. The 90 is the first float of the second vector,
    // so it is expected in rotation.X.
    bytes.Int(1).Float(50.0f).Int(2).Float(1.5f).Float(0.3f); // one capsule: points, state, length, radius
    bytes.Float(1).Float(2).Float(3).Float(90).Float(0).Float(0).String("hips");
    const auto breakable = ReadExactly<CComponentBreakable>(bytes);
    ASSERT_NE(breakable, nullptr);
    EXPECT_EQ(breakable->health, 200);
    ASSERT_EQ(breakable->damageStates.size(), 2u);
    EXPECT_EQ(breakable->damageStates[1].state, 3);
    EXPECT_TRUE(breakable->damageStates[1].disableCollision);
    ASSERT_EQ(breakable->capsules.size(), 1u);
    const CContainerCapsule& capsule = breakable->capsules[0];
    EXPECT_EQ(capsule.length, 1.5f);
    EXPECT_EQ(capsule.offset, vantor::core::vector3df(1, 2, 3));
    EXPECT_EQ(capsule.rotation.X, 90.0f);
    EXPECT_EQ(capsule.nodeName, "hips");
}

// Each capsule counts as eight fields because its two vectors count as one each. It ends in a
// string, so capsules differ in length: the first takes 45 bytes with its empty bone name, and the
// second 61 with "head".
TEST_F(ComponentRecordLayoutTest, TargetablesReadSixteenFieldsWithCapsulesOfEight) {
    Bytes bytes;
    bytes.Byte(1).Byte(0).Byte(1).String("spark").Int(3).Byte(0).Byte(1); // flags, area-hit effect, limit
    bytes.Int(2);                                                         // two capsules
    // Height and radius, then two vectors. The 90 is the last float of the second vector and is
    // expected in rotation.Z.
    bytes.Float(1.2f).Float(0.3f).Float(0).Float(0).Float(1).Float(0).Float(0).Float(90);
    bytes.Float(7).Float(1).Byte(0).String(""); // spare, factor, flag, no bone
    bytes.Float(0).Float(0.2f).Float(0).Float(0).Float(1.8f).Float(0).Float(0).Float(0);
    // A negative factor has to come through with its sign; the record neither clamps nor rejects
    // it.
    bytes.Float(0).Float(-2).Byte(1).String("head");
    bytes.String("smoke").Float(25).String("hurt").Byte(1).String("blood").String("fx");
    bytes.String("boom").String("root");
    const auto targetable = ReadExactly<CComponentTargetable>(bytes);
    ASSERT_NE(targetable, nullptr);
    EXPECT_TRUE(targetable->activeAtStart);
    EXPECT_FALSE(targetable->playerCanDamage);
    EXPECT_EQ(targetable->areaHitEffect, "spark");
    EXPECT_EQ(targetable->areaHitEffectLimit, 3);
    EXPECT_TRUE(targetable->aimAssistTarget);
    ASSERT_EQ(targetable->capsules.size(), 2u);
    EXPECT_EQ(targetable->capsules[0].height, 1.2f);
    EXPECT_EQ(targetable->capsules[0].rotation.Z, 90.0f);
    EXPECT_EQ(targetable->capsules[0].spare, 7.0f);
    EXPECT_EQ(targetable->capsules[1].damageFactor, -2.0f);
    EXPECT_TRUE(targetable->capsules[1].bodyFlag);
    EXPECT_EQ(targetable->capsules[1].boneName, "head");
    EXPECT_EQ(targetable->damageEffectHealthPercent, 25.0f);
    EXPECT_TRUE(targetable->damageSoundFlag);
    EXPECT_EQ(targetable->hitEffect, "blood");
    EXPECT_EQ(targetable->effectNode, "fx");
    EXPECT_EQ(targetable->deathEffectNode, "root");
}

// Four lists with different entries stand between plain fields: surfaces are single ints,
// explosion sounds single strings, and decals two ints and a float. The last two lists follow each
// other directly, so the decals also check that the sounds ended in the right place.
TEST_F(ComponentRecordLayoutTest, GrenadesReadTheirTwentyFieldsInOrder) {
    Bytes bytes;
    bytes.Int(3000).Float(80).Float(5).Float(6).Float(12).Float(2); // fuse, damages, radius, speed, drag
    bytes.Byte(1).Float(4).Float(0.5f).Int(7);                      // sticky, tripwire, hit radius, flag
    bytes.String("boom").Int(-1);                                   // effect, template
    bytes.Int(2).Int(18).Int(19);                                   // surfaces
    // Both are stored as ints, including the one whose member name speaks of a float. Read as a
    // float, the bits of 9 would be a tiny fraction and not compare equal to 9.
    bytes.Int(6).Int(9);                                            // short and float values
    bytes.String("hit").String("bounce").String("fly");             // three sounds
    bytes.Int(1).String("bang");                                    // explosion sounds
    // The first 1 is the count, so the entry itself is 3, 2 and 0.5, and the decal kind is its
    // second int.
    bytes.Int(1).Int(3).Int(2).Float(0.5f);                         // decals
    const auto grenade = ReadExactly<CComponentGrenade>(bytes);
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(grenade->FuseMs, 3000);
    EXPECT_EQ(grenade->Drag, 2.0f);
    EXPECT_TRUE(grenade->Sticky);
    EXPECT_EQ(grenade->TripwireLength, 4.0f);
    EXPECT_EQ(grenade->ExplosionFlag, 7);
    EXPECT_EQ(grenade->ExplosionEffect, "boom");
    EXPECT_EQ(grenade->ExplosionTemplateId, -1);
    ASSERT_EQ(grenade->ExplodeOnSurfaces.size(), 2u);
    EXPECT_EQ(grenade->ExplodeOnSurfaces[1].SurfaceType, 19);
    EXPECT_EQ(grenade->ExplosionFloatValue, 9);
    EXPECT_EQ(grenade->FlightSound, "fly");
    ASSERT_EQ(grenade->ExplosionSounds.size(), 1u);
    EXPECT_EQ(grenade->ExplosionSounds[0].SoundName, "bang");
    ASSERT_EQ(grenade->HitDecals.size(), 1u);
    EXPECT_EQ(grenade->HitDecals[0].DecalKind, 2);
}

// A wave holds a list of its own, with the wave's group and threshold after it. They can only be
// read once that list is complete.
TEST_F(ComponentRecordLayoutTest, SpawnManagersReadPointsWavesAndTheirFlags) {
    Bytes bytes;
    bytes.Int(2).Int(601).Int(602);          // spawn points
    bytes.Int(1);                            // one wave:
    // The 2 counts entries of three ints each, with the template first and the waypoint third:
    // 900, 600 and 603. The next line is the second entry, in which -1 must survive as a value and
    // not end the list.
    bytes.Int(2).Int(900).Int(600).Int(603); //   its entries
    bytes.Int(-1).Int(0).Int(-1);            //
    bytes.Int(4).Int(2);                     //   group, threshold
    // The mask between the two flags is a full int, so these three fields take 1 + 4 + 1 = 6
    // bytes.
    bytes.Byte(1).Int(8).Byte(0);            // loop, kind mask, drop pick-ups
    const auto spawner = ReadExactly<CComponentSpawnManager>(bytes);
    ASSERT_NE(spawner, nullptr);
    ASSERT_EQ(spawner->SpawnPointIds.size(), 2u);
    EXPECT_EQ(spawner->SpawnPointIds[1].SpawnPointId, 602);
    ASSERT_EQ(spawner->Waves.size(), 1u);
    ASSERT_EQ(spawner->Waves[0].Enemies.size(), 2u);
    EXPECT_EQ(spawner->Waves[0].Enemies[0].WaypointId, 603);
    EXPECT_EQ(spawner->Waves[0].Enemies[1].TemplateId, -1);
    EXPECT_EQ(spawner->Waves[0].StartThreshold, 2);
    EXPECT_TRUE(spawner->Loop);
    EXPECT_EQ(spawner->EnemyKindMask, 8);
    EXPECT_FALSE(spawner->DropPickups);
}

// The entries have opposite flags: 1 0 1 0 1 and 0 1 0 1 0. The first is checked for its first,
// third and fifth flag and the second for the other two, so each of the five is seen set once.
TEST_F(ComponentRecordLayoutTest, EffectsReadNamesThenFiveFlagsAnEntry) {
    Bytes bytes;
    bytes.Int(2);
    bytes.String("spark").String("muzzle").Byte(1).Byte(0).Byte(1).Byte(0).Byte(1);
    // An empty node name still has its 4-byte count, and the flags follow right after it.
    bytes.String("smoke").String("").Byte(0).Byte(1).Byte(0).Byte(1).Byte(0);
    const auto effects = ReadExactly<CComponentEffects>(bytes);
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->effects.size(), 2u);
    EXPECT_EQ(effects->effects[0].node, "muzzle");
    EXPECT_TRUE(effects->effects[0].autoStart);
    EXPECT_TRUE(effects->effects[0].fadeOut);
    EXPECT_TRUE(effects->effects[0].resume);
    EXPECT_TRUE(effects->effects[1].lowEndSkip);
    EXPECT_TRUE(effects->effects[1].saved);
    EXPECT_TRUE(effects->effects[1].node.empty());
}

// Similar fields stand side by side here, such as the burst and pause ranges, so each has its own
// number: 800 to 1500 and 300 to 900. Swapped ends or ranges would otherwise pass unnoticed.
TEST_F(ComponentRecordLayoutTest, MachineGunsReadTheirTwentyFieldsInOrder) {
    Bytes bytes;
    bytes.Int(500).String("pivot").String("muzzle");        // shot template, pivot, muzzle
    bytes.Float(60).Float(-10).Float(30).String("extra");   // yaw limit, pitch range, extra node
    bytes.Int(100).Int(800).Int(1500).Int(300).Int(900);    // shot interval, burst and pause ranges
    bytes.Float(0.25f).String("loop").String("stop");       // turn rate, fire loop and stop sounds
    // The fields of the second attack follow its flag. They are in the stream as plain fields of
    // the record, a single byte ahead of a full int.
    bytes.Byte(1).Int(501).String("name").Int(4000).String("whoosh"); // the second attack
    const auto gun = ReadExactly<CComponentMachineGunAI>(bytes);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->ShotTemplate, 500);
    EXPECT_EQ(gun->PivotNode, "pivot");
    EXPECT_EQ(gun->MuzzleNode, "muzzle");
    EXPECT_EQ(gun->YawLimit, 60.0f);
    EXPECT_EQ(gun->PitchMin, -10.0f);
    EXPECT_EQ(gun->PitchMax, 30.0f);
    EXPECT_EQ(gun->ExtraNode, "extra");
    EXPECT_EQ(gun->ShotInterval, 100);
    EXPECT_EQ(gun->BurstMax, 1500);
    EXPECT_EQ(gun->PauseMax, 900);
    EXPECT_EQ(gun->TurnRate, 0.25f);
    EXPECT_EQ(gun->StopFireSound, "stop");
    EXPECT_TRUE(gun->HasSecondAttack);
    EXPECT_EQ(gun->SecondShotTemplate, 501);
    EXPECT_EQ(gun->ExtraName, "name");
    EXPECT_EQ(gun->SecondAttackInterval, 4000);
    EXPECT_EQ(gun->SecondAttackSound, "whoosh");
}

// Eight floats in a row lie between two strings, all with different values, so a swap of two
// neighbours such as turn speed and turn acceleration fails by name.
TEST_F(ComponentRecordLayoutTest, DropShipsReadTheirElevenFieldsInOrder) {
    Bytes bytes;
    bytes.Int(812).String("muzzle");                        // projectile template, muzzle node
    bytes.Float(60).Float(90).Float(12.5f);                 // turn speed, turn acceleration, attack cone
    bytes.Float(15).Float(30).Float(0.75f);                 // bank angle, bank speed, fire interval
    bytes.Float(2).Float(6).String("boom");                 // spread range, fire sound
    const auto ship = ReadExactly<CComponentDropShipAI>(bytes);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->projectileTemplateId, 812);
    EXPECT_EQ(ship->muzzleNodeName, "muzzle");
    EXPECT_EQ(ship->maxTurnSpeed, 60.0f);
    EXPECT_EQ(ship->turnAcceleration, 90.0f);
    EXPECT_EQ(ship->attackConeAngle, 12.5f);
    EXPECT_EQ(ship->maxBankAngle, 15.0f);
    EXPECT_EQ(ship->bankSpeed, 30.0f);
    EXPECT_EQ(ship->fireInterval, 0.75f);
    EXPECT_EQ(ship->spreadMin, 2.0f);
    EXPECT_EQ(ship->spreadMax, 6.0f);
    EXPECT_EQ(ship->fireSoundName, "boom");
}

// The eleven values are a fixed run without a count. Reading one too few would put 20 into
// moveSpeed; reading one too many would take 0.02 into the run.
TEST_F(ComponentRecordLayoutTest, PlayerMechsReadElevenWalkerValuesBeforeTheirSpeed) {
    Bytes bytes;
    bytes.Int(7100).Float(1).Float(2).Float(3).Float(0.25f); // cockpit, spread, share of a hit kept
    // Index plus 10, so the run goes from 10 to 20 and cannot be confused with the 1, 2 and 3
    // before it.
    for (int i = 0; i < 11; ++i) {
        bytes.Float(static_cast<float>(10 + i));
    }
    bytes.Float(0.02f);
    const auto mech = ReadExactly<CComponentPlayerMechComponent>(bytes);
    ASSERT_NE(mech, nullptr);
    EXPECT_EQ(mech->cockpitTemplateId, 7100);
    EXPECT_EQ(mech->spreadFallStep, 3.0f);
    EXPECT_EQ(mech->damageTakenFactor, 0.25f);
    EXPECT_EQ(mech->controllerParams[0], 10.0f);
    EXPECT_EQ(mech->controllerParams[10], 20.0f);
    EXPECT_EQ(mech->moveSpeed, 0.02f);
}

// The aggro list comes last, so all that follows its count belongs to its one entry, down to the
// cover and aim values. Each run of numbers has its own range, from 1, 100, 200 and 300, so a
// wrong value below also tells which run it came from.
TEST_F(ComponentRecordLayoutTest, RedFuriesReadTheirGunsRatesAndAggroEntriesInOrder) {
    Bytes bytes;
    bytes.Int(640).String("hand_l").String("hand_r");       // weapon template, the two weapon nodes
    // Here the value is the place in the run, counted from 1: closenessDistance is the eighth
    // float and aloneLoss the last.
    for (int i = 0; i < 19; ++i) {                          // air speed ... alone loss
        bytes.Float(static_cast<float>(i + 1));
    }
    bytes.Int(1).String("calm").Float(30);                  // one entry: name, threshold
    // The four range and step values are 100 to 103, and the four fractions after them 104 to 107.
    for (int i = 0; i < 8; ++i) {                           // ground range, step, fractions outside, inside
        bytes.Float(static_cast<float>(100 + i));
    }
    bytes.Int(35);                                          // side switch chance
    // One pair more than on the ground: the reposition step at 204 and 205 comes before the
    // fractions, which end at 209.
    for (int i = 0; i < 10; ++i) {                          // air range, step, reposition step, fractions
        bytes.Float(static_cast<float>(200 + i));
    }
    // Ints again after a run of floats. Read as floats they would be tiny fractions, so the
    // expected 300 to 309 check the type as well as the order.
    for (int i = 0; i < 10; ++i) {                          // air side switch chance ... pause time
        bytes.Int(300 + i);
    }
    bytes.Float(12.5f).Int(40).Int(4000).Int(700);          // cover radius, chance, time, aim time
    const auto fury = ReadExactly<CComponentRedFuryAi>(bytes);
    ASSERT_NE(fury, nullptr);
    EXPECT_EQ(fury->weaponTemplate, 640);
    EXPECT_EQ(fury->firstWeaponNode, "hand_l");
    EXPECT_EQ(fury->secondWeaponNode, "hand_r");
    EXPECT_EQ(fury->airSpeed, 1.0f);
    EXPECT_EQ(fury->repositionAirSpeed, 2.0f);
    EXPECT_EQ(fury->lowestFlightHeight, 3.0f);
    EXPECT_EQ(fury->highestFlightHeight, 4.0f);
    EXPECT_EQ(fury->damageAggroFactor, 5.0f);
    EXPECT_EQ(fury->closenessDistance, 8.0f);
    EXPECT_EQ(fury->targetHurtAggro, 11.0f);
    EXPECT_EQ(fury->unused, 12.0f);
    EXPECT_EQ(fury->coverAggroRate, 13.0f);
    EXPECT_EQ(fury->markedAllyLoss, 16.0f);
    EXPECT_EQ(fury->aloneLoss, 19.0f);
    ASSERT_EQ(fury->aggroEntries.size(), 1u);
    const CContainerName_& entry = fury->aggroEntries[0];
    EXPECT_EQ(entry.name, "calm");
    EXPECT_EQ(entry.threshold, 30.0f);
    EXPECT_EQ(entry.groundRangeMin, 100.0f);
    EXPECT_EQ(entry.groundStepMax, 103.0f);
    EXPECT_EQ(entry.groundFractionOutsideA, 104.0f);
    EXPECT_EQ(entry.groundFractionInsideB, 107.0f);
    EXPECT_EQ(entry.sideSwitchChance, 35);
    EXPECT_EQ(entry.airRangeMin, 200.0f);
    EXPECT_EQ(entry.airRepositionStepMin, 204.0f);
    EXPECT_EQ(entry.airFractionInsideB, 209.0f);
    EXPECT_EQ(entry.airSideSwitchChance, 300);
    EXPECT_EQ(entry.groundPhaseMin, 301);
    EXPECT_EQ(entry.airPhaseMax, 304);
    EXPECT_EQ(entry.attackTime, 305);
    EXPECT_EQ(entry.restTimeMax, 307);
    EXPECT_EQ(entry.burstTime, 308);
    EXPECT_EQ(entry.pauseTime, 309);
    EXPECT_EQ(entry.coverRadius, 12.5f);
    EXPECT_EQ(entry.coverChance, 40);
    EXPECT_EQ(entry.coverTime, 4000);
    EXPECT_EQ(entry.aimTime, 700);
}

} // namespace
