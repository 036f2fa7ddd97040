#pragma once

#include <array>
#include <cstdint>

class CDataStream;

// The hacking minigame's board: 6 rows of 8 cells, each a type character, a parameter character and the
// beam mark traced over it. Types: '0' channel, 'A' corner (parameter: orientation), 'B' block, 'C' beam
// source (parameter: direction), 'D' the packet's start (parameter: direction), 'E' exit.
//
// Directions are signed: +1 right, +2 up, -1 left, -2 down; the side of a cell is named by the direction
// that leaves through it. Corner orientations join two sides: '0' bottom and right, '1' top and right,
// '2' top and left, '3' bottom and left.
class HackingBoard {
public:
    static constexpr int kRows = 6;
    static constexpr int kColumns = 8;

    // Beam marks: 0 dark, 1 horizontal, 2 vertical, 3 both; 4 to 7 on a corner of orientation '1', '0',
    // '3', '2'.
    enum : uint8_t { kDark = 0, kHorizontal = 1, kVertical = 2, kCrossed = 3 };

    struct SCell {
        char type = '0';
        char parameter = '0';
        uint8_t lit = kDark;
    };

    // Reads a board file: after the optional "DICT" header, for each row eight cells of a type byte, a
    // parameter byte and a separator (absent at the end of the file), then the rest of the row up to and
    // including its line feed. False when the file ends inside a cell or holds no start cell 'D'.
    bool Load(CDataStream& stream);

    bool IsOnBoard(int row, int column) const {
        return row >= 0 && row < kRows && column >= 0 && column < kColumns;
    }
    // The cell, or nullptr off the board.
    const SCell* At(int row, int column) const;
    SCell* At(int row, int column);
    // The first start cell 'D' in row order; false if there is none.
    bool FindStart(int* row, int* column) const;

    // Lights every cell that a beam crosses, from each source in row order.
    void TraceBeams();
    // Turns a corner: +1 one step down ('1' to '0', '0' to '3'), -1 one step up. False if the cell is no corner.
    bool Rotate(int row, int column, int step);

    // The direction of a parameter character '0'..'3' (right, up, left, down); 0 for any other character.
    static int DirectionOf(char parameter);
    // The orientation that a corner shows after a turn of step.
    static char RotatedOrientation(char orientation, int step);
    // True if a corner of the orientation joins the side that leaves in the direction.
    static bool CornerJoins(char orientation, int side);
    // The corner's other side than the one given (0 if the corner does not join it).
    static int CornerOtherSide(char orientation, int side);
    // The corner's beam mark (4 to 7).
    static uint8_t CornerMark(char orientation);
    // The sheet frame of a cell's piece (-1 for a channel, which the board picture shows); an exit shows its
    // success frames during the success animation.
    static int PieceFrame(char type, char parameter, bool successAnimation);
    // The sheet frame of a beam mark, painted over the cell's centre; -1 when dark.
    static int BeamFrame(uint8_t lit);
    // The cell one step away in the direction.
    static void StepCell(int direction, int* row, int* column);

private:
    std::array<SCell, kRows * kColumns> m_cells{};
};
