#include "Multiplayer/CCapturePointComponent.h"

#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RegisterMultiplayerComponents.h"
#include "Objects/Records/CComponentCapturePoint.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Physics/CVehicleComponent.h"

#include "ComponentWorldFixture.h"
#include "tests/src/Multiplayer/DeathMessageDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;
using Bytes = std::vector<uint8_t>;

// A running capture-mode match whose own player is in slot 0; hosting or joined. A point taken gains 10, taken
// from the other team 15, a round won 40.
class CaptureMatch : public GameMpManager {
public:
    explicit CaptureMatch(bool hosting) {
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = 0;
        SetGameMode(4);
        SetMatchRunning(true);
        CComponentMPXPGain gains;
        gains.xp[15] = 10;
        gains.xp[16] = 15;
        gains.xp[17] = 40;
        LoadXpGainTable(&gains);
    }
    int32_t Score(int32_t slot) { return GetPlayer(slot).score; }
};

// Slots 0 and 1 are of team 1, slot 2 of team 2; everybody starts far from the points.
class CCapturePointTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        RegisterMultiplayerComponents();
        for (int32_t slot = 0; slot < 3; ++slot) {
            CGameObject& body = MakeObject(1003);
            body.SetActive(true);
            body.SetPositionKeepZone({500.0f, 500.0f, 0.0f});
            MpPlayer& player = match->GetPlayer(slot);
            player.playerIndex = slot;
            player.active = true;
            player.team = slot == 2 ? 2 : 1;
            player.gameObject = &body;
        }
    }
    void TearDown() override {
        match.reset();
        ComponentWorldTest::TearDown();
    }
    // A point of radius 2 with the capture rate 5 per second and the threshold 10.
    CCapturePointComponent* MakePoint(int32_t id, const char* name, const vector3df& at) {
        CComponentCapturePoint& record = Keep(CComponentCapturePoint{});
        record.radius = 2.0f;
        record.captureRate = 5.0f;
        record.ownershipThreshold = 10;
        record.letter = name;
        CGameObject& object = MakeObject(155);
        object.SetId(id);
        object.SetPositionKeepZone(at);
        object.SetActive(true);
        auto* point = AddComponent<CCapturePointComponent>(object, CCapturePointComponent::kTypeId, &record);
        point->Init();
        return point;
    }
    void MoveTo(int32_t slot, const vector3df& at) { match->GetPlayer(slot).gameObject->SetPositionKeepZone(at); }
    // The broadcast packet since the last call.
    Bytes TakePacket() {
        Bytes packet = match->GetBroadcastPacket();
        match->ResetOutgoingPacket();
        return packet;
    }
    void Run(CCapturePointComponent& point, int frames, int elapsedMs = 100) {
        for (int i = 0; i < frames; ++i) {
            point.Update(elapsedMs);
        }
    }

    std::unique_ptr<CaptureMatch> match = std::make_unique<CaptureMatch>(true);
};

TEST_F(CCapturePointTest, OutsideTheCaptureModeThePointDoesNotExist) {
    match->SetGameMode(3);
    CCapturePointComponent* point = MakePoint(70, "A", {});
    EXPECT_FALSE(point->GetOwner()->IsActive());
    EXPECT_TRUE(match->GetCapturePoints().empty());
    // Still one of the level's points, which the mode's round never looks at.
    EXPECT_EQ(level.GetCapturePoints().size(), 1u);
}

TEST_F(CCapturePointTest, OwnerFollowsProgressBeyondTheThresholdOnEachSide) {
    CCapturePointComponent* point = MakePoint(70, "A", {});
    const struct {
        float progress;
        int32_t owner;
    } cases[] = {{0.0f, 1}, {9.9f, 1}, {10.0f, 0}, {50.0f, 0}, {90.0f, 0}, {90.1f, 2}, {100.0f, 2}};
    for (const auto& c : cases) {
        point->SetProgress(c.progress, 0);
        EXPECT_EQ(point->GetOwnerTeam(), c.owner) << c.progress;
    }
    // A progress from the network that is no number changes nothing; one off the scale is kept on it.
    point->SetProgress(std::nanf(""), 0);
    EXPECT_EQ(point->GetProgress(), 100.0f);
    point->SetProgress(-40.0f, 0);
    EXPECT_EQ(point->GetProgress(), 0.0f);
}

TEST_F(CCapturePointTest, PresenceEntersOnePointAtATimeAndWaitsOutTheCountdown) {
    MakePoint(70, "A", {0.0f, 0.0f, 0.0f});
    MakePoint(71, "B", {1.0f, 0.0f, 0.0f});
    const ObjectHandle a = match->GetCapturePoints()[0];
    const ObjectHandle b = match->GetCapturePoints()[1];
    // In both circles (the height does not count) but just back from a respawn: not yet counted.
    MoveTo(0, {0.5f, 0.0f, 30.0f});
    match->GetPlayer(0).triggerCountdownMs = 200;
    match->UpdateCapturePointPresence();
    EXPECT_TRUE(TakePacket().empty());
    match->UpdatePlayerCountdowns(200);
    match->UpdateCapturePointPresence();
    EXPECT_EQ(TakePacket(), (Bytes{120, 0, 0}));
    EXPECT_EQ(match->GetPlayer(0).currentCapturePoint, a);
    // Out of the first and still in the second: it leaves one and enters the other in the same pass.
    MoveTo(0, {2.5f, 0.0f, 0.0f});
    match->UpdateCapturePointPresence();
    EXPECT_EQ(TakePacket(), (Bytes{121, 0, 0, 120, 0, 1}));
    EXPECT_EQ(match->GetPlayer(0).currentCapturePoint, b);
    // Exactly at the radius is outside.
    MoveTo(0, {3.0f, 0.0f, 0.0f});
    match->UpdateCapturePointPresence();
    EXPECT_EQ(TakePacket(), (Bytes{121, 0, 1}));
}

TEST_F(CCapturePointTest, TheLargerGroupCapturesAndATieHolds) {
    CCapturePointComponent* point = MakePoint(70, "A", {});
    for (int32_t slot = 0; slot < 3; ++slot) {
        MoveTo(slot, {0.5f, 0.0f, 0.0f});
    }
    match->UpdateCapturePointPresence();
    // Two of team 1 against one of team 2: team 1 captures at the full rate.
    Run(*point, 10);
    EXPECT_FLOAT_EQ(point->GetProgress(), 45.0f);
    EXPECT_EQ(point->GetDirection(), -1);
    // One each: the progress stays and the point idles.
    match->GetPlayer(1).dead = true;
    Run(*point, 10);
    EXPECT_FLOAT_EQ(point->GetProgress(), 45.0f);
    EXPECT_EQ(point->GetDirection(), 0);
    // Nothing moves before the match runs.
    match->GetPlayer(1).dead = false;
    match->SetMatchRunning(false);
    Run(*point, 10);
    EXPECT_FLOAT_EQ(point->GetProgress(), 45.0f);
}

TEST_F(CCapturePointTest, OwnerChangeAfterEightSecondsIsScoredSentAndAnnounced) {
    CCapturePointComponent* point = MakePoint(70, "B", {});
    MoveTo(2, {0.0f, 1.0f, 0.0f});
    match->UpdateCapturePointPresence();
    TakePacket();
    // From 50 to beyond 90 at 5 a second: exactly 8 s still leaves the point neutral.
    Run(*point, 80);
    EXPECT_FLOAT_EQ(point->GetProgress(), 90.0f);
    EXPECT_EQ(point->GetOwnerTeam(), 0);
    EXPECT_EQ(match->Score(2), 0) << "nothing scored yet";
    Run(*point, 1);
    EXPECT_EQ(point->GetOwnerTeam(), 2);
    EXPECT_EQ(point->GetLastOwner(), 2);
    // Message 122: index 0, 90.5 as a little-endian float, new owner 2, previous 0.
    EXPECT_EQ(TakePacket(), (Bytes{122, 0, 0x00, 0x00, 0xB5, 0x42, 2, 0}));
    EXPECT_EQ(match->Score(2), 10) << "the player in the point took it from neutral";
    EXPECT_EQ(match->Score(0), 0);
    EXPECT_EQ(match->Score(1), 0);
    // The own player is of team 1: "B" being captured by the others (48), then taken by them (40).
    EXPECT_EQ(match->GetVoiceQueue(), (std::vector<std::pair<int32_t, int32_t>>{{48, 0}, {40, 0}}));
    // Running on, the owner does not change again.
    Run(*point, 30);
    EXPECT_EQ(point->GetProgress(), 100.0f);
    EXPECT_TRUE(TakePacket().empty());
}

TEST_F(CCapturePointTest, OnlyTheServerChangesOwnersAndOddNamesStaySilent) {
    const struct {
        bool hosting;
        const char* name;
        bool sent;
        bool announced;
    } cases[] = {{true, "AA", true, false}, {true, "a", true, false}, {false, "C", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        match.reset();
        match = std::make_unique<CaptureMatch>(c.hosting);
        for (int32_t slot = 0; slot < 3; ++slot) {
            MpPlayer& player = match->GetPlayer(slot);
            player.playerIndex = slot;
            player.active = true;
            player.team = slot == 2 ? 2 : 1;
            player.gameObject = objects[static_cast<size_t>(slot)].get();
        }
        CCapturePointComponent* point = MakePoint(70, c.name, {});
        match->GetPlayer(2).currentCapturePoint = point->GetOwner()->GetHandle();
        Run(*point, 81);
        EXPECT_EQ(TakePacket().empty(), !c.sent);
        EXPECT_EQ(point->GetLastOwner(), c.sent ? 2 : 0);
        EXPECT_EQ(match->GetVoiceQueue().empty(), !c.announced);
    }
}

TEST_F(CCapturePointTest, ReceivedMessagesAreCheckedBeforeUse) {
    CCapturePointComponent* point = MakePoint(70, "A", {});
    const uint8_t entered[] = {120, 1, 0};
    EXPECT_TRUE(match->HandleCapturePointPresenceMessage(entered, sizeof entered));
    EXPECT_EQ(match->GetPlayer(1).currentCapturePoint, point->GetOwner()->GetHandle());
    const Bytes refused[] = {{120, 1}, {121, 12, 0}, {121, 1, 1}, {119, 1, 0}};
    for (const Bytes& message : refused) {
        EXPECT_FALSE(match->HandleCapturePointPresenceMessage(message.data(), message.size()));
    }
    EXPECT_EQ(match->GetPlayer(1).currentCapturePoint, point->GetOwner()->GetHandle());
    // Progress 5.0 with owner 1 taken from team 2.
    point->SetProgress(95.0f, 2);
    const uint8_t progress[] = {122, 0, 0x00, 0x00, 0xA0, 0x40, 1, 2};
    EXPECT_TRUE(match->HandleCapturePointProgressMessage(progress, sizeof progress));
    EXPECT_EQ(point->GetProgress(), 5.0f);
    EXPECT_EQ(point->GetLastOwner(), 1);
    EXPECT_EQ(match->Score(1), 15) << "player 1 stands in it: taken from the other team";
    const uint8_t unknownPoint[] = {122, 1, 0x00, 0x00, 0xA0, 0x40, 1, 2};
    EXPECT_FALSE(match->HandleCapturePointProgressMessage(unknownPoint, sizeof unknownPoint));
    EXPECT_FALSE(match->HandleCapturePointProgressMessage(progress, sizeof progress - 1));
    const uint8_t notANumber[] = {122, 0, 0x00, 0x00, 0xC0, 0x7F, 1, 2};
    EXPECT_FALSE(match->HandleCapturePointProgressMessage(notANumber, sizeof notANumber));
    EXPECT_EQ(point->GetProgress(), 5.0f) << "a NaN progress changes nothing";
}

// The level's round over two points.
class CaptureRoundTest : public CCapturePointTest {
protected:
    void SetUp() override {
        CCapturePointTest::SetUp();
        a = MakePoint(70, "A", {0.0f, 0.0f, 0.0f});
        b = MakePoint(71, "B", {20.0f, 0.0f, 0.0f});
    }
    CCapturePointComponent* a = nullptr;
    CCapturePointComponent* b = nullptr;
};

TEST_F(CaptureRoundTest, HoldingAllPointsStartsTheTimerAndLosingOneStopsIt) {
    level.UpdateCapturePoints(16);
    EXPECT_EQ(level.GetCaptureHoldTimer(), -1);
    a->SetProgress(5.0f, 1);
    b->SetProgress(5.0f, 1);
    level.UpdateCapturePoints(16);
    EXPECT_EQ(level.GetCaptureHoldTimer(), CLevel::kCaptureHoldMs);
    EXPECT_EQ(level.GetCaptureHoldingTeam(), 1);
    EXPECT_EQ(match->GetVoiceQueue().back(), (std::pair<int32_t, int32_t>{GameMpManager::kVoiceAllHeldByOwn, 0}));
    level.UpdateCapturePoints(5000);
    EXPECT_EQ(level.GetCaptureHoldTimer(), 15000);
    // One point turns neutral: the hold stops and the round goes on.
    b->SetProgress(50.0f, 0);
    level.UpdateCapturePoints(16);
    EXPECT_EQ(level.GetCaptureHoldTimer(), -1);
    EXPECT_EQ(level.GetCaptureHoldingTeam(), 0);
    EXPECT_EQ(match->GetTeamScore(1), 0);
    EXPECT_EQ(a->GetProgress(), 5.0f) << "no new round: the points keep their state";
    EXPECT_EQ(match->Score(0) + match->Score(1), 0) << "no round won";
    // Taken back, a fresh 20 seconds start.
    b->SetProgress(5.0f, 1);
    level.UpdateCapturePoints(16);
    EXPECT_EQ(level.GetCaptureHoldTimer(), CLevel::kCaptureHoldMs);
}

TEST_F(CaptureRoundTest, TheServerEndsAHeldRoundAndStartsTheNext) {
    a->SetProgress(95.0f, 2);
    b->SetProgress(95.0f, 2);
    MoveTo(2, {20.0f, 0.0f, 0.0f});
    // A vehicle of the match, wrecked and gone.
    CGameObject& jeep = MakeObject(40);
    jeep.AddComponent(new CVehicleComponent(&jeep));
    match->AddVehicle(&jeep);
    jeep.SetActive(false);
    level.UpdateCapturePoints(16);
    EXPECT_EQ(match->GetVoiceQueue().back().first, GameMpManager::kVoiceAllHeldByOther);
    TakePacket();
    level.UpdateCapturePoints(19999);
    EXPECT_EQ(level.GetCaptureHoldTimer(), 1);
    EXPECT_EQ(match->GetTeamScore(2), 0);
    level.UpdateCapturePoints(1);
    EXPECT_EQ(match->GetTeamScore(2), 1);
    EXPECT_EQ(match->GetAnnouncementStreams(), (std::vector<int32_t>{GameMpManager::kStreamRoundWonTeam2}));
    // The round's win (124), then slot 2 leaves point 1 (121), then the vehicle is back (136).
    EXPECT_EQ(TakePacket(), (Bytes{124, 2, 121, 2, 1, 136, 0}));
    EXPECT_TRUE(jeep.IsActive());
    EXPECT_EQ(match->Score(2), 40) << "the round's win, for team 2's one player";
    EXPECT_EQ(match->Score(0), 0);
    // The next round: neutral points, nobody in them for a second, the own player sent again.
    EXPECT_EQ(a->GetProgress(), 50.0f);
    EXPECT_EQ(b->GetLastOwner(), 0);
    EXPECT_EQ(level.GetCaptureHoldTimer(), -1);
    for (int32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(match->GetPlayer(slot).triggerCountdownMs, 1000) << slot;
        EXPECT_EQ(match->GetPlayer(slot).currentCapturePoint.Get(), nullptr) << slot;
    }
    EXPECT_EQ(match->GetPlayerMessages(),
              (std::vector<std::pair<uint8_t, int32_t>>{{GameMpManager::kMessageTeamAndClass, 0}}));
}

TEST_F(CaptureRoundTest, AClientWaitsForTheServersRoundWin) {
    match.reset();
    match = std::make_unique<CaptureMatch>(false);
    for (int32_t slot = 0; slot < 3; ++slot) {
        match->GetPlayer(slot).playerIndex = slot;
        match->GetPlayer(slot).active = true;
        match->GetPlayer(slot).team = slot == 2 ? 2 : 1;
    }
    a->SetProgress(5.0f, 1);
    b->SetProgress(5.0f, 1);
    level.UpdateCapturePoints(16);
    level.UpdateCapturePoints(20000);
    EXPECT_EQ(level.GetCaptureHoldTimer(), 0);
    EXPECT_EQ(a->GetProgress(), 5.0f);
    const uint8_t noTeam[] = {124, 3};
    EXPECT_FALSE(match->HandleCaptureRoundWonMessage(noTeam, sizeof noTeam));
    const uint8_t won[] = {124, 1};
    EXPECT_TRUE(match->HandleCaptureRoundWonMessage(won, sizeof won));
    EXPECT_EQ(match->GetTeamScore(1), 1);
    EXPECT_EQ(a->GetProgress(), 50.0f);
    EXPECT_EQ(level.GetCaptureHoldTimer(), -1);
    // The client asks for its loadout and respawn.
    const std::vector<std::vector<uint8_t>> sent = tests::SplitMessages(match->GetBroadcastPacket());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][0], GameMpManager::kMessageLoadout);
    EXPECT_EQ(sent[0][1], 0);
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{GameMpManager::kMessageRequestRespawn, 0}));
}

TEST_F(CaptureRoundTest, AJoiningDeviceGetsTheHoldAndEveryPointsStateInItsPacket) {
    // Team 2 holds both points with 15 s left; slot 2 stands in point B while B's capture runs towards team 2.
    a->SetProgress(95.0f, 2);
    b->SetProgress(97.5f, 2);
    MoveTo(2, {20.0f, 0.0f, 0.0f});
    level.UpdateCapturePoints(16);
    level.UpdateCapturePoints(5000);
    ASSERT_EQ(level.GetCaptureHoldTimer(), 15000);
    b->Update(0);
    ASSERT_EQ(b->GetDirection(), 1);
    TakePacket();
    match->MP_SendCaptureCountdown(1);
    match->MP_SendCapturePointStates(1);
    EXPECT_TRUE(match->GetBroadcastPacket().empty());
    // 125 {15000, team 2}; 123 {A, 950000, idle, nobody}; 123 {B, 975000, towards team 2, slot 2}.
    EXPECT_EQ(match->GetPlayerPacket(1), (Bytes{125, 0x00, 0x00, 0x3A, 0x98, 2,            //
                                                 123, 0,    0x00, 0x0E, 0x7E, 0xF0, 1, 255, //
                                                 123, 1,    0x00, 0x0E, 0xE0, 0x98, 2, 2}));
    EXPECT_TRUE(match->GetPlayerPacket(0).empty());
    // A player outside the slots gets nothing.
    match->MP_SendCaptureCountdown(40);
    EXPECT_TRUE(match->GetPlayerPacket(40).empty());
}

TEST_F(CaptureRoundTest, AJoiningClientTakesTheServersCaptureState) {
    match.reset();
    match = std::make_unique<CaptureMatch>(false);
    for (int32_t slot = 0; slot < 3; ++slot) {
        match->GetPlayer(slot).playerIndex = slot;
        match->GetPlayer(slot).active = true;
        match->GetPlayer(slot).team = slot == 2 ? 2 : 1;
    }
    match->AddCapturePoint(a->GetOwner());
    match->AddCapturePoint(b->GetOwner());
    const uint8_t countdown[] = {125, 0x00, 0x00, 0x3A, 0x98, 1};
    EXPECT_TRUE(match->HandleCaptureCountdownMessage(countdown, sizeof countdown));
    EXPECT_EQ(level.GetCaptureHoldTimer(), 15000);
    EXPECT_EQ(level.GetCaptureHoldingTeam(), 1);
    // Progress field 500000 is 50.0: neutral, nobody told of an owner.
    const uint8_t neutral[] = {123, 0, 0x00, 0x07, 0xA1, 0x20, 0, 1};
    EXPECT_TRUE(match->HandleCapturePointStateMessage(neutral, sizeof neutral));
    EXPECT_EQ(a->GetProgress(), 50.0f);
    EXPECT_EQ(a->GetDirection(), -1);
    EXPECT_EQ(match->GetPlayer(1).currentCapturePoint, a->GetOwner()->GetHandle());
    EXPECT_TRUE(match->GetVoiceQueue().empty());
    // 2.5 is team 1's: its owner is announced (point B taken by the own team).
    const uint8_t owned[] = {123, 1, 0x00, 0x00, 0x61, 0xA8, 1, 255};
    EXPECT_TRUE(match->HandleCapturePointStateMessage(owned, sizeof owned));
    EXPECT_EQ(b->GetProgress(), 2.5f);
    EXPECT_EQ(b->GetOwnerTeam(), 1);
    EXPECT_EQ(match->GetVoiceQueue(),
              (std::vector<std::pair<int32_t, int32_t>>{{GameMpManager::kVoicePointTakenByOwn + 1, 0}}));

    // Values out of range stay on the scale; an unknown player is passed over.
    const uint8_t wild[] = {123, 0, 0xFF, 0xFF, 0xFF, 0xFF, 200, 12};
    EXPECT_TRUE(match->HandleCapturePointStateMessage(wild, sizeof wild));
    EXPECT_EQ(a->GetProgress(), 100.0f);
    EXPECT_EQ(a->GetDirection(), 1);
    EXPECT_EQ(match->GetPlayer(1).currentCapturePoint, a->GetOwner()->GetHandle());

    // Refused, and nothing changes: cut short, another type, an unknown point, a team that does not exist.
    const Bytes refusedStates[] = {{123, 0, 0, 0, 0, 0, 1}, {122, 0, 0, 0, 0, 0, 1, 255}, {123, 2, 0, 0, 0, 0, 1, 255}};
    for (const Bytes& message : refusedStates) {
        EXPECT_FALSE(match->HandleCapturePointStateMessage(message.data(), message.size()));
    }
    EXPECT_EQ(a->GetProgress(), 100.0f);
    const Bytes refusedCountdowns[] = {{125, 0, 0, 0, 1}, {124, 0, 0, 0, 1, 2}, {125, 0, 0, 0, 1, 3}};
    for (const Bytes& message : refusedCountdowns) {
        EXPECT_FALSE(match->HandleCaptureCountdownMessage(message.data(), message.size()));
    }
    EXPECT_EQ(level.GetCaptureHoldTimer(), 15000);
    EXPECT_EQ(level.GetCaptureHoldingTeam(), 1);
}

TEST_F(CaptureRoundTest, TheMatchStartResetsPointsHoldParticipantsAndScores) {
    a->SetProgress(5.0f, 1);
    b->SetProgress(5.0f, 1);
    level.UpdateCapturePoints(16);
    ASSERT_EQ(level.GetCaptureHoldTimer(), CLevel::kCaptureHoldMs);
    match->AwardRoundWon(1);
    MpPlayer& player = match->GetPlayer(1);
    player.currentCapturePoint = a->GetOwner()->GetHandle();
    player.carriedFlagId = 55;
    player.score = 300;
    player.volleyCount = 4;
    player.downed = true;
    player.triggerCountdownMs = -20;

    match->ResetMatchObjectives();
    EXPECT_EQ(a->GetProgress(), 50.0f);
    EXPECT_EQ(b->GetLastOwner(), 0);
    EXPECT_EQ(level.GetCaptureHoldTimer(), -1);
    EXPECT_EQ(level.GetCaptureHoldingTeam(), 0);
    EXPECT_EQ(match->GetTeamScore(1), 0);
    for (const MpPlayer& each : match->GetPlayers()) {
        EXPECT_EQ(each.currentCapturePoint.Get(), nullptr) << each.playerIndex;
        EXPECT_EQ(each.triggerCountdownMs, GameMpManager::kObjectiveCountdownMs) << each.playerIndex;
        EXPECT_EQ(each.carriedFlagId, 0) << each.playerIndex;
        EXPECT_EQ(each.score, 0) << each.playerIndex;
        EXPECT_EQ(each.volleyCount, 0) << each.playerIndex;
        EXPECT_FALSE(each.downed) << each.playerIndex;
    }
}

TEST_F(CCapturePointTest, ALevelWithoutPointsNeverHoldsThemAll) {
    level.UpdateCapturePoints(16);
    level.UpdateCapturePoints(30000);
    EXPECT_EQ(level.GetCaptureHoldTimer(), -1);
    EXPECT_EQ(match->GetTeamScore(1) + match->GetTeamScore(2), 0);
}

} // namespace
