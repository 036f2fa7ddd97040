// The hacking minigame's play: the packet on its own, the corners turned by touch, and the end.
#include "Screens/HackingPlay.h"

#include "Data/CDataStream.h"
#include "tools/level/HackingBoardWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// 64-pixel cells, the board away from the screen's corner, a 16-pixel packet.
constexpr int32_t kPlayBoardX = 100;
constexpr int32_t kPlayBoardY = 20;
constexpr int32_t kPlayCell = 64;
constexpr int32_t kPlayFrameMs = 16; // 2 pixels a frame

int32_t PlayCentreX(int column) {
    return kPlayBoardX + column * kPlayCell + kPlayCell / 2;
}
int32_t PlayCentreY(int row) {
    return kPlayBoardY + row * kPlayCell + kPlayCell / 2;
}

struct PlayFixture {
    explicit PlayFixture(const std::array<std::string, 6>& rows) {
        const std::string text = HackingBoardWriter::Text(rows);
        std::vector<char> bytes(text.begin(), text.end());
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        HackingBoard board;
        EXPECT_TRUE(board.Load(stream));
        HackingPlay::SGeometry geometry;
        geometry.boardX = kPlayBoardX;
        geometry.boardY = kPlayBoardY;
        geometry.boardWidth = 8 * kPlayCell;
        geometry.boardHeight = 6 * kPlayCell;
        geometry.packetSize = 16;
        play.Start(board, geometry, [this](const char* name) { sounds.emplace_back(name); });
    }
    // Steps until the condition holds; false if it never does within the frames.
    template <typename Condition>
    bool StepUntil(Condition condition, int frames = 1000) {
        for (int frame = 0; frame < frames; ++frame) {
            if (condition()) {
                return true;
            }
            play.Tick(kPlayFrameMs);
        }
        return condition();
    }
    void Tap(int row, int column) {
        play.Press(PlayCentreX(column), PlayCentreY(row));
        play.Release();
    }
    char Orientation(int row, int column) const { return play.GetBoard().At(row, column)->parameter; }
    int Count(const std::string& sound) const {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
    }

    HackingPlay play;
    std::vector<std::string> sounds;
};

TEST(HackingPlayTest, ThePacketStartsOnItsCellAndMovesTwoPixelsAFrame) {
    PlayFixture game({"D0000000"});
    game.play.Step(kPlayFrameMs);
    game.play.Step(kPlayFrameMs);
    EXPECT_EQ(game.play.GetPacketState(), HackingPlay::kMoving);
    EXPECT_EQ(game.play.GetPacketX(), PlayCentreX(0));
    EXPECT_EQ(game.play.GetPacketY(), PlayCentreY(0));
    game.play.Step(kPlayFrameMs);
    EXPECT_EQ(game.play.GetPacketX(), PlayCentreX(0) + 2);
    EXPECT_EQ(game.play.GetDirection(), 1);
}

TEST(HackingPlayTest, ALongFrameMovesThePacketAsFarAsOneOf100Ms) {
    PlayFixture slow({"D0000000"});
    PlayFixture stalled({"D0000000"});
    for (PlayFixture* game : {&slow, &stalled}) {
        game->play.Step(kPlayFrameMs);
        game->play.Step(kPlayFrameMs);
    }
    slow.play.Step(100);
    stalled.play.Step(5000);
    EXPECT_EQ(stalled.play.GetPacketX(), PlayCentreX(0) + 15);
    EXPECT_EQ(stalled.play.GetPacketX(), slow.play.GetPacketX());
}

TEST(HackingPlayTest, ACornerTurnsThePacketAtItsCentre) {
    // Bottom and left: entered from the left, the packet leaves downwards.
    PlayFixture game({"D000A3", "B0B000", "B0B000"});
    ASSERT_TRUE(game.StepUntil([&] { return game.play.GetPacketState() == HackingPlay::kTurning; }));
    EXPECT_EQ(game.play.GetTurningRow(), 0);
    EXPECT_EQ(game.play.GetTurningColumn(), 2);
    EXPECT_EQ(game.Count(HackingPlay::kBounceSound), 0);
    ASSERT_TRUE(game.StepUntil([&] { return game.play.GetDirection() == -2; }));
    EXPECT_EQ(game.play.GetPacketX(), PlayCentreX(2));
    EXPECT_EQ(game.play.GetPacketY(), PlayCentreY(0));
    EXPECT_EQ(game.play.GetTurningRow(), -1);
    EXPECT_EQ(game.Count(HackingPlay::kBounceSound), 1);
    game.play.Tick(kPlayFrameMs);
    EXPECT_EQ(game.play.GetPacketY(), PlayCentreY(0) + 2);
}

TEST(HackingPlayTest, ASideTheCornerDoesNotJoinBouncesThePacketBack) {
    // Top and right: the packet from the left meets its wall and goes back towards the start cell.
    PlayFixture game({"D000A1"});
    ASSERT_TRUE(game.StepUntil([&] { return game.play.GetDirection() == -1; }));
    EXPECT_EQ(game.Count(HackingPlay::kBounceSound), 1);
    EXPECT_EQ(game.play.GetPacketX(), kPlayBoardX + 2 * kPlayCell - 8);
    EXPECT_EQ(game.play.GetPacketState(), HackingPlay::kMoving);
}

TEST(HackingPlayTest, ABeamTurnedOntoTheChannelAheadLosesThePacketButNotOneOverItsOwnCell) {
    // A beam from column 5 of row 1 runs left to a corner under row 0; the tap turns that corner from top and
    // left to top and right, so the beam goes up through the channel above it. The packet is in column 1 then.
    struct Case {
        std::string row1;
        int cornerColumn;
        bool lost;
    };
    const Case cases[] = {
        {"B0B0A20000C2", 2, true},   // the beam lights column 2, ahead of the packet
        {"B0A2000000C2", 1, false},  // the beam lights column 1, under the packet
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.row1);
        PlayFixture game({"D000000000E0", test.row1});
        ASSERT_TRUE(game.StepUntil([&] { return game.play.GetPacketX() >= PlayCentreX(1) - 10; }));
        game.Tap(1, test.cornerColumn);
        EXPECT_EQ(game.Orientation(1, test.cornerColumn), '1');
        EXPECT_EQ(game.Count(HackingPlay::kSwitchSound), 1);
        EXPECT_NE(game.play.GetBoard().At(0, test.cornerColumn)->lit, HackingBoard::kDark);
        ASSERT_TRUE(game.StepUntil([&] { return game.play.GetPacketState() == HackingPlay::kFinished; }));
        EXPECT_EQ(game.play.GetResult(), test.lost ? 0 : 1);
        EXPECT_EQ(game.Count(HackingPlay::kFailedSound), test.lost ? 1 : 0);
        EXPECT_EQ(game.Count(HackingPlay::kSuccessSound), test.lost ? 0 : 1);
        EXPECT_EQ(game.play.HasFailed(), test.lost);
    }
}

TEST(HackingPlayTest, TheExitWinsAndThePacketGlidesToItsCentreForASecond) {
    PlayFixture game({"D000E0"});
    ASSERT_TRUE(game.StepUntil([&] { return game.play.GetPacketState() == HackingPlay::kEndAnimation; }));
    EXPECT_EQ(game.play.GetResult(), 1);
    EXPECT_EQ(game.Count(HackingPlay::kSuccessSound), 1);
    EXPECT_LT(game.play.GetPacketX(), PlayCentreX(2));
    int frames = 0;
    while (game.play.GetPacketState() == HackingPlay::kEndAnimation && frames < 200) {
        game.play.Tick(kPlayFrameMs);
        ++frames;
    }
    // 1000 ms of 16-ms frames, the first taken with the success itself.
    EXPECT_EQ(frames, 62);
    EXPECT_EQ(game.play.GetPacketX(), PlayCentreX(2));
    EXPECT_EQ(game.play.GetPacketY(), PlayCentreY(0));
    EXPECT_FALSE(game.play.IsFinished());
    game.play.Tick(kPlayFrameMs);
    EXPECT_TRUE(game.play.IsFinished());
}

TEST(HackingPlayTest, LeavingTheBoardLosesThePacket) {
    PlayFixture game({"D1"});
    ASSERT_TRUE(game.StepUntil([&] { return game.play.IsFinished(); }));
    EXPECT_EQ(game.play.GetResult(), 0);
    EXPECT_EQ(game.Count(HackingPlay::kFailedSound), 1);
}

TEST(HackingPlayTest, TapsAndSwipesTurnCornersButALongStillHoldDoesNot) {
    struct Touch {
        const char* what;
        int32_t holdMs;
        int32_t dx;
        int32_t dy;
        char orientation; // of the corner, '1' before
    };
    const Touch touches[] = {
        {"tap", 0, 0, 0, '0'},
        {"swipe right after a long hold", 1500, 11, 0, '0'},
        {"swipe up", 0, 0, -11, '0'},
        {"swipe left", 0, -11, 0, '2'},
        {"swipe down after a long hold", 1500, 0, 11, '2'},
        {"long hold moving a little", 1500, 3, -4, '1'},
        {"long hold", 1500, 0, 0, '1'},
        {"tap moving ten pixels", 0, 10, 0, '0'},
    };
    for (const Touch& touch : touches) {
        SCOPED_TRACE(touch.what);
        // The packet bounces for ever between a block and its start cell.
        PlayFixture game({"B000D2", "", "", "B0B0B0A1"});
        game.play.Press(PlayCentreX(3), PlayCentreY(3));
        for (int32_t held = 0; held < touch.holdMs; held += 100) {
            game.play.Tick(100);
        }
        if (touch.holdMs > 0) {
            EXPECT_EQ(game.play.GetHoldMs(), 1000);
        }
        game.play.Move(PlayCentreX(3) + touch.dx, PlayCentreY(3) + touch.dy);
        game.play.Release();
        EXPECT_EQ(game.Orientation(3, 3), touch.orientation);
        EXPECT_EQ(game.Count(HackingPlay::kSwitchSound), touch.orientation == '1' ? 0 : 1);
        EXPECT_FALSE(game.play.IsHolding());
        EXPECT_EQ(game.play.GetPendingRotation(), 0);
        EXPECT_FALSE(game.play.IsFinished());
    }
}

TEST(HackingPlayTest, TheCornerTurningThePacketNeverTurns) {
    PlayFixture game({"D000A3", "B0B000"});
    ASSERT_TRUE(game.StepUntil([&] { return game.play.GetPacketState() == HackingPlay::kTurning; }));
    game.Tap(0, 2);
    game.play.Press(PlayCentreX(2), PlayCentreY(0));
    game.play.Move(PlayCentreX(2) + 20, PlayCentreY(0));
    game.play.Release();
    EXPECT_EQ(game.Orientation(0, 2), '3');
    EXPECT_EQ(game.Count(HackingPlay::kSwitchSound), 0);
    // Touches off the board or on other pieces do nothing either.
    game.play.Press(kPlayBoardX - 1, PlayCentreY(0));
    game.play.Release();
    game.Tap(0, 0);
    EXPECT_EQ(game.Count(HackingPlay::kSwitchSound), 0);
}

TEST(HackingPlayTest, TheQuitEndsTheGameAsALossAndTouchesAreIgnoredAfter) {
    PlayFixture game({"B000D2", "", "", "B0B0B0A1"});
    game.play.Quit();
    EXPECT_TRUE(game.play.IsFinished());
    EXPECT_EQ(game.play.GetResult(), 0);
    game.Tap(3, 3);
    EXPECT_EQ(game.Orientation(3, 3), '1');
}

} // namespace
