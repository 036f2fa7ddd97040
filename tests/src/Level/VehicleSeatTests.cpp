// Seats of a match's jeep: a client asks, the host decides and everybody hears it; the seat bits and the team
// follow the occupants; a destroyed jeep counts down to its respawn at the first frame its spot is clear. The
// request and the answer travel between a host and a client on real loopback sockets.
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/SendThread.h"
#include "Objects/CInteractiveComponent.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentHealth.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

#include "platform/app/NSBundle.h"
#include "tests/src/Level/VehicleCarFixture.h"
#include "tests/src/Multiplayer/ForwardingHost.h"
#include "tests/src/Multiplayer/FreeUdpPort.h"
#include "tests/src/Multiplayer/PeerSession.h"
#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tests/src/Multiplayer/VehicleMessageDecoder.h"
#include "tests/support/EngineLogCapture.h"
#include "tests/support/Eventually.h"
#include "tools/data/LanConfigWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vehicletest;
using tests::DecodedRide;
using tests::PeerSession;

namespace {

// Game time added after each round of both sessions, about 30 rounds to a second of game time.
constexpr int32_t kSeatFrameMs = 33;

// The sizes are compared first because this form of std::equal takes no end for the second list
// and would read past a shorter one. Order matters: the same rides in another order do not match.
bool SameRides(const std::vector<DecodedRide>& rides, const std::vector<DecodedRide>& expected) {
    return rides.size() == expected.size() &&
           std::equal(rides.begin(), rides.end(), expected.begin(), [](const DecodedRide& a, const DecodedRide& b) {
               return a.type == b.type && a.player == b.player && a.vehicle == b.vehicle && a.third == b.third;
           });
}

// Slot numbers of the prompt are seat numbers: 0 is the driver's seat and 1 the gun. The pointer
// is returned so that a test can ask which slots are open.
CInteractiveComponent* AddUsePrompt(CGameObject& vehicle) {
    auto* use = new CInteractiveComponent(&vehicle);
    vehicle.AddComponent(use);
    return use;
}

// The host's jeep and the client's copy of it in one world, each listed by its own session; the client's
// player drives from the level's player object with its jeep behaviour.
class VehicleSeatSocketTest : public CVehicleBaseTest {
protected:
    void SetUp() override {
        CVehicleBaseTest::SetUp();
        // The sandbox directory is a static setting shared by the whole process, so the old value
        // is kept for TearDown to put back.
        m_previousSandbox = platform::app::NSBundle::sandboxDirectory();
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        // Both sessions share one config: a port that was free a moment ago and the loopback
        // broadcast address, so that they find each other on one machine. It is written before the
        // hub and the sessions are made and is in place whenever they read it.
        const uint16_t port = tests::FreeUdpPort();
        sandbox.Write("Vesk3.app/lan.cfg", tools::LanConfigText(port, {"127.255.255.255:" + std::to_string(port)}));
        // This also sets `player` and `jeep`, which StartMatch and the tests use as the client's
        // own player.
        MakeDriver(0);
        hostCar = MakeCar();
        clientCar = MakeCar();
        hostCar->GetOwner()->SetActive(true);
        clientCar->GetOwner()->SetActive(true);
        // MakeCar puts both cars at the same spot of the one physics world. The client's copy gets
        // an empty collision filter and moves 20 along x, so that the two do not push each other.
        clientCar->SetCollisionFilter(0, 0, false);
        clientCar->GetOwner()->SetPosition({20.0f, 0.0f, 0.5f});
        hostPlayer = &MakeObject(61);
        clientAvatar = &MakeObject(62);
        hostAvatar = &MakeObject(63);
        clock = std::make_unique<tests::SteppedClock>();
        hub = std::make_unique<COnlineHub>();
        host = std::make_unique<PeerSession>("host", 0);
        client = std::make_unique<PeerSession>("client", 0);
    }
    void TearDown() override {
        // The reverse of the order in SetUp: sessions, then the hub, then the clock. The world
        // goes last because the sessions hold pointers to its objects.
        client.reset();
        host.reset();
        hub.reset();
        clock.reset();
        platform::app::NSBundle::setSandboxDirectory(m_previousSandbox);
        CVehicleBaseTest::TearDown();
    }

    // Runs rounds until `condition` holds, or gives false after 30 seconds of real time. `write`
    // is handed to both sessions' frames, the host's first. `condition` is looked at once at the
    // end of each round, so it may count rounds. The name hides the base fixture's Frames, which
    // steps a single car.
    bool Frames(const std::function<void(PeerSession&)>& write, const std::function<bool()>& condition) {
        return vesk::testing::eventually(
            [&] {
                for (PeerSession* peer : {host.get(), client.get()}) {
                    peer->RunGameFrame(write);
                }
                // Packets leave on each session's own send thread. Waiting for both queues to
                // empty lets one round's messages go out before the clock moves on. The result is
                // not used, so a queue that stays full delays the round but does not fail it here.
                vesk::testing::eventually([&] {
                    return host->GetComms()->GetSendThread().QueuedCount() == 0 &&
                           client->GetComms()->GetSendThread().QueuedCount() == 0;
                });
                clock->Advance(kSeatFrameMs);
                return condition();
            },
            std::chrono::seconds(30));
    }
    bool Pump(const std::function<bool()>& condition) {
        return Frames([](PeerSession&) {}, condition);
    }
    bool Pump() {
        // Five rounds: the counter goes 4, 3, 2, 1, 0 and the fifth check is the first to hold.
        // Used to give a message time to arrive when the test expects nothing to change.
        int left = 5;
        return Pump([&] { return --left <= 0; });
    }
    // Both devices in a match: the host's player 0, the client's player 1, one team, one listed jeep each.
    void StartMatch() {
        // Each step waits for the effect of the one before it on the other device: the client can
        // join only a game it has already listed, and the host starts only when it counts a
        // connected device.
        ASSERT_TRUE(host->Host());
        ASSERT_TRUE(client->Search());
        ASSERT_TRUE(Pump([&] { return client->GetLobbyList().GetPlayersCount() > 0; }));
        ASSERT_TRUE(client->JoinListedGame(0));
        ASSERT_TRUE(Pump([&] { return host->GetComms()->GetConnectedDevicesCount() > 0; }));
        host->StartGame();
        host->MP_ServerSendStartLoading(host->GetDeviceIndexForPlayer(1));
        ASSERT_TRUE(Pump([&] { return client->IsStartLoadingReceived(); }));
        host->ActivateAllPlayers();
        // The tests write player 1 into the client's requests, so the id given by the host must be
        // exactly that.
        ASSERT_EQ(client->GetMyPlayerId(), 1);
        for (PeerSession* peer : {host.get(), client.get()}) {
            // Each session keeps its own player table, so the flags and the team are set on both
            // sides directly instead of travelling as messages.
            peer->SetMatchRunning(true);
            for (int32_t id : {0, 1}) {
                peer->GetPlayer(id).active = true;
                peer->GetPlayer(id).team = 1;
            }
        }
        // One player id stands for a different object on each device: player 1 is `clientAvatar`
        // on the host and `player` on the client, player 0 is `hostPlayer` and `hostAvatar`. A
        // check on the object therefore also shows which device did the seating.
        host->GetPlayer(0).gameObject = hostPlayer;
        host->GetPlayer(1).gameObject = clientAvatar;
        client->GetPlayer(0).gameObject = hostAvatar;
        client->GetPlayer(1).gameObject = player;
        // Each session lists a single jeep, so vehicle index 0 in a message means `hostCar` on the
        // host and `clientCar` on the client.
        host->AddVehicle(hostCar->GetOwner());
        client->AddVehicle(clientCar->GetOwner());
    }

    CVehicleCarComponent* hostCar = nullptr;
    CVehicleCarComponent* clientCar = nullptr;
    CGameObject* hostPlayer = nullptr;
    CGameObject* clientAvatar = nullptr;
    CGameObject* hostAvatar = nullptr;
    // Clock, hub and sessions are declared in the order they are made, so destruction without
    // TearDown also takes the sessions first and the clock last.
    std::unique_ptr<tests::SteppedClock> clock;
    std::unique_ptr<COnlineHub> hub;
    std::unique_ptr<PeerSession> host;
    std::unique_ptr<PeerSession> client;

private:
    std::string m_previousSandbox;
};

TEST_F(VehicleSeatSocketTest, AClientAsksTheHostSeatsItAndASeatTakenMeanwhileIsNotGiven) {
    // Both sessions run in this process and write to the same log, so an event that happens once
    // on each device is counted twice.
    tests::EngineLogCapture log;
    StartMatch();
    // "Enter" on the client: only the request leaves, and nothing changes until the answer.
    client->ResetOutgoingPacket();
    // Player 1, vehicle 0, seat 0. The packet was emptied just before, so the decoded list holds
    // this request alone.
    client->SendVehicleEnterRequest(1, 0, 0);
    EXPECT_TRUE(SameRides(tests::DecodeRides(client->GetBroadcastPacket()),
                          {{GameMpManager::kMessageVehicleEnterRequest, 1, 0, 0}}));
    client->MP_SendCommandsMessage();
    // Neither session has run a frame since the request was sent, so a driver here could only come
    // from the client seating itself.
    EXPECT_EQ(clientCar->GetDriver(), nullptr);
    // The client's copy is the last to change, after the host has decided and its answer has come
    // back, so the host's side can be checked below without more waiting.
    ASSERT_TRUE(Pump([&] { return clientCar->GetDriver() == player; })) << log.lines;
    EXPECT_EQ(hostCar->GetDriver(), clientAvatar) << "the host seats the client's avatar";
    EXPECT_EQ(host->GetPlayer(1).vehicleObject.Get(), hostCar->GetOwner());
    EXPECT_TRUE(jeep->IsEnabled());
    EXPECT_TRUE(jeep->IsDriver());
    EXPECT_EQ(jeep->GetVehicle(), clientCar);
    // The host that seats the avatar and the client that hears it each log the seat once.
    EXPECT_EQ(log.Count("[mp] seat enter player 1 vehicle 0 seat 0 @"), 2) << log.lines;

    // The client asks for the gun while the host's own player takes it in the same frame: the host's player
    // keeps it, and the client stays the driver.
    bool asked = false;
    // The host's frame comes first in a round, so its player has the gun before the client's
    // request can reach it. `asked` is set in the client's branch, which runs second; both sides
    // act in the first round and later rounds write nothing.
    ASSERT_TRUE(Frames(
        [&](PeerSession& peer) {
            if (asked) {
                return;
            }
            if (peer.IsServer()) {
                peer.SeatLocalPlayer(0, 1);
                peer.MP_EnterVehicle(0, 0, 1, true);
            } else {
                peer.SendVehicleEnterRequest(1, 0, 1);
                asked = true;
            }
        },
        [&] { return clientCar->GetGunner() == hostAvatar; }));
    // The wait above ends when the client hears of the host's gunner, perhaps before its own
    // request is settled. Five more rounds let a wrong seating show up in the checks below.
    ASSERT_TRUE(Pump());
    EXPECT_EQ(hostCar->GetGunner(), hostPlayer);
    EXPECT_EQ(clientCar->GetDriver(), player) << "the refused request left the client where it was";
    EXPECT_TRUE(jeep->IsDriver());
    EXPECT_FALSE(jeep->IsGunner());
    EXPECT_EQ(log.Count("[mp] seat enter player 0 vehicle 0 seat 1 @"), 2) << log.lines;
    EXPECT_EQ(log.Count("[mp] seat enter player 1 vehicle 0 seat 1 @"), 0) << "the refused request";
}

// The host wrecks the jeep that the client's player drives: the client hears that its player left the seat
// and died, and both devices credit the host's player with the kill.
TEST_F(VehicleSeatSocketTest, ADriverKilledWithItsWreckDiesOnEveryDevice) {
    tests::EngineLogCapture log;
    StartMatch();
    // One record serves both health components. The client's player and its avatar on the host
    // each need one, since the death is checked on both devices.
    CComponentHealth& healthData = Keep(CComponentHealth{});
    healthData.maxHealth = 100.0f;
    CHealthComponent* clientHealth = AddComponent<CHealthComponent>(*player, COMPONENT_HEALTH, &healthData);
    CHealthComponent* avatarHealth = AddComponent<CHealthComponent>(*clientAvatar, COMPONENT_HEALTH, &healthData);
    clientHealth->Init();
    avatarHealth->Init();
    client->ResetOutgoingPacket();
    client->SendVehicleEnterRequest(1, 0, 0);
    client->MP_SendCommandsMessage();
    ASSERT_TRUE(Pump([&] { return clientCar->GetDriver() == player; })) << log.lines;

    // The callback runs again in each round until the client hears of the death, so the flag keeps
    // the jeep from being killed a second time while the messages travel.
    bool wrecked = false;
    ASSERT_TRUE(Frames(
        [&](PeerSession& peer) {
            if (peer.IsServer() && !wrecked) {
                TDamageInfo wreck;
                // Far above the 100 health of the crew. The source is the object of player 0 on
                // the host, which is how the kill finds its player.
                wreck.amount = 500.0f;
                wreck.source = hostPlayer;
                peer.MP_ServerObjectKilled(hostCar->GetOwner(), wreck);
                wrecked = true;
            }
        },
        [&] { return client->GetPlayer(1).dead; }))
        << log.lines;
    EXPECT_TRUE(clientHealth->IsDead()) << "the client's own player dies of the wreck";
    EXPECT_EQ(clientCar->GetDriver(), nullptr);
    EXPECT_FALSE(jeep->IsEnabled()) << "out of the seat";
    EXPECT_TRUE(host->GetPlayer(1).dead);
    EXPECT_TRUE(avatarHealth->IsDead());
    EXPECT_EQ(log.Count("[mp] seat leave player 1 vehicle 0 @"), 2) << log.lines;
    // The score is kept per session, so it is read on both. A kill of exactly 1 also shows that
    // the wreck and the driver's death were not counted twice.
    for (PeerSession* peer : {host.get(), client.get()}) {
        EXPECT_EQ(peer->GetPlayer(0).kills, 1) << (peer->IsServer() ? "host" : "client");
        EXPECT_EQ(peer->GetPlayer(1).deaths, 1) << (peer->IsServer() ? "host" : "client");
    }
}

// One host with the jeep listed; the client's player 1 sits on device 1.
class VehicleSeatHostTest : public CVehicleBaseTest {
protected:
    void SetUp() override {
        CVehicleBaseTest::SetUp();
        data = JeepData();
        // Set before MakeCar hands the record to the component. The respawn countdown starts from
        // this value.
        data.sessionValue = 3000;
        car = MakeCar(data);
        // Placed by the level at the start, and active as the level makes it.
        placement.position = car->GetOwner()->GetPosition();
        // The record goes in by address and is a fixture member, so it lives as long as the test.
        // Its position, (0, 0, 0.5), is where a respawned jeep must return.
        car->GetOwner()->ApplyBaseRecord(&placement, false);
        car->GetOwner()->SetActive(true);
        use = AddUsePrompt(*car->GetOwner());
        host = std::make_unique<tests::ForwardingHost>();
        // Player 3 is somebody on a further device: a false sender, a receiver of forwarded
        // messages or the killer, as a test needs. It has no game object until a test gives it
        // one.
        for (int32_t id : {0, 1, 3}) {
            host->GetPlayer(id).team = 1;
            host->GetPlayer(id).active = true;
        }
        hostPlayer = &MakeObject(61);
        avatar = &MakeObject(62);
        host->GetPlayer(0).gameObject = hostPlayer;
        host->GetPlayer(1).gameObject = avatar;
        // Both players wait 50 away from the jeep's start, on opposite sides, so that neither
        // blocks its respawn unless a test moves one there.
        avatar->SetPosition({50.0f, 0.0f, 0.0f});
        hostPlayer->SetPosition({-50.0f, 0.0f, 0.0f});
        // The capsules the spawn test measures.
        carCapsule.radiusScale = 2.0f;
        AddComponent(*car->GetOwner(), COMPONENT_ACTORS_COLLISION, &carCapsule);
        avatarCapsule.radiusScale = 0.5f;
        AddComponent(*avatar, COMPONENT_ACTORS_COLLISION, &avatarCapsule);
        // The only vehicle listed, so its index in messages is 0, and 200 names none.
        host->AddVehicle(car->GetOwner());
    }
    void TearDown() override {
        // The host holds pointers to the jeep and the players, so it goes before the world that
        // owns them.
        host.reset();
        CVehicleBaseTest::TearDown();
    }
    // Delivers the bytes as if they came from the device of player 1, whichever player the message
    // itself names.
    void Receive(const std::vector<uint8_t>& message) { host->Receive(host->link->devices[0], message); }

    CComponentVehicleCar data;
    CComponentBase placement;
    CComponentActorsCollision carCapsule;
    CComponentActorsCollision avatarCapsule;
    CVehicleCarComponent* car = nullptr;
    CInteractiveComponent* use = nullptr;
    std::unique_ptr<tests::ForwardingHost> host;
    CGameObject* hostPlayer = nullptr;
    CGameObject* avatar = nullptr;
};

TEST_F(VehicleSeatHostTest, SeatBitsAndTeamFollowTheOccupants) {
    tests::EngineLogCapture log;
    // A seat request is four bytes: type, player, vehicle and seat. Here player 1 asks for seat 1,
    // the gun, of vehicle 0.
    Receive({GameMpManager::kMessageVehicleEnterRequest, 1, 0, 1});
    EXPECT_EQ(car->GetGunner(), avatar) << log.lines;
    // Only the low seven bits are compared, so a set bit 0x80 does not matter: 0x81 and 0x01 both
    // give team 1.
    EXPECT_EQ(car->GetOwner()->GetTeam() & 0x7F, 1) << "the vehicle takes its occupant's team";
    // The gunner asks for the driver's seat: out of the gun first, then into the driver's seat.
    host->ResetOutgoingPacket();
    Receive({GameMpManager::kMessageVehicleEnterRequest, 1, 0, 0});
    EXPECT_EQ(car->GetDriver(), avatar);
    EXPECT_EQ(car->GetGunner(), nullptr);
    EXPECT_TRUE(use->IsSlotAvailable(1));
    EXPECT_FALSE(use->IsSlotAvailable(0));
    // A change of seat goes out as one message, the new seat; leaving the gun is not announced
    // separately.
    EXPECT_TRUE(SameRides(tests::DecodeRides(host->GetBroadcastPacket()),
                          {{GameMpManager::kMessageVehicleEntered, 1, 0, 0}}));

    // The host's own player takes the gun; then both leave: no team, every seat open.
    host->SeatLocalPlayer(0, 1);
    host->MP_EnterVehicle(0, 0, 1, true);
    EXPECT_FALSE(use->IsSlotAvailable(1));
    // The last byte of a leave message is the player credited with it; 255 stands for nobody.
    Receive({GameMpManager::kMessageVehicleLeft, 1, 0, 255});
    EXPECT_EQ(car->GetDriver(), nullptr);
    EXPECT_EQ(car->GetOwner()->GetTeam() & 0x7F, 1) << "the gunner still sits";
    host->MP_ExitVehicle(0, 0, true, GameMpManager::kNoCreditedPlayer);
    EXPECT_EQ(car->GetGunner(), nullptr);
    EXPECT_EQ(car->GetOwner()->GetTeam() & 0x7F, 0);
    EXPECT_TRUE(use->IsSlotAvailable(0));
    EXPECT_TRUE(use->IsSlotAvailable(1));
    EXPECT_EQ(host->GetPlayer(1).vehicleObject.Get(), nullptr);
}

TEST_F(VehicleSeatHostTest, RequestsForNoSeatAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> message;
    };
    // The first two name something outside the ranges, vehicles having index 0 and seats 0 and 1.
    // The third has valid numbers but names player 3 while it arrives from the device of player 1.
    // Both seats are checked after each, so a bad number cannot land in the other one unnoticed.
    for (const Case& c : {Case{"a vehicle index of 200", {GameMpManager::kMessageVehicleEnterRequest, 1, 200, 0}},
                          {"a seat of 2", {GameMpManager::kMessageVehicleEnterRequest, 1, 0, 2}},
                          {"another player's request", {GameMpManager::kMessageVehicleEnterRequest, 3, 0, 0}}}) {
        Receive(c.message);
        EXPECT_EQ(car->GetDriver(), nullptr) << c.what;
        EXPECT_EQ(car->GetGunner(), nullptr) << c.what;
    }
    // This request is the one that seats the driver in the other tests, so only the inactive
    // vehicle can explain the refusal.
    car->GetOwner()->SetActive(false);
    Receive({GameMpManager::kMessageVehicleEnterRequest, 1, 0, 0});
    EXPECT_EQ(car->GetDriver(), nullptr) << "an inactive vehicle";
}

TEST_F(VehicleSeatHostTest, ADestroyedJeepRespawnsAtTheFirstClearFrameNeverInMode7) {
    tests::EngineLogCapture log;
    // Mode 7 comes first, while no countdown has run yet, so the idle value -1 shows that none was
    // started.
    host->SetGameMode(7);
    host->OnVehicleDestroyed(car->GetOwner());
    EXPECT_EQ(host->GetVehicleRespawnTimers()[0], -1) << "mode 7 keeps its wrecks";
    host->SetGameMode(0);
    host->OnVehicleDestroyed(car->GetOwner());
    EXPECT_EQ(host->GetVehicleRespawnTimers()[0], 3000);
    car->GetOwner()->SetActive(false);
    // Moved 30 away by hand, so that being back at the start can only be the respawn's work.
    car->GetOwner()->SetPosition({30.0f, 0.0f, 0.5f});
    // One millisecond short: 3000 - 2999 leaves 1.
    host->UpdateVehicleRespawnTimers(2999);
    EXPECT_FALSE(car->GetOwner()->IsActive());
    // The player steps onto the start spot before the time runs out.
    avatar->SetPosition({0.0f, 0.0f, 0.5f});
    host->ResetOutgoingPacket();
    // 1 - 2 is past zero, but the spot is taken. The timer is set to 1, not to the idle -1, so the
    // next frame of any length tries again.
    host->UpdateVehicleRespawnTimers(2);
    EXPECT_EQ(host->GetVehicleRespawnTimers()[0], 1) << "a player stands on the spot: tried again next frame";
    EXPECT_FALSE(car->GetOwner()->IsActive());
    avatar->SetPosition({50.0f, 0.0f, 0.0f});
    // Now 1 - 16 is past zero with the spot clear: the jeep returns and the timer goes idle.
    host->UpdateVehicleRespawnTimers(16);
    EXPECT_EQ(host->GetVehicleRespawnTimers()[0], -1);
    EXPECT_TRUE(car->GetOwner()->IsActive());
    EXPECT_LT(car->GetOwner()->GetPosition().getDistanceFrom({0.0f, 0.0f, 0.5f}), 0.5f) << "back at its start";
    EXPECT_TRUE(SameRides(tests::DecodeRides(host->GetBroadcastPacket()),
                          {{GameMpManager::kMessageVehicleRespawned, -1, 0, -1}}));
    EXPECT_EQ(log.Count("[mp] vehicle 0 respawned @"), 1) << log.lines;
}

TEST_F(VehicleSeatHostTest, TheKinematicStateIsRefusedUnlessFiniteAndForwardedToTheOthers) {
    uint8_t state[CVehicleComponent::kKinematicStateSize];
    // Starting from the car's own state keeps the rest of the fields valid, so that only the bytes
    // changed below decide the outcome.
    car->GetKinematicState(state);
    // Four header bytes, the last being the vehicle index, so the state starts at byte 4.
    std::vector<uint8_t> message = {GameMpManager::kMessageVehicleKinematicState, 0, 84, 0};
    message.insert(message.end(), state, state + sizeof state);
    // Position x 5.
    message[4] = 0x00;
    // The float is little-endian: 00 00 A0 40 reads as 0x40A00000, which is 1.25 x 4 = 5.
    message[5] = 0x00;
    message[6] = 0xA0;
    message[7] = 0x40;
    Receive(message);
    EXPECT_FLOAT_EQ(car->GetOwner()->GetPosition().X, 5.0f);
    EXPECT_TRUE(host->Packet(1).empty()) << "never back to its sender";
    // The whole message is compared, header included, so it must be passed on byte for byte.
    EXPECT_EQ(host->Packet(3), message) << "to the other players";
    EXPECT_TRUE(host->Packet(0).empty()) << "nor to the host itself";

    std::vector<uint8_t> nan = message;
    // 00 00 C0 7F reads as 0x7FC00000, a quiet NaN, in place of x.
    nan[4] = 0x00;
    nan[5] = 0x00;
    nan[6] = 0xC0;
    nan[7] = 0x7F;
    nan[8] = 0x00;
    Receive(nan);
    // A NaN equals nothing, itself included, so this check would also fail if the value had been
    // stored.
    EXPECT_FLOAT_EQ(car->GetOwner()->GetPosition().X, 5.0f) << "a NaN never reaches the physics";
    std::vector<uint8_t> far = message;
    far[3] = 200;
    Receive(far);
    EXPECT_FLOAT_EQ(car->GetOwner()->GetPosition().X, 5.0f) << "a vehicle index of 200";
}

TEST_F(VehicleSeatHostTest, AWreckKillsItsCrewAndAPlayerKilledInASeatLeavesIt) {
    CComponentHealth& healthData = Keep(CComponentHealth{});
    healthData.maxHealth = 100.0f;
    CHealthComponent* avatarHealth = AddComponent<CHealthComponent>(*avatar, COMPONENT_HEALTH, &healthData);
    CHealthComponent* hostHealth = AddComponent<CHealthComponent>(*hostPlayer, COMPONENT_HEALTH, &healthData);
    avatarHealth->Init();
    hostHealth->Init();
    CGameObject& killer = MakeObject(64);
    // Gives player 3 an object, so that the damage's source can be traced back to a player id.
    host->GetPlayer(3).gameObject = &killer;

    // The client's player drives, the host's own player guns; player 3 destroys the jeep.
    Receive({GameMpManager::kMessageVehicleEnterRequest, 1, 0, 0});
    host->SeatLocalPlayer(0, 1);
    host->MP_EnterVehicle(0, 0, 1, true);
    ASSERT_EQ(car->GetDriver(), avatar);
    ASSERT_EQ(car->GetGunner(), hostPlayer);
    // Emptied after both have sat down, so the packet holds only what the wreck causes.
    host->ResetOutgoingPacket();
    TDamageInfo wreck;
    wreck.amount = 500.0f;
    wreck.source = &killer;
    // Both occupants must be out of their seats and dead when the call returns; no frame is run
    // before the checks.
    host->MP_ServerObjectKilled(car->GetOwner(), wreck);
    EXPECT_TRUE(SameRides(tests::DecodeRides(host->GetBroadcastPacket()),
                          {{GameMpManager::kMessageVehicleLeft, 1, 0, 3}, {GameMpManager::kMessageVehicleLeft, 0, 0, 3}}))
        << "the driver, then the gunner, leave credited to the killer";
    EXPECT_EQ(car->GetDriver(), nullptr);
    EXPECT_EQ(car->GetGunner(), nullptr);
    EXPECT_EQ(car->GetOwner()->GetTeam() & 0x7F, 0);
    EXPECT_TRUE(avatarHealth->IsDead());
    EXPECT_TRUE(hostHealth->IsDead());
    EXPECT_EQ(host->GetPlayer(1).vehicleObject.Get(), nullptr);

    // A player shot dead in the driver's seat leaves the whole jeep, credited to nobody.
    avatarHealth->Init();
    avatar->SetHealth(100.0f);
    host->GetPlayer(1).dead = false;
    Receive({GameMpManager::kMessageVehicleEnterRequest, 1, 0, 0});
    ASSERT_EQ(car->GetDriver(), avatar);
    host->ResetOutgoingPacket();
    TDamageInfo shot;
    // Exactly the full health of 100.
    shot.amount = 100.0f;
    shot.source = &killer;
    host->MP_ServerObjectKilled(avatar, shot);
    // The killer is the source here too, but this leave carries 255 where the wreck's carried 3:
    // only a wreck credits the leaving to the one who caused it.
    EXPECT_TRUE(SameRides(tests::DecodeRides(host->GetBroadcastPacket()),
                          {{GameMpManager::kMessageVehicleLeft, 1, 0, 255}}));
    EXPECT_EQ(car->GetDriver(), nullptr);
    EXPECT_TRUE(host->GetPlayer(1).dead);
    EXPECT_TRUE(use->IsSlotAvailable(0));
}

} // namespace
