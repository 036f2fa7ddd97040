// The announcer's queue (priority order, three lines a burst a second apart) and the quick chat (message 130):
// who sees a line, whose indicator runs, the host's relay that never goes back to the sender, and the chat
// numbers the table does not hold.
#include "ChatFixture.h"
#include "Level/CLevel.h"
#include "LoopbackSession.h"
#include "Multiplayer/AnnouncerQueue.h"
#include "Objects/Records/CComponentMPSoundFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tests::LoopbackSession;

VoiceQueueEntry Line(const char* stream, int32_t priority, uint32_t queuedAtMs) {
    VoiceQueueEntry line;
    line.stream = stream;
    line.priority = priority;
    line.queuedAtMs = queuedAtMs;
    return line;
}

// Runs the announcer frame by frame (33 ms) and notes when each stream started.
struct AnnouncerRun {
    AnnouncerQueue queue;
    int32_t now = 0;
    std::vector<std::pair<std::string, int32_t>> started;
    void Frames(int count, int32_t lengthMs) {
        for (int i = 0; i < count; ++i) {
            now += 33;
            queue.Update(33, [&](const std::string& stream) {
                started.emplace_back(stream, now);
                return lengthMs;
            });
        }
    }
};

TEST(AnnouncerQueueTest, FourLinesAtOnceThreePlayASecondApartAndTheFourthIsDropped) {
    AnnouncerRun run;
    for (const char* stream : {"a", "b", "c", "d"}) {
        run.queue.Add(Line(stream, 0, 100));
    }
    run.Frames(300, 500);
    ASSERT_EQ(run.started.size(), 3u);
    EXPECT_EQ(run.started[0].first, "a");
    EXPECT_EQ(run.started[1].first, "b");
    EXPECT_EQ(run.started[2].first, "c");
    // Each next line waits out the last one's 500 ms and a second of silence (in whole frames).
    for (size_t i = 1; i < run.started.size(); ++i) {
        const int32_t gap = run.started[i].second - run.started[i - 1].second;
        EXPECT_GE(gap, 1500);
        EXPECT_LT(gap, 1500 + 33);
    }
    EXPECT_TRUE(run.queue.GetEntries().empty()) << "the fourth went with the burst";
    EXPECT_EQ(run.queue.GetBurstCount(), 0);

    // After the burst a new line plays again.
    run.queue.Add(Line("e", 0, 200));
    run.Frames(2, 500);
    ASSERT_EQ(run.started.size(), 4u);
    EXPECT_EQ(run.started.back().first, "e");
}

TEST(AnnouncerQueueTest, LowerPriorityFirstAndWithinOneTheLaterQueuedFirst) {
    AnnouncerQueue queue;
    queue.Add(Line("old", 2, 100));
    queue.Add(Line("new", 2, 300));
    queue.Add(Line("urgent", 1, 200));
    std::vector<std::string> order;
    for (const VoiceQueueEntry& line : queue.GetEntries()) {
        order.push_back(line.stream);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"urgent", "new", "old"}));
}

// A session whose announcer streams are noted instead of played.
class AnnouncingSession : public LoopbackSession {
public:
    using LoopbackSession::LoopbackSession;
    int32_t PlayAnnouncerStream(const std::string& stream) override {
        played.push_back(stream);
        return 200;
    }
    std::vector<std::string> played;
};

TEST(AnnouncerQueueTest, AnEntryNumberQueuesTheSoundFilesLineWithItsPriority) {
    auto wire = std::make_shared<tests::LoopbackWire>();
    AnnouncingSession session(true, wire, std::make_shared<tests::LoopbackWire>());
    CComponentMPSoundFiles files;
    files.lines[25].sound = "flag_taken.wav";
    files.lines[25].value = 3;
    files.lines[42].sound = "point_a.wav";
    files.lines[42].value = 1;
    session.SetManagerData(GameMpManager::kSoundFilesTemplate, CComponentMPSoundFiles::kTypeId, &files);
    session.AddVoiceQueueEntry(25, 0);
    session.AddVoiceQueueEntry(42, 0);
    ASSERT_EQ(session.GetAnnouncer().GetEntries().size(), 2u);
    EXPECT_EQ(session.GetAnnouncer().GetEntries()[0].stream, "point_a.wav") << "priority 1 before 3";
    EXPECT_EQ(session.GetAnnouncer().GetEntries()[0].entry, 42);
    for (int frame = 0; frame < 60; ++frame) {
        session.UpdateAnnouncer(33);
    }
    EXPECT_EQ(session.played, (std::vector<std::string>{"point_a.wav", "flag_taken.wav"}));
}

class QuickChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.AddPlayerDetails("third", 2, 2, nullptr);
        host.SetPlayerStatusActive(2);
        for (LoopbackSession* device : {&host, &client}) {
            device->SetManagerData(GameMpManager::kChatTemplateId, CComponentMPChatInfo::kTypeId, &chat);
            for (int32_t id = 0; id < 3; ++id) {
                device->GetPlayer(id).active = true;
            }
            // The host's player 0 and the third player are on team 2, the client's player 1 on team 1.
            device->GetPlayer(0).team = 2;
            device->GetPlayer(1).team = 1;
            device->GetPlayer(2).team = 2;
        }
        level.SetUi(std::make_unique<tests::ChatBoardUi>());
    }
    tests::ChatBoardUi& Board() { return static_cast<tests::ChatBoardUi&>(*level.GetUi()); }
    // What the device's chat board shows after it handled what reached it.
    std::vector<std::pair<int32_t, int32_t>> Receive(LoopbackSession& device) {
        Board().lines.clear();
        device.UpdateTransport();
        device.HandleincomingMessages();
        return Board().lines;
    }

    tests::ChatTextHost texts;
    CComponentMPChatInfo chat = tests::ChatPhrases();
    CLevel level;
    std::shared_ptr<tests::LoopbackWire> toClient = std::make_shared<tests::LoopbackWire>();
    std::shared_ptr<tests::LoopbackWire> toHost = std::make_shared<tests::LoopbackWire>();
    LoopbackSession host{true, toClient, toHost};
    LoopbackSession client{false, toHost, toClient};
};

TEST_F(QuickChatTest, ATeamTwoLineShowsOnTeamTwoBoardsOnlyAndTheIndicatorRunsEverywhere) {
    // The host's player 0 says 1601 to its team 2: {130, team 2, player 0, 1601}.
    host.MP_SendChatMessage(0, 2, 1601);
    ASSERT_FALSE(toClient->empty());
    EXPECT_TRUE(Receive(client).empty()) << "team 1 does not see it";
    EXPECT_EQ(client.GetPlayer(0).chatIndicatorMs, GameMpManager::kChatIndicatorMs);

    // The client's line to everybody reaches the host's board, and only the third player's packet.
    client.MP_SendChatMessage(1, 0, 1600);
    EXPECT_EQ(Receive(host), (std::vector<std::pair<int32_t, int32_t>>{{1, 1600}}));
    EXPECT_EQ(host.GetPlayer(1).chatIndicatorMs, GameMpManager::kChatIndicatorMs);
    EXPECT_EQ(host.GetPlayerPacket(2), (std::vector<uint8_t>{130, 0, 1, 0, 0, 0x06, 0x40}));
    EXPECT_TRUE(host.GetPlayerPacket(1).empty()) << "never back to its sender";

    // The indicator runs out with the frames.
    for (int frame = 0; frame < 61; ++frame) {
        host.UpdateAnnouncer(33);
    }
    EXPECT_LE(host.GetPlayer(1).chatIndicatorMs, 0);
}

TEST_F(QuickChatTest, AChatNumberThePhrasesDoNotHoldIsRefusedAndNotPassedOn) {
    client.MP_SendChatMessage(1, 0, 1602);
    EXPECT_TRUE(Receive(host).empty());
    EXPECT_EQ(host.GetPlayer(1).chatIndicatorMs, 0);
    EXPECT_TRUE(host.GetPlayerPacket(2).empty());
    EXPECT_FALSE(host.IsKnownChatMessage(-1));
    EXPECT_TRUE(host.IsKnownChatMessage(1601));
}

} // namespace
