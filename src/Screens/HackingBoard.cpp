/*
 * Holds the puzzle's cells, follows the beams through them and translates cells and marks into
 * sheet frames. Load fills the types and parameters, and TraceBeams derives the beam marks from
 * them. Rotate changes only a corner's parameter, so the marks are out of date until TraceBeams
 * runs again.
 */
#include "Screens/HackingBoard.h"

#include "Data/CDataStream.h"

#include <algorithm>
#include <iterator>

namespace {

// Opposite directions are negatives of each other, so -direction names the side through which a
// beam or packet enters the next cell. 0 stays free for "no direction".
constexpr int kBeamRight = 1;
constexpr int kBeamUp = 2;
constexpr int kBeamLeft = -1;
constexpr int kBeamDown = -2;

bool BoardStreamAtEnd(const CDataStream& stream) {
    return stream.GetPosition() >= stream.GetDataEnd();
}

bool IsVerticalBeam(int direction) {
    return direction == kBeamUp || direction == kBeamDown;
}

} // namespace

bool HackingBoard::Load(CDataStream& stream) {
    // Every cell goes back to a dark channel first. A load that fails midway leaves the cells read
    // so far in place.
    m_cells.fill(SCell{});
    stream.ReadHeader();
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // A file that ends inside a cell is cut short: nothing past it is read.
            if (BoardStreamAtEnd(stream)) {
                return false;
            }
            SCell& cell = m_cells[static_cast<size_t>(row * kColumns + column)];
            cell.type = static_cast<char>(stream.ReadByte());
            if (BoardStreamAtEnd(stream)) {
                return false;
            }
            cell.parameter = static_cast<char>(stream.ReadByte());
            if (!BoardStreamAtEnd(stream)) {
                stream.ReadByte();
            }
        }
        // The eighth cell's separator has been read already, so the line feed must follow it. A
        // line feed in the separator's own place would make this loop skip the next row.
        while (!BoardStreamAtEnd(stream) && stream.ReadByte() != '\n') {
        }
    }
    int row = 0;
    int column = 0;
    return FindStart(&row, &column);
}

const HackingBoard::SCell* HackingBoard::At(int row, int column) const {
    return IsOnBoard(row, column) ? &m_cells[static_cast<size_t>(row * kColumns + column)] : nullptr;
}

HackingBoard::SCell* HackingBoard::At(int row, int column) {
    return IsOnBoard(row, column) ? &m_cells[static_cast<size_t>(row * kColumns + column)] : nullptr;
}

bool HackingBoard::FindStart(int* row, int* column) const {
    for (int index = 0; index < kRows * kColumns; ++index) {
        // Index 19 is row 2, column 3. When no start is found, the outputs stay untouched.
        if (m_cells[static_cast<size_t>(index)].type == 'D') {
            *row = index / kColumns;
            *column = index % kColumns;
            return true;
        }
    }
    return false;
}

void HackingBoard::TraceBeams() {
    // Marks from the previous trace must go first, or cells that a beam no longer reaches would
    // stay lit.
    for (SCell& cell : m_cells) {
        cell.lit = kDark;
    }
    for (int source = 0; source < kRows * kColumns; ++source) {
        if (m_cells[static_cast<size_t>(source)].type != 'C') {
            continue;
        }
        // A source whose parameter is not '0' to '3' gets direction 0 and casts no beam.
        int direction = DirectionOf(m_cells[static_cast<size_t>(source)].parameter);
        int row = source / kColumns;
        int column = source % kColumns;
        // A beam crosses each cell at most once per direction, so a closed loop of corners ends too.
        for (int steps = 0; direction != 0 && steps < kRows * kColumns * 4; ++steps) {
            StepCell(direction, &row, &column);
            SCell* cell = At(row, column);
            if (cell == nullptr) {
                break;
            }
            if (cell->type == '0') {
                const uint8_t mark = IsVerticalBeam(direction) ? kVertical : kHorizontal;
                // A second beam along the same axis keeps the mark, one across it makes the cell
                // crossed, and a crossed cell stays crossed.
                cell->lit = (cell->lit == kDark || cell->lit == mark) ? mark : uint8_t{kCrossed};
            } else if (cell->type == 'A' && CornerJoins(cell->parameter, -direction)) {
                cell->lit = CornerMark(cell->parameter);
                // A beam going right (+1) enters through the left side (-1); a corner '3' joins
                // left and bottom, so it leaves downwards (-2).
                direction = CornerOtherSide(cell->parameter, -direction);
            } else {
                // Blocks, sources, starts, exits and corners that do not join the beam's side stop
                // it and are not lit by it.
                break;
            }
        }
    }
}

bool HackingBoard::Rotate(int row, int column, int step) {
    SCell* cell = At(row, column);
    if (cell == nullptr || cell->type != 'A') {
        return false;
    }
    cell->parameter = RotatedOrientation(cell->parameter, step);
    return true;
}

int HackingBoard::DirectionOf(char parameter) {
    switch (parameter) {
    case '0':
        return kBeamRight;
    case '1':
        return kBeamUp;
    case '2':
        return kBeamLeft;
    case '3':
        return kBeamDown;
    default:
        return 0;
    }
}

char HackingBoard::RotatedOrientation(char orientation, int step) {
    if (orientation < '0' || orientation > '3' || step == 0) {
        return orientation;
    }
    const int value = orientation - '0';
    // Adding 3 modulo 4 steps down without a negative value: '0' becomes '3' and '1' becomes '0'.
    // Only the sign of step counts, not its size.
    return static_cast<char>('0' + (step > 0 ? (value + 3) % 4 : (value + 1) % 4));
}

bool HackingBoard::CornerJoins(char orientation, int side) {
    return CornerOtherSide(orientation, side) != 0;
}

int HackingBoard::CornerOtherSide(char orientation, int side) {
    int first = 0;
    int second = 0;
    switch (orientation) {
    case '0':
        first = kBeamDown;
        second = kBeamRight;
        break;
    case '1':
        first = kBeamUp;
        second = kBeamRight;
        break;
    case '2':
        first = kBeamUp;
        second = kBeamLeft;
        break;
    case '3':
        first = kBeamDown;
        second = kBeamLeft;
        break;
    default:
        return 0;
    }
    if (side == first) {
        return second;
    }
    return side == second ? first : 0;
}

uint8_t HackingBoard::CornerMark(char orientation) {
    switch (orientation) {
    case '1':
        return 4;
    case '0':
        return 5;
    case '3':
        return 6;
    case '2':
        return 7;
    default:
        return kDark;
    }
}

void HackingBoard::StepCell(int direction, int* row, int* column) {
    switch (direction) {
    case kBeamRight:
        ++*column;
        break;
    case kBeamLeft:
        --*column;
        break;
    case kBeamUp:
        // Rows are numbered downwards, so up lowers the row. Nothing is checked here; the result
        // may lie off the board, where At returns null.
        --*row;
        break;
    case kBeamDown:
        ++*row;
        break;
    default:
        break;
    }
}

int HackingBoard::PieceFrame(char type, char parameter, bool successAnimation) {
    // Parameters out of range take the nearest valid frame. A corner '3' gives frame 8; an exit
    // '2' gives 12, or 33 during the success animation.
    const int value = std::clamp(parameter - '0', 0, 3);
    switch (type) {
    case 'A':
        return 2 + 2 * value;
    case 'B':
    case 'D':
        return 14;
    case 'C':
        return 19 + value;
    case 'E':
        return (successAnimation ? 31 : 10) + value;
    default:
        return -1;
    }
}

int HackingBoard::BeamFrame(uint8_t lit) {
    // For corners the order works out as 25 plus the orientation: orientation '2' has mark 7 and
    // frame 27.
    static constexpr int kFrames[] = {-1, 23, 24, 29, 26, 25, 28, 27};
    return lit < std::size(kFrames) ? kFrames[lit] : -1;
}
