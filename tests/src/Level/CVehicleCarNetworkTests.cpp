// The jeep's state messages: the bytes each writer gives and each reader takes, the messages a reader refuses,
// and a client's copy that follows the host's jeep through a loopback transport.
#include "Physics/CVehicleCarComponent.h"

#include "Data/CDataStream.h"
#include "GameThread/GameTime.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Physics/VehicleNetEncoding.h"

#include "platform/app/RunLoopClock.h"
#include "tests/support/EngineLogCapture.h"
#include "tests/src/Level/VehicleCarFixture.h"
#include "tests/src/Multiplayer/LoopbackSession.h"
#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace vehicletest;
using vantor::core::vector3df;
using WireBytes = std::vector<uint8_t>;

namespace {

// One frame of the network tests in milliseconds, about 30 a second. The car's update, the physics
// step and the virtual clock of the session test all move by it and have to stay in step.
constexpr int kNetFrameMs = 33;

// The world box from -100 with an extent of 65535 on every axis: one step a unit.
void UnitStepBox(GameMpManager& session) {
    // A coordinate travels in 16 bits counted from the low corner, so with this box a value can be
    // read off the bytes: x = 1 is 1 + 100 = 101, sent as 0, 101. The byte lists below depend on
    // it.
    session.SetWorldBox(vantor::core::aabbox3df({-100.0f, -100.0f, -100.0f}, {65435.0f, 65435.0f, 65435.0f}));
}

using VehicleLogCapture = tests::EngineLogCapture;

// The vehicle states a log shows as sent or applied ("[mp] vehicle N sent|applied time T at X Y Z"), by time.
std::map<int, vector3df> VehicleStateLines(const std::string& log, const std::string& how) {
    std::map<int, vector3df> states;
    // Matches lines of vehicle 0 only, with the word in how choosing between sent and applied
    // lines. The time may be negative; the three coordinates are taken as text up to the next
    // space.
    const std::regex line(R"(\[mp\] vehicle 0 )" + how + R"( time (-?\d+) at (\S+) (\S+) (\S+) @)");
    // The iterator refers to both the log and the expression, so the two have to live as long as
    // the loop; the expression is a named local for that reason. Should two lines have the same
    // time, the later one replaces the earlier.
    for (auto at = std::sregex_iterator(log.begin(), log.end(), line); at != std::sregex_iterator(); ++at) {
        states[std::stoi((*at)[1].str())] =
            vector3df(std::stof((*at)[2].str()), std::stof((*at)[3].str()), std::stof((*at)[4].str()));
    }
    return states;
}

size_t Count(const std::string& text, const std::string& word) {
    size_t count = 0;
    // The search goes on one character after the last hit, not after the whole word, so
    // overlapping hits count too: "aa" is found twice in "aaa".
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}

class CVehicleCarNetworkTest : public CVehicleBaseTest {
protected:
    void SetUp() override {
        CVehicleBaseTest::SetUp();
        // The box has to be set before a test writes or reads a position, since both directions
        // use it. The zone gets number 7, the id in the last four bytes of the full state messages
        // below.
        UnitStepBox(session);
        zone.SetId(7);
        level.GetZoneManager()->AddZone(&zone);
    }
    // The jeep at (1, 2, 3), unturned, as vehicle 0 of the session's list.
    CVehicleCarComponent* ListedCar() {
        CVehicleCarComponent* car = MakeCar();
        car->GetOwner()->SetPosition({1.0f, 2.0f, 3.0f});
        car->GetOwner()->SetRotation(0.0f, 0.0f, 0.0f);
        session.AddVehicle(car->GetOwner());
        return car;
    }
    // Runs one of the writers and gives the whole message as it would travel, with the type byte
    // in front. The writer comes as a pointer to member, so the same helper serves the state, the
    // full state and the gun.
    WireBytes Written(bool (CVehicleComponent::*writer)(const GameMpManager&, CDataStream&) const,
                      const CVehicleComponent& car, uint8_t type) {
        CDataStream out(32);
        out.WriteUByte(type);
        if (!(car.*writer)(session, out)) {
            // A writer that has nothing to send returns false. The type byte already in the stream
            // is then dropped, and the test sees an empty message.
            return {};
        }
        return WireBytes(out.GetData(), out.GetData() + out.GetSize());
    }
    float MaxSteering(const CVehicleCarComponent& car) const { return car.GetDriveValues().steeringLimit; }

    GameMpManager session;
    CZone& zone = *new CZone;
};

TEST_F(CVehicleCarNetworkTest, AnglesAndSteeringTravelInTheirSteps) {
    struct AngleCase {
        float degrees;
        uint16_t value;
    };
    // An angle is folded into 0 up to but not including 360 and counted in hundredths: 370.5
    // becomes 10.5 and so 1050, and -450 becomes 270 and so 27000. 360 gives 0, not 36000, and a
    // value that is not a number gives 0 as well.
    for (const AngleCase& c : {AngleCase{0.0f, 0},
                               {123.25f, 12325},
                               {360.0f, 0},
                               {370.5f, 1050},
                               {720.0f, 0},
                               {-90.0f, 27000},
                               {-450.0f, 27000},
                               {NAN, 0}}) {
        EXPECT_EQ(vehicle_net::AngleToHundredths(c.degrees), c.value) << c.degrees;
    }
    const float limit = 0.5f;
    EXPECT_EQ(vehicle_net::ByteToSteering(0, limit), -limit);
    EXPECT_EQ(vehicle_net::ByteToSteering(255, limit), limit);
    // The 255 steps span -0.5 to 0.5, so byte 127 is -0.5 + 127 / 255, about -0.002. Zero falls
    // between 127 and 128, which is why straight wheels arrive with a tiny negative angle and are
    // not compared with 0.
    const float middle = vehicle_net::ByteToSteering(127, limit);
    EXPECT_LT(middle, 0.0f);
    EXPECT_GT(middle, -limit / 100.0f);
    EXPECT_EQ(vehicle_net::SteeringToByte(limit, limit), 255);
    EXPECT_EQ(vehicle_net::SteeringToByte(-limit, limit), 0);
    // What was read from a byte has to be written as the same byte, or a steering value relayed by
    // the host would drift.
    EXPECT_EQ(vehicle_net::SteeringToByte(middle, limit), 127);
    EXPECT_EQ(vehicle_net::SteeringToByte(9.0f, limit), 255) << "clamped";
}

TEST_F(CVehicleCarNetworkTest, WritersGiveTheBytesAndReadersTakeThem) {
    CVehicleCarComponent* car = ListedCar();
    ASSERT_EQ(MaxSteering(*car), car->GetDriveValues().steeringLimit);
    const CComponentVehicleCar data = JeepData();
    // Full steering is chosen because it shows up as 255, in a message that would otherwise hold
    // zeros from the angles on.
    car->SetSteering(data.maxSteering);
    // After the type come the vehicle's index, three 16-bit coordinates with the high byte first,
    // three 16-bit angles, one steering byte and four bytes of wheel spin, 19 bytes in all.
    EXPECT_EQ(Written(&CVehicleComponent::WriteStateMessage, *car, 89),
              (WireBytes{89, 0, 0, 101, 0, 102, 0, 103, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0}));
    EXPECT_TRUE(Written(&CVehicleComponent::WriteRecordedStateMessage, *car, 89).empty()) << "no history yet";

    CGameObject& rider = MakeObject(60);
    session.GetPlayer(3).gameObject = &rider;
    car->SetDriver(&rider);
    car->GetOwner()->SetZone(&zone);
    // The full state has one byte for each angle, then the steering, the driver's and the gunner's
    // player numbers and the zone id in four bytes. Player 3 drives, 255 stands for an empty seat,
    // and the zone is 0, 0, 0, 7.
    EXPECT_EQ(Written(&CVehicleComponent::WriteFullStateMessage, *car, 90),
              (WireBytes{90, 0, 0, 101, 0, 102, 0, 103, 0, 0, 0, 255, 3, 255, 0, 0, 0, 7}));
    EXPECT_EQ(Written(&CVehicleComponent::WriteGunMessageFromModel, *car, 147),
              (WireBytes{147, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Read: at (10, 20, 30), turned 270 about z, steering 0 (-m), wheel spin 2.5, at time 500.
    const WireBytes state{89, 0, 0, 110, 0, 120, 0, 130, 0, 0, 0, 0, 0x69, 0x78, 0, 0x40, 0x20, 0, 0};
    // The reader starts behind the type byte, so it gets 18 of the 19 bytes, beginning with the
    // index. The time is not part of this message and is passed in beside it.
    CDataStream in(reinterpret_cast<char*>(const_cast<uint8_t*>(state.data() + 1)), 18, false);
    ASSERT_TRUE(car->ReadStateMessage(session, 500, in));
    const SVehicleNetState& net = car->GetNetState();
    EXPECT_EQ(net.rotation, vector3df(0.0f, 0.0f, 270.0f));
    EXPECT_EQ(car->GetSteering(), -data.maxSteering);
    EXPECT_EQ(net.wheelSpin, 2.5f);
    ASSERT_EQ(net.history.GetCount(), 1);
    EXPECT_EQ(net.history.GetRecord(0).time, 500);
    EXPECT_EQ(vector3df(net.history.GetRecord(0).x, net.history.GetRecord(0).y, net.history.GetRecord(0).z),
              vector3df(10.0f, 20.0f, 30.0f));
    // Relayed: the newest sample, the owner's own angles, the steering and the spin as received.
    EXPECT_EQ(Written(&CVehicleComponent::WriteRecordedStateMessage, *car, 89),
              (WireBytes{89, 0, 0, 110, 0, 120, 0, 130, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x20, 0, 0}));

    // The gun: rotation (10, 0, 350), gun angles (0, 20.5, 90); relayed unchanged.
    const WireBytes gun{147, 0, 0x03, 0xE8, 0, 0, 0x88, 0xB8, 0, 0, 0x08, 0x02, 0x23, 0x28};
    CDataStream gunIn(reinterpret_cast<char*>(const_cast<uint8_t*>(gun.data() + 1)), 13, false);
    ASSERT_TRUE(car->ReadGunMessage(session, 500, gunIn));
    EXPECT_EQ(net.gunRotationAngles, vector3df(10.0f, 0.0f, 350.0f));
    EXPECT_EQ(net.gunAngles, vector3df(0.0f, 20.5f, 90.0f));
    // The received 350 degrees and the -10 given here are the same turn. A quaternion and its
    // negative also describe one rotation, so the absolute value of the dot product is compared
    // with 1.
    EXPECT_NEAR(std::fabs(net.gunRotation.dotProduct(QuaternionFromEulerDegrees({10.0f, 0.0f, -10.0f}))), 1.0f, 1e-5f);
    EXPECT_EQ(Written(&CVehicleComponent::WriteGunMessage, *car, 147), gun);

    // The full state: at (5, 6, 7), z turned by 64 steps (90 degrees), steering 255, the driver player 3, no
    // gunner, zone 7.
    car->SetDriver(nullptr);
    car->GetOwner()->SetZone(nullptr);
    // A one-byte angle has steps of 360 / 256 degrees, so 64 of them are 90. Unlike the state
    // message, which fills the history, this one moves the owner and its chassis at once.
    const WireBytes full{90, 0, 0, 105, 0, 106, 0, 107, 0, 0, 64, 255, 3, 255, 0, 0, 0, 7};
    CDataStream fullIn(reinterpret_cast<char*>(const_cast<uint8_t*>(full.data() + 1)), 17, false);
    ASSERT_TRUE(car->ReadFullStateMessage(session, fullIn));
    EXPECT_EQ(car->GetOwner()->GetPosition(), vector3df(5.0f, 6.0f, 7.0f));
    EXPECT_NEAR(car->GetOwner()->GetRotation().Z, 90.0f, 1e-3f);
    EXPECT_EQ(car->GetSteering(), data.maxSteering);
    EXPECT_EQ(car->GetDriver(), &rider);
    EXPECT_EQ(car->GetGunner(), nullptr);
    EXPECT_EQ(car->GetOwner()->GetZone(), &zone);
    EXPECT_NEAR(car->GetChassis()->GetPosition().X, 5.0f, 1e-4f) << "the chassis goes along";
}

// A vehicle another device's player drives is shown from its messages, and its driver goes along with it.
TEST_F(CVehicleCarNetworkTest, TheRemoteDriverGoesWhereTheVehicleIsShown) {
    CVehicleCarComponent* car = ListedCar();
    CGameObject& driver = MakeObject(60);
    car->SetDriver(&driver);
    // At (10, 20, 30), turned 270 about z, at times 500 and 600.
    const WireBytes state{89, 0, 0, 110, 0, 120, 0, 130, 0, 0, 0, 0, 0x69, 0x78, 127, 0, 0, 0, 0};
    // Both samples hold the same place and heading, so a position worked out between them comes to
    // (10, 20, 30) whatever moment is shown.
    for (const int32_t time : {500, 600}) {
        CDataStream in(reinterpret_cast<char*>(const_cast<uint8_t*>(state.data() + 1)), 18, false);
        ASSERT_TRUE(car->ReadStateMessage(session, time, in));
    }
    car->PreUpdate();
    car->Update(kNetFrameMs);
    EXPECT_EQ(car->GetOwner()->GetPosition(), vector3df(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(driver.GetPosition(), vector3df(10.0f, 20.0f, 30.0f));
    // The remainder folds the difference into -180 to 180, so a driver turned by -90 counts as
    // turned by 270.
    EXPECT_NEAR(std::remainder(driver.GetRotation().Z - 270.0f, 360.0f), 0.0f, 1e-3f);
}

// In a vehicle another device drives, a gun manned elsewhere turns as its messages say; the gun this device's
// player mans is aimed here (ahead, without a seat of the player's own) whatever a message says.
TEST_F(CVehicleCarNetworkTest, InAVehicleDrivenElsewhereTheGunMannedHereIsAimedHere) {
    const WireBytes state{89, 0, 0, 110, 0, 120, 0, 130, 0, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0};
    const WireBytes gun{147, 0, 0x03, 0xE8, 0, 0, 0x88, 0xB8, 0, 0, 0x08, 0x02, 0x23, 0x28};
    for (const bool mannedHere : {false, true}) {
        SCOPED_TRACE(mannedHere ? "manned here" : "manned elsewhere");
        CVehicleCarComponent* car = ListedCar();
        car->SetDriver(&MakeObject(60));
        CGameObject& gunner = MakeObject(61);
        car->SetGunner(&gunner);
        if (mannedHere) {
            // Makes the gunner the player of this device, which is the one difference between the
            // two rounds. The level is freed of that player after the loop.
            MakePlayer(gunner);
        }
        for (const int32_t time : {500, 600}) {
            CDataStream stateIn(reinterpret_cast<char*>(const_cast<uint8_t*>(state.data() + 1)), 18, false);
            ASSERT_TRUE(car->ReadStateMessage(session, time, stateIn));
        }
        CDataStream in(reinterpret_cast<char*>(const_cast<uint8_t*>(gun.data() + 1)), 13, false);
        ASSERT_TRUE(car->ReadGunMessage(session, 500, in));
        car->PreUpdate();
        car->Update(kNetFrameMs);
        const vector3df angles = car->GetGunAngles();
        if (mannedHere) {
            // The message asks for 90 degrees about z while the state messages leave the car
            // unturned. Staying within 5 degrees of the car's heading therefore shows that the
            // message was not followed.
            EXPECT_NEAR(std::remainder(angles.Z - car->GetHeading(), 360.0f), 0.0f, 5.0f) << "aimed ahead";
        } else {
            EXPECT_EQ(angles, vector3df(0.0f, 20.5f, 90.0f));
        }
    }
    level.SetPlayer(nullptr);
}

TEST_F(CVehicleCarNetworkTest, TheHistoryKeepsTheNewest63InTimeOrder) {
    CVehicleCarComponent* car = ListedCar();
    auto read = [&](int32_t time, uint8_t x) {
        // Only the low byte of x varies, so a sample can be recognised by its place: byte 200 is
        // read back as 200 - 100 = 100.
        const WireBytes state{89, 0, 0, x, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0};
        CDataStream in(reinterpret_cast<char*>(const_cast<uint8_t*>(state.data() + 1)), 18, false);
        ASSERT_TRUE(car->ReadStateMessage(session, time, in));
    };
    // The times run from 1000 to 1630 in steps of 10. That is one sample more than the history
    // holds, so 1000 goes and 1010 becomes the first.
    for (int i = 0; i < 64; ++i) {
        read(1000 + 10 * i, static_cast<uint8_t>(i));
    }
    const PlayerPositionHistory& history = car->GetNetState().history;
    ASSERT_EQ(history.GetCount(), 63);
    EXPECT_EQ(history.GetRecord(0).time, 1010) << "the oldest dropped";
    EXPECT_EQ(history.GetRecord(62).time, 1630);
    // This sample belongs between 1010 and 1020. The history is full, so the oldest, 1010, makes
    // room and the late one ends up in front; appended at the end instead, it would break the
    // order checked below.
    read(1015, 200);
    ASSERT_EQ(history.GetCount(), 63);
    EXPECT_EQ(history.GetRecord(0).time, 1015) << "an older sample goes into time order";
    EXPECT_EQ(history.GetRecord(0).x, 100.0f);
    for (int i = 1; i < history.GetCount(); ++i) {
        EXPECT_LT(history.GetRecord(i - 1).time, history.GetRecord(i).time) << i;
    }
}

TEST_F(CVehicleCarNetworkTest, MalformedMessagesChangeNothingAndSayWhy) {
    CVehicleCarComponent* car = ListedCar();
    // Two plain objects without a vehicle bring the list to three entries. Index 1 thus lies
    // inside the list but names no vehicle, while index 200 lies outside it.
    session.AddVehicle(&MakeObject(70));
    session.AddVehicle(&MakeObject(71));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    uint8_t nanBytes[4];
    const uint32_t bits = std::bit_cast<uint32_t>(nan);
    // Takes the bits from the top byte down, by shifts of 24, 16, 8 and 0, which is the byte order
    // the wheel spin has in the message.
    for (int i = 0; i < 4; ++i) {
        nanBytes[i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
    }
    struct Case {
        const char* what;
        WireBytes message;
    };
    // The full-length messages also carry usable values, so a reader that applied fields as it
    // went would give itself away. The one for zone 999 (0x03E7) holds the place (5, 6, 7) ahead
    // of the zone, yet the car must still be at its old position afterwards.
    const Case cases[] = {
        {"index 200 of 3 vehicles", {89, 200, 0, 110, 0, 120, 0, 130, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an index without a vehicle", {147, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"zone 999", {90, 0, 0, 105, 0, 106, 0, 107, 0, 0, 64, 255, 255, 255, 0, 0, 0x03, 0xE7}},
        {"a player byte naming nobody", {90, 0, 0, 105, 0, 106, 0, 107, 0, 0, 64, 255, 9, 255, 0, 0, 0, 7}},
        {"a wheel spin that is not a number",
         {89, 0, 0, 110, 0, 120, 0, 130, 0, 0, 0, 0, 0, 0, 0, nanBytes[0], nanBytes[1], nanBytes[2], nanBytes[3]}},
        {"a message 90 of 5 bytes", {90, 0, 0, 105, 0}},
        {"a message 89 cut short", {89, 0, 0, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vector3df position = car->GetOwner()->GetPosition();
        const size_t players = session.GetPlayers().size();
        VehicleLogCapture capture;
        bool handled = true;
        switch (c.message[0]) {
        case 89:
            handled = session.HandleVehicleStateMessage(c.message.data(), c.message.size(), 0);
            break;
        case 90:
            handled = session.HandleVehicleFullStateMessage(c.message.data(), c.message.size());
            break;
        default:
            handled = session.HandleVehicleGunMessage(c.message.data(), c.message.size(), 0);
            break;
        }
        const std::string& log = capture.lines;
        EXPECT_FALSE(handled);
        // One message gives one log line with the reason, neither silence nor a second complaint
        // from another layer.
        EXPECT_EQ(Count(log, "refused"), 1u) << log;
        EXPECT_EQ(car->GetOwner()->GetPosition(), position);
        EXPECT_EQ(car->GetOwner()->GetZone(), nullptr);
        EXPECT_EQ(car->GetDriver(), nullptr);
        EXPECT_EQ(car->GetNetState().history.GetCount(), 0);
        EXPECT_FALSE(car->GetNetState().gunReceived);
        // Looking up player 9 must not add an entry for that number to the session's players.
        EXPECT_EQ(session.GetPlayers().size(), players);
    }
}

TEST_F(CVehicleCarNetworkTest, ATeamKeepsTheHighBitAndMakesEveryOtherTeamAnEnemy) {
    CComponentVehicleCar data = JeepData();
    data.sessionValue = 42;
    CVehicleCarComponent* car = MakeCar(data);
    EXPECT_EQ(car->GetNetworkInt(), 42);
    car->GetOwner()->SetTeam(0x81);
    car->SetTeam(2);
    // The high bit of 0x81 stays and the low bits take the new team: 0x80 | 2 is 0x82. The mask is
    // the complement of bit 2, ~(1 << 2), so the car's own team is the one left out.
    EXPECT_EQ(car->GetOwner()->GetTeam(), 0x82);
    EXPECT_EQ(car->GetOwner()->GetTargetKindMask(), ~0x4u);
}

// On the host a client's state or gun message counts only from the device of the player in that seat.
TEST_F(CVehicleCarNetworkTest, TheHostTakesAClientsMessagesOnlyForItsOwnSeat) {
    CVehicleCarComponent* car = MakeCar();
    auto toClient = std::make_shared<tests::LoopbackWire>();
    auto toHost = std::make_shared<tests::LoopbackWire>();
    // The first wire is the one this side writes to and the second the one it reads from; the
    // clients further down get the two the other way round.
    tests::LoopbackSession host(true, toClient, toHost);
    UnitStepBox(host);
    host.AddVehicle(car->GetOwner());
    CGameObject& clientPlayer = MakeObject(60);
    host.GetPlayer(1).gameObject = &clientPlayer;
    const WireBytes state{89, 0, 0, 110, 0, 120, 0, 130, 0, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0};
    const WireBytes gun{147, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    VehicleLogCapture capture;
    EXPECT_FALSE(host.HandleVehicleStateMessage(state.data(), state.size(), 1)) << "nobody drives";
    EXPECT_FALSE(host.HandleVehicleGunMessage(gun.data(), gun.size(), 1)) << "nobody mans the gun";
    EXPECT_EQ(Count(capture.lines, "refused"), 2u) << capture.lines;
    EXPECT_EQ(car->GetNetState().history.GetCount(), 0);
    // With the client's player in the driver's seat, the sender's number decides: device 1 may
    // send the state but not the gun message, as the gunner's seat is empty, and device 0 is
    // refused even for the state.
    car->SetDriver(&clientPlayer);
    EXPECT_FALSE(host.HandleVehicleGunMessage(gun.data(), gun.size(), 1)) << "the driver is not the gunner";
    EXPECT_FALSE(host.HandleVehicleStateMessage(state.data(), state.size(), 0)) << "the host's own device";
    EXPECT_TRUE(host.HandleVehicleStateMessage(state.data(), state.size(), 1));
    // A count of 1 shows that the accepted message alone reached the history, and none of the
    // refused ones.
    EXPECT_EQ(car->GetNetState().history.GetCount(), 1);
}

// The host's state of a jeep reaches every other player after the time stamp (message 83); the driver whose
// state the host relays gets neither, so no packet holds a stamp alone.
TEST_F(CVehicleCarNetworkTest, TheTimeStampGoesOnlyIntoPacketsThatCarryAState) {
    const WireBytes received{89, 0, 0, 110, 0, 120, 0, 130, 0, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0};
    const struct {
        const char* name;
        int32_t driver;
        bool driverGetsState;
    } kCases[] = {
        {"a client drives: relayed to the third player", 1, false},
        {"the host drives: sent to both clients", 0, true},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(each.name);
        CVehicleCarComponent* car = MakeCar();
        auto toClient = std::make_shared<tests::LoopbackWire>();
        auto toHost = std::make_shared<tests::LoopbackWire>();
        tests::LoopbackSession host(true, toClient, toHost);
        UnitStepBox(host);
        host.AddPlayerDetails("third", 2, 2, nullptr);
        host.SetPlayerStatusActive(2);
        CGameObject* players[3] = {&MakeObject(60), &MakeObject(61), &MakeObject(62)};
        for (int32_t id = 0; id < 3; ++id) {
            host.GetPlayer(id).active = true;
            host.GetPlayer(id).gameObject = players[id];
        }
        host.AddVehicle(car->GetOwner());
        car->SetDriver(players[each.driver]);
        if (each.driver != 0) {
            // For a car driven by a client the host relays the newest sample it received, and
            // without one there is nothing to relay, so a state has to come in first.
            ASSERT_TRUE(host.HandleVehicleStateMessage(received.data(), received.size(), each.driver));
        }
        // Empties the packets so that what is read below was put there by SendVehicleStates alone.
        host.ResetPlayerPackets();
        host.SendVehicleStates();
        const WireBytes third = host.GetPlayerPacket(2);
        // The stamp is five bytes long, its type 83 and four for the time. The size has to be
        // checked first, since index 5, the type byte of the state behind it, is read right after.
        ASSERT_GT(third.size(), 5u);
        EXPECT_EQ(third[0], 83);
        EXPECT_EQ(third[5], 89) << "the state follows its stamp";
        const WireBytes driverPacket = host.GetPlayerPacket(1);
        if (each.driverGetsState) {
            EXPECT_EQ(driverPacket, third);
        } else {
            EXPECT_TRUE(driverPacket.empty()) << "a stamp of " << driverPacket.size() << " bytes with no state";
        }
    }
}

// Host and client, each with the same jeep, joined by a loopback transport. The client's copy is shown from the
// host's messages alone: its chassis collides with nothing, so that both stand in one physics world.
class CVehicleCarSessionTest : public CVehicleBaseTest {
protected:
    void SetUp() override {
        CVehicleBaseTest::SetUp();
        // From here the test moves the clock itself, so the times in the messages follow the
        // counted frames and not the speed of the machine.
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        GetTimeMs();
    }
    void TearDown() override {
        // The system clock is put back before the base is torn down, so that later tests do not
        // run on a clock that stands still.
        platform::app::RunLoopClock::useSystemTime();
        CVehicleBaseTest::TearDown();
    }
};

TEST_F(CVehicleCarSessionTest, TheClientsCopyFollowsTheHostsJeepAndGunThroughTheWire) {
    auto toClient = std::make_shared<tests::LoopbackWire>();
    auto toHost = std::make_shared<tests::LoopbackWire>();
    // Made before the sessions, so that neither registers itself with the session made last.
    CVehicleCarComponent* hostCar = MakeCar();
    CVehicleCarComponent* copy = MakeCar();
    VehicleLogCapture capture;
    tests::LoopbackSession host(true, toClient, toHost);
    tests::LoopbackSession client(false, toHost, toClient);
    const vantor::core::aabbox3df box({-500.0f, -500.0f, -50.0f}, {500.0f, 500.0f, 50.0f});
    host.SetWorldBox(box);
    client.SetWorldBox(box);
    host.GetPlayer(1).active = true;
    copy->SetCollisionFilter(0, 0, false);
    copy->SetState(CVehicleComponent::STATE_HOST_DRIVEN, 0);
    host.AddVehicle(hostCar->GetOwner());
    client.AddVehicle(copy->GetOwner());
    // The host's own player mans the gun; the car drives from outside.
    CGameObject& gunner = MakeObject(61);
    host.GetPlayer(0).gameObject = &gunner;
    hostCar->SetGunner(&gunner);
    hostCar->SetState(CVehicleComponent::STATE_EXTERNAL, 0);

    host.ResetOutgoingPacket();
    host.ResetPlayerPackets();
    client.ResetOutgoingPacket();
    const vector3df start = hostCar->GetOwner()->GetPosition();
    float worst = 0.0f;
    int frames = 0;
    bool gunTurned = false;
    const float firstGunZ = hostCar->GetGunAngles().Z;
    // The ride ends after 30 units or 900 frames, just under 30 seconds; the ASSERT behind the
    // loop makes sure that it was the distance.
    for (; frames < 900 && hostCar->GetOwner()->GetPosition().getDistanceFrom(start) < 30.0f; ++frames) {
        hostCar->PreUpdate();
        // In the external state the test is the driver, and its inputs are set between PreUpdate
        // and Update in every frame. The first 31 frames, about a second, go straight; then the
        // car turns, so that heading and gun get something to follow.
        hostCar->SetSteering(frames > 30 ? 0.3f : 0.0f);
        hostCar->SetEngineForce(kMaxForce);
        hostCar->SetBrake(0.0f);
        hostCar->Update(kNetFrameMs);
        // A single step moves both cars, since they share one physics world.
        physics.StepSimulation(kNetFrameMs);
        platform::app::RunLoopClock::advance(kNetFrameMs / 1000.0);
        // The states are first written into the players' packets, then sent, and then the packets
        // are emptied. Without the reset the next frame would send the old states along with the
        // new ones.
        host.SendVehicleStates();
        host.MP_ServerSendForwardedMessages();
        host.ResetPlayerPackets();
        host.MP_SendCommandsMessage();
        host.ResetOutgoingPacket();

        client.UpdateTransport();
        client.HandleincomingMessages();
        client.MP_SendCommandsMessage();
        client.ResetOutgoingPacket();
        host.UpdateTransport();
        host.HandleincomingMessages();
        // The copy is updated after the client has read its messages, so what it shows already
        // takes in the state sent in this same frame.
        copy->PreUpdate();
        copy->Update(kNetFrameMs);
        // The first frame is left out of the worst distance, because by then the copy can have
        // received one state at most and has no pair of samples to move between.
        if (frames > 0) {
            worst =
                std::max(worst, copy->GetOwner()->GetPosition().getDistanceFrom(hostCar->GetOwner()->GetPosition()));
        }
        // Angles are rounded to hundredths of a degree on the wire, so 0.02 leaves room for that.
        // The remainder makes 359.99 and 0 neighbours instead of almost a full turn apart.
        const auto sameAngle = [](float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)) < 0.02f; };
        const vector3df& hostGun = hostCar->GetGunAngles();
        const vector3df& copyGun = copy->GetGunAngles();
        ASSERT_TRUE(sameAngle(hostGun.X, copyGun.X) && sameAngle(hostGun.Y, copyGun.Y) &&
                    sameAngle(hostGun.Z, copyGun.Z))
            << "frame " << frames << " history " << copy->GetNetState().history.GetCount() << " gun "
            << copy->GetNetState().gunReceived << capture.lines << " wire " << toClient->size() << " host " << hostGun.X
            << "," << hostGun.Y << "," << hostGun.Z << " copy " << copyGun.X << "," << copyGun.Y << "," << copyGun.Z;
        // Keeps in mind whether the gun turned by more than 3 degrees at some point. Two guns that
        // both stood still would agree in every frame and prove nothing.
        gunTurned = gunTurned || std::fabs(std::remainder(hostGun.Z - firstGunZ, 360.0f)) > 3.0f;
    }
    ASSERT_GE(hostCar->GetOwner()->GetPosition().getDistanceFrom(start), 30.0f) << frames << " frames";
    EXPECT_LT(worst, 0.5f) << capture.lines;
    EXPECT_TRUE(gunTurned) << "the host's gun turned with its car";
    EXPECT_NEAR(std::remainder(copy->GetHeading() - hostCar->GetHeading(), 360.0f), 0.0f, 1.0f);
    EXPECT_GE(copy->GetNetState().history.GetCount(), 2);
    EXPECT_EQ(host.GetPlayerPacket(1).size(), 0u) << "every frame's packet left";

    // The event log shows one state a second of the ride as the host sent it, and the client applying each of
    // those same states where the host's message put the jeep.
    const std::map<int, vector3df> sent = VehicleStateLines(capture.lines, "sent");
    const std::map<int, vector3df> applied = VehicleStateLines(capture.lines, "applied");
    // Whole seconds of the ride, rounded down: 200 frames would be 6600 ms and give 6. The part of
    // a second left over may add one more line, which the upper bound allows for.
    const int seconds = frames * kNetFrameMs / 1000;
    EXPECT_GE(sent.size(), static_cast<size_t>(seconds)) << capture.lines;
    EXPECT_LE(sent.size(), static_cast<size_t>(seconds + 1)) << capture.lines;
    int previousSecond = -1;
    for (const auto& [time, at] : sent) {
        EXPECT_GT(time / 1000, previousSecond) << "one line a second";
        previousSecond = time / 1000;
    }
    ASSERT_GE(sent.size(), 2u);
    EXPECT_GT(sent.rbegin()->second.getDistanceFrom(sent.begin()->second), 20.0f) << "the lines follow the ride";
    // The client may be one line behind, as the last state sent need not have been applied when
    // the ride ended. The 1 is added on this side because subtracting it from an unsigned size of
    // 0 would wrap round.
    EXPECT_GE(applied.size() + 1, sent.size()) << capture.lines;
    for (const auto& [time, at] : applied) {
        const auto there = sent.find(time);
        ASSERT_NE(there, sent.end()) << "time " << time << " was never sent\n" << capture.lines;
        // On x and y a step of this box is 1000 / 65535, about 0.015 units, so 0.02 allows for the
        // rounding on the wire and not for a different sample.
        EXPECT_LT(there->second.getDistanceFrom(at), 0.02f) << "time " << time;
    }
}

// A joining client's snapshot carries every vehicle's full state: its copy stands where the host's jeep stands,
// in its zone, with the host's player at the wheel.
TEST_F(CVehicleCarSessionTest, TheSnapshotOfAJoiningClientPlacesAndSeatsItsCopy) {
    auto toClient = std::make_shared<tests::LoopbackWire>();
    auto toHost = std::make_shared<tests::LoopbackWire>();
    CVehicleCarComponent* hostCar = MakeCar();
    CVehicleCarComponent* copy = MakeCar();
    CZone& zone = *new CZone;
    zone.SetId(7);
    // Both sessions use this one level, so the copy can find zone 7 by the id in the message.
    level.GetZoneManager()->AddZone(&zone);
    tests::LoopbackSession host(true, toClient, toHost);
    tests::LoopbackSession client(false, toHost, toClient);
    const vantor::core::aabbox3df box({-500.0f, -500.0f, -50.0f}, {500.0f, 500.0f, 50.0f});
    host.SetWorldBox(box);
    client.SetWorldBox(box);
    copy->SetCollisionFilter(0, 0, false);
    host.AddVehicle(hostCar->GetOwner());
    client.AddVehicle(copy->GetOwner());
    hostCar->PlaceAt({12.0f, -7.0f, 0.5f}, vantor::core::quaternion());
    hostCar->GetOwner()->SetZone(&zone);
    CGameObject& hostPlayer = MakeObject(60);
    CGameObject& hostAvatar = MakeObject(61);
    host.GetPlayer(0).gameObject = &hostPlayer;
    client.GetPlayer(0).gameObject = &hostAvatar;
    hostCar->SetDriver(&hostPlayer);

    host.ResetOutgoingPacket();
    host.ResetPlayerPackets();
    client.ResetOutgoingPacket();
    host.MP_ServerSendSnapshotReply(1, 1);
    host.MP_ServerSendForwardedMessages();
    host.ResetPlayerPackets();
    client.UpdateTransport();
    client.HandleincomingMessages();
    // The copy has had no update since the message was read, so the snapshot itself must have
    // placed it. The tolerance of 0.05 covers a few steps of about 0.015 units.
    EXPECT_LT(copy->GetOwner()->GetPosition().getDistanceFrom(hostCar->GetOwner()->GetPosition()), 0.05f);
    EXPECT_EQ(copy->GetOwner()->GetZone(), &zone);
    EXPECT_EQ(copy->GetDriver(), &hostAvatar);
}

} // namespace
