// The hacking board: its file, its beams and its corners.
#include "Screens/HackingBoard.h"

#include "Data/CDataStream.h"
#include "tools/level/HackingBoardWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool LoadBoardText(HackingBoard& board, const std::string& text) {
    std::vector<char> bytes(text.begin(), text.end());
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    return board.Load(stream);
}

HackingBoard TracedBoard(const std::array<std::string, 6>& rows) {
    HackingBoard board;
    EXPECT_TRUE(LoadBoardText(board, HackingBoardWriter::Text(rows)));
    board.TraceBeams();
    return board;
}

TEST(HackingBoardTest, ReadsRowsOfEightCellsEachEndedByItsLineFeed) {
    // Fixed bytes: a row of corners 0 to 3 twice ended by CR LF, a row with a blank before a bare LF and
    // junk after its eighth cell, then the rest.
    const std::string text = "A0 A1 A2 A3 A0 A1 A2 A3\r\n"
                             "D2 00 B0 C1 E0 00 00 00 junk\n"
                             "00 00 00 00 00 00 00 00\r\n"
                             "00 00 00 00 00 00 00 00\r\n"
                             "00 00 00 00 00 00 00 00\r\n"
                             "00 00 00 00 00 00 00 B0";
    HackingBoard board;
    ASSERT_TRUE(LoadBoardText(board, text));
    for (int column = 0; column < HackingBoard::kColumns; ++column) {
        EXPECT_EQ(board.At(0, column)->type, 'A');
        EXPECT_EQ(board.At(0, column)->parameter, static_cast<char>('0' + column % 4));
    }
    EXPECT_EQ(board.At(1, 0)->type, 'D');
    EXPECT_EQ(board.At(1, 0)->parameter, '2');
    EXPECT_EQ(board.At(1, 3)->type, 'C');
    EXPECT_EQ(board.At(1, 7)->type, '0');
    EXPECT_EQ(board.At(2, 0)->type, '0');
    EXPECT_EQ(board.At(5, 7)->type, 'B');
    EXPECT_EQ(board.At(6, 0), nullptr);
    EXPECT_EQ(board.At(0, -1), nullptr);

    // The same board behind a "DICT" header reads the same.
    CDataStream dict(256);
    dict.WriteHeader(false);
    dict.WriteBytes(text.data(), static_cast<int>(text.size()));
    dict.WriteDictionary();
    dict.SetPosition(0);
    HackingBoard fromDict;
    ASSERT_TRUE(fromDict.Load(dict));
    EXPECT_EQ(fromDict.At(1, 0)->type, 'D');
    EXPECT_EQ(fromDict.At(5, 7)->type, 'B');
}

TEST(HackingBoardTest, RefusesABoardCutShortOrWithoutAStart) {
    const std::string whole = HackingBoardWriter::Text({"D0"});
    HackingBoard board;
    EXPECT_TRUE(LoadBoardText(board, whole));
    const std::vector<std::string> refused = {
        "",
        whole.substr(0, 40),
        whole.substr(0, whole.size() - 3), // the last cell lacks its parameter
        HackingBoardWriter::Text({"00000000E0"}),
    };
    for (const std::string& text : refused) {
        EXPECT_FALSE(LoadBoardText(board, text)) << text.size() << " bytes";
    }
}

TEST(HackingBoardTest, CrossingBeamsMarkBothAndShowTheCrossFrame) {
    // A beam down column 2 from row 0 and one along row 2 from column 0.
    const HackingBoard board = TracedBoard({"D0B0C3", "0000000000000000", "C00000000000B0B0", "0000000000000000"});
    EXPECT_EQ(board.At(1, 2)->lit, HackingBoard::kVertical);
    EXPECT_EQ(board.At(2, 1)->lit, HackingBoard::kHorizontal);
    EXPECT_EQ(board.At(2, 2)->lit, HackingBoard::kCrossed);
    EXPECT_EQ(HackingBoard::BeamFrame(board.At(2, 2)->lit), 29);
    EXPECT_EQ(board.At(3, 2)->lit, HackingBoard::kVertical);
    // The beams end at the block and at the board's edge.
    EXPECT_EQ(board.At(2, 6)->lit, HackingBoard::kDark);
    EXPECT_EQ(board.At(5, 2)->lit, HackingBoard::kDark);
}

TEST(HackingBoardTest, ACornerEnteredThroughItsSideBendsTheBeamElseStopsIt) {
    struct Case {
        std::string row;    // row 2, with the corner in column 3
        char orientation;
        uint8_t cornerMark; // 0: the beam stops at the corner
        int litRow;         // the cell after the corner (row, column 3) when the beam goes on
    };
    const Case cases[] = {
        {"C00000A1", '1', 0, 0},   // top and right: entered from the left, stopped
        {"C00000A2", '2', 7, 1},   // top and left: out through the top
        {"C00000A3", '3', 6, 3},   // bottom and left: out through the bottom
        {"C00000A0", '0', 0, 0},   // bottom and right: stopped
        {"B0B0B0A0000000C2", '0', 5, 3}, // from the right
        {"B0B0B0A1000000C2", '1', 4, 1},
        {"C000B0A2", '2', 0, 0},     // a block stops the beam before the corner
    };
    for (const Case& test : cases) {
        const HackingBoard board = TracedBoard({"D0", "B0B0B000", test.row, "B0B0B000"});
        SCOPED_TRACE(test.row);
        EXPECT_EQ(board.At(2, 3)->parameter, test.orientation);
        EXPECT_EQ(board.At(2, 3)->lit, test.cornerMark);
        if (test.cornerMark != 0) {
            EXPECT_EQ(board.At(test.litRow, 3)->lit, HackingBoard::kVertical);
        } else {
            EXPECT_EQ(board.At(1, 3)->lit, HackingBoard::kDark);
            EXPECT_EQ(board.At(3, 3)->lit, HackingBoard::kDark);
        }
    }
}

TEST(HackingBoardTest, CornersTurnBothWaysAndShowTheirFrames) {
    EXPECT_EQ(HackingBoard::RotatedOrientation('1', 1), '0');
    EXPECT_EQ(HackingBoard::RotatedOrientation('0', 1), '3');
    EXPECT_EQ(HackingBoard::RotatedOrientation('3', -1), '0');
    EXPECT_EQ(HackingBoard::RotatedOrientation('3', 0), '3');
    HackingBoard board = TracedBoard({"D0A2"});
    EXPECT_TRUE(board.Rotate(0, 1, -1));
    EXPECT_EQ(board.At(0, 1)->parameter, '3');
    EXPECT_FALSE(board.Rotate(0, 0, 1));
    EXPECT_FALSE(board.Rotate(-1, 9, 1));
    EXPECT_EQ(HackingBoard::PieceFrame('A', '3', false), 8);
    EXPECT_EQ(HackingBoard::PieceFrame('C', '2', false), 21);
    EXPECT_EQ(HackingBoard::PieceFrame('E', '0', true), 31);
    EXPECT_EQ(HackingBoard::PieceFrame('0', '0', false), -1);
}

} // namespace
