/*
 * Plays the hacking game: Tick drives a state machine that moves a packet over the board, while
 * Press, Move and Release let the player turn corners under it. Start has to come first, as it
 * copies the board and the geometry. Both sides meet in the board's beam marks, which are traced
 * again after each turn, and in the turning cell, which locks the corner the packet is passing
 * through. A round ends with the result 1 at an exit, or 0 on failure or Quit.
 */
#include "Screens/HackingPlay.h"

#include <algorithm>
#include <utility>

namespace {

bool IsHorizontalMove(int direction) {
    return direction == 1 || direction == -1;
}

// Rounds towards minus infinity, so that a point left of or above the board gives a negative cell.
int FloorDivideCells(int32_t value, int32_t divisor) {
    if (divisor <= 0) {
        return -1;
    }
    // Plain division would turn -1 / 40 into 0, a cell on the board; this gives -1, and -41 gives
    // -2.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// Moves value towards target by at most step, never past it.
int32_t ApproachTarget(int32_t value, int32_t target, int32_t step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

} // namespace

void HackingPlay::Start(const HackingBoard& board, const SGeometry& geometry, SoundPlayer sounds) {
    *this = HackingPlay();
    m_board = board;
    m_geometry = geometry;
    m_sounds = std::move(sounds);
    // The movement reads the beam marks, so they must exist before the first step.
    m_board.TraceBeams();
}

int32_t HackingPlay::CellCentreX(int column) const {
    // A sixteenth of the board's width is half of one of its eight columns.
    return m_geometry.boardX + column * m_geometry.CellWidth() + m_geometry.boardWidth / 16;
}

int32_t HackingPlay::CellCentreY(int row) const {
    return m_geometry.boardY + row * m_geometry.CellHeight() + m_geometry.CellHeight() / 2;
}

bool HackingPlay::IsInsideBoard(int32_t x, int32_t y) const {
    return x >= m_geometry.boardX && x < m_geometry.boardX + m_geometry.boardWidth && y > m_geometry.boardY &&
           y < m_geometry.boardY + m_geometry.boardHeight;
}

int HackingPlay::RowAt(int32_t y) const {
    return FloorDivideCells(y - m_geometry.boardY, m_geometry.CellHeight());
}

int HackingPlay::ColumnAt(int32_t x) const {
    return FloorDivideCells(x - m_geometry.boardX, m_geometry.CellWidth());
}

void HackingPlay::PlaySound(const char* name) const {
    if (m_sounds) {
        m_sounds(name);
    }
}

void HackingPlay::Tick(int32_t elapsedMs) {
    if (m_holding && m_holdMs < kTapMs) {
        // The hold counts the real elapsed time, not the capped frame, and stops growing once it
        // is too long for a tap.
        m_holdMs += std::max(elapsedMs, 0);
    }
    Step(elapsedMs);
}

void HackingPlay::Step(int32_t elapsedMs) {
    // A long frame (a stall, a debugger) counts as 100 ms, so the packet never jumps over a cell.
    const int32_t frameMs = std::clamp(elapsedMs, 0, kMaxFrameMs);
    const int32_t cell = std::min(m_geometry.CellWidth(), m_geometry.CellHeight());
    // The fraction of a pixel is dropped, not carried to the next frame. The cap of one cell
    // matters when cells are small.
    const int32_t distance = std::min(frameMs * kPixelsPerSecond / 1000, std::max(cell, 0));
    switch (m_state) {
    case kStart: {
        int row = 0;
        int column = 0;
        // A board without a start ends at once as lost, with no sound and no end animation.
        if (!m_board.FindStart(&row, &column)) {
            m_result = 0;
            m_state = kFinished;
            m_finished = true;
            return;
        }
        m_x = CellCentreX(column);
        m_y = CellCentreY(row);
        m_direction = HackingBoard::DirectionOf(m_board.At(row, column)->parameter);
        m_state = kReady;
        return;
    }
    case kReady:
        m_state = kMoving;
        return;
    case kMoving:
        StepMoving(distance);
        return;
    case kTurning:
        StepTurning(distance);
        return;
    case kFailure:
        m_result = 0;
        m_state = kEndAnimation;
        m_endMs = kEndAnimationMs;
        PlaySound(kFailedSound);
        return;
    case kSuccess:
        m_result = 1;
        m_state = kEndAnimation;
        m_endMs = kEndAnimationMs;
        PlaySound(kSuccessSound);
        // Success plays its first slice of the end animation in this same step, whereas a failure
        // begins it on the next one.
        StepEndAnimation(frameMs, distance);
        return;
    case kEndAnimation:
        StepEndAnimation(frameMs, distance);
        return;
    case kFinished:
        m_finished = true;
        return;
    }
}

void HackingPlay::MoveBy(int32_t distance) {
    if (IsHorizontalMove(m_direction)) {
        m_x += m_direction * distance;
    } else {
        // Up is +2 and goes towards smaller y.
        m_y -= (m_direction / 2) * distance;
    }
}

void HackingPlay::StepMoving(int32_t distance) {
    const int row = RowAt(m_y);
    const int column = ColumnAt(m_x);
    // The look-ahead starts at the packet's centre and covers this frame's distance plus half the
    // packet. With cells 40 wide from 0, a packet of 20 at x 29 and a distance of 4, it reaches 43
    // and so tests column 1.
    const int32_t reach = distance + m_geometry.packetSize / 2;
    int leadRow = row;
    int leadColumn = column;
    if (IsHorizontalMove(m_direction)) {
        leadColumn = ColumnAt(m_x + m_direction * reach);
    } else {
        leadRow = RowAt(m_y - (m_direction / 2) * reach);
    }
    // Only a cell being entered is tested. A beam that lights the cell already holding the
    // packet's centre and leading edge does not end the game.
    if (leadRow == row && leadColumn == column) {
        MoveBy(distance);
        return;
    }
    const HackingBoard::SCell* ahead = m_board.At(leadRow, leadColumn);
    if (ahead == nullptr) {
        m_state = kFailure;
    } else if (ahead->type == 'E') {
        m_state = kSuccess;
        m_targetX = CellCentreX(leadColumn);
        m_targetY = CellCentreY(leadRow);
    } else if (ahead->lit != HackingBoard::kDark && ahead->type != 'A') {
        m_state = kFailure;
    } else if (ahead->type == '0') {
        MoveBy(distance);
    } else if (ahead->type == 'A' && HackingBoard::CornerJoins(ahead->parameter, -m_direction)) {
        // Remembering the corner keeps the player from turning it until the packet has passed its
        // centre.
        m_turningRow = leadRow;
        m_turningColumn = leadColumn;
        m_state = kTurning;
        MoveBy(distance);
    } else {
        Bounce(row, column);
    }
}

void HackingPlay::Bounce(int row, int column) {
    const int32_t half = m_geometry.packetSize / 2;
    const int32_t left = m_geometry.boardX + column * m_geometry.CellWidth();
    const int32_t top = m_geometry.boardY + row * m_geometry.CellHeight();
    switch (m_direction) {
    case 1:
        // Sets the packet's edge flush with the cell's side: a cell from 80 with width 40 and a
        // packet of 20 give x = 110.
        m_x = left + m_geometry.CellWidth() - half;
        break;
    case -1:
        m_x = left + half;
        break;
    case 2:
        m_y = top + half;
        break;
    default:
        m_y = top + m_geometry.CellHeight() - half;
        break;
    }
    const int movedTowards = m_direction;
    m_direction = -m_direction;
    PlaySound(kBounceSound);
    const HackingBoard::SCell* here = m_board.At(row, column);
    // The packet may bounce while leaving a corner. It then comes back in through the side it was
    // heading for, and if the corner still joins that side, it is led round again; otherwise it
    // goes straight back.
    if (here != nullptr && here->type == 'A' && HackingBoard::CornerJoins(here->parameter, movedTowards)) {
        m_turningRow = row;
        m_turningColumn = column;
        m_state = kTurning;
    }
}

void HackingPlay::StepTurning(int32_t distance) {
    const HackingBoard::SCell* corner = m_board.At(m_turningRow, m_turningColumn);
    // The distance left to the corner's centre, positive while the packet approaches from any
    // side: going down (-2) from y 40 to a centre at 45 gives (40 - 45) * -1 = 5.
    const int32_t remaining = IsHorizontalMove(m_direction) ? (CellCentreX(m_turningColumn) - m_x) * m_direction
                                                        : (m_y - CellCentreY(m_turningRow)) * (m_direction / 2);
    if (distance < remaining || corner == nullptr) {
        MoveBy(distance);
        return;
    }
    // Snapping to the centre keeps the packet on the line of the next cells; any distance beyond
    // the centre is dropped.
    m_x = CellCentreX(m_turningColumn);
    m_y = CellCentreY(m_turningRow);
    const int next = HackingBoard::CornerOtherSide(corner->parameter, -m_direction);
    m_direction = next != 0 ? next : -m_direction;
    m_turningRow = -1;
    m_turningColumn = -1;
    m_state = kMoving;
    PlaySound(kBounceSound);
}

void HackingPlay::StepEndAnimation(int32_t elapsedMs, int32_t distance) {
    if (m_endMs > 0) {
        m_endMs -= elapsedMs;
        // Only reaching an exit sets a target, so the packet glides to the exit's centre while the
        // time runs down.
        if (m_targetX >= 0 && m_targetY >= 0) {
            m_x = ApproachTarget(m_x, m_targetX, distance);
            m_y = ApproachTarget(m_y, m_targetY, distance);
        }
    }
    // Tested after the countdown, so the state changes in the step that uses up the time;
    // m_finished follows one step later.
    if (m_endMs <= 0) {
        m_state = kFinished;
    }
}

void HackingPlay::Quit() {
    m_result = 0;
    // m_state stays as it was, so the caller has to stop ticking: a later success step would write
    // the result again.
    m_finished = true;
}

void HackingPlay::Press(int32_t x, int32_t y) {
    if (m_finished || !IsInsideBoard(x, y)) {
        return;
    }
    const int row = RowAt(y);
    const int column = ColumnAt(x);
    const HackingBoard::SCell* cell = m_board.At(row, column);
    if (cell == nullptr || cell->type != 'A' || IsTurningCell(row, column)) {
        return;
    }
    m_holding = true;
    m_holdMs = 0;
    m_heldRow = row;
    m_heldColumn = column;
    m_pressX = x;
    m_pressY = y;
}

void HackingPlay::Move(int32_t x, int32_t y) {
    if (m_finished || !m_holding || !IsInsideBoard(x, y)) {
        return;
    }
    const int32_t dx = x - m_pressX;
    const int32_t dy = y - m_pressY;
    // Right or up is tested first, so a swipe both right and down counts as +1. The turn is only
    // noted here and applied on release.
    if (dx > kSwipePixels || dy < -kSwipePixels) {
        m_pendingRotation = 1;
        // kSwipedHoldMs must be no less than kTapMs, or Release would take the swipe for a tap and
        // replace its direction.
        m_holdMs = kSwipedHoldMs;
    } else if (dx < -kSwipePixels || dy > kSwipePixels) {
        m_pendingRotation = -1;
        m_holdMs = kSwipedHoldMs;
    } else {
        // Sliding back near the press point cancels the swipe; the hold time set by it stays.
        m_pendingRotation = 0;
    }
}

void HackingPlay::Release() {
    if (m_finished) {
        return;
    }
    // A short touch turns the corner by +1. A long hold without a swipe leaves 0 pending and turns
    // nothing.
    if (m_holding && m_holdMs < kTapMs) {
        m_pendingRotation = 1;
    }
    ApplyRotation();
    // A rotation refused (the corner began turning the packet) does not carry over to the next touch.
    m_pendingRotation = 0;
    m_holding = false;
    m_heldRow = -1;
    m_heldColumn = -1;
}

void HackingPlay::ApplyRotation() {
    // The lock is checked again because the packet may have entered the corner since the press.
    // Rotate stands last, as it already changes the board.
    if (m_pendingRotation == 0 || IsTurningCell(m_heldRow, m_heldColumn) ||
        !m_board.Rotate(m_heldRow, m_heldColumn, m_pendingRotation)) {
        return;
    }
    PlaySound(kSwitchSound);
    // The turned corner may send a beam elsewhere, and the packet's next step has to see the new
    // marks.
    m_board.TraceBeams();
    m_pendingRotation = 0;
}
