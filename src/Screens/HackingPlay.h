#pragma once

#include "Screens/HackingBoard.h"

#include <cstdint>
#include <functional>

// The play of the hacking minigame on a loaded board: the packet that travels on its own at 150 px/s, the
// corners that the player turns by touch, and the end. It works in screen pixels from the board's place and
// cell size; the sounds it wants go to a player of sound names.
class HackingPlay {
public:
    // Packet states: start, ready, moving, turning at a corner, failure, success, end animation, finished.
    enum EPacketState : uint8_t {
        kStart = 0,
        kReady = 1,
        kMoving = 2,
        kTurning = 3,
        kFailure = 5,
        kSuccess = 6,
        kEndAnimation = 7,
        kFinished = 8
    };
    static constexpr int32_t kPixelsPerSecond = 150;
    static constexpr int32_t kEndAnimationMs = 1000;
    static constexpr int32_t kMaxFrameMs = 100;
    static constexpr int32_t kTapMs = 1000;
    static constexpr int32_t kSwipePixels = 10;
    static constexpr int32_t kSwipedHoldMs = 99999;

    static constexpr const char* kBounceSound = "sfx_hacking_bounce.wav";
    static constexpr const char* kFailedSound = "sfx_hacking_failed.wav";
    static constexpr const char* kSuccessSound = "sfx_hacking_success.wav";
    static constexpr const char* kSwitchSound = "sfx_hacking_switch_move.wav";

    struct SGeometry {
        int32_t boardX = 0;
        int32_t boardY = 0;
        int32_t boardWidth = 0;
        int32_t boardHeight = 0;
        int32_t packetSize = 0;
        int32_t CellWidth() const { return boardWidth / HackingBoard::kColumns; }
        int32_t CellHeight() const { return boardHeight / HackingBoard::kRows; }
    };

    using SoundPlayer = std::function<void(const char* name)>;

    HackingPlay() = default;
    // Takes the loaded board (its beams traced here) and the geometry; the packet waits at state 0.
    void Start(const HackingBoard& board, const SGeometry& geometry, SoundPlayer sounds);

    // One frame of play: the hold timer, then the packet step.
    void Tick(int32_t elapsedMs);
    // The packet step of a frame; the frame time counts within 0 to 100 ms.
    void Step(int32_t elapsedMs);

    // Touches in screen pixels.
    void Press(int32_t x, int32_t y);
    void Move(int32_t x, int32_t y);
    void Release();

    // The quit: failure at once.
    void Quit();

    bool IsFinished() const { return m_finished; }
    // 1 success, 0 failure or quit.
    uint8_t GetResult() const { return m_result; }
    EPacketState GetPacketState() const { return m_state; }
    bool HasFailed() const { return m_result == 0 && (m_state == kEndAnimation || m_state == kFinished); }
    int32_t GetPacketX() const { return m_x; }
    int32_t GetPacketY() const { return m_y; }
    int GetDirection() const { return m_direction; }
    int32_t GetEndAnimationMs() const { return m_endMs; }
    bool IsHolding() const { return m_holding; }
    int32_t GetHoldMs() const { return m_holdMs; }
    int GetPendingRotation() const { return m_pendingRotation; }
    int GetHeldRow() const { return m_heldRow; }
    int GetHeldColumn() const { return m_heldColumn; }
    int GetTurningRow() const { return m_turningRow; }
    int GetTurningColumn() const { return m_turningColumn; }
    const HackingBoard& GetBoard() const { return m_board; }
    const SGeometry& GetGeometry() const { return m_geometry; }
    // The centre of a cell in screen pixels.
    int32_t CellCentreX(int column) const;
    int32_t CellCentreY(int row) const;
    bool IsInsideBoard(int32_t x, int32_t y) const;

private:
    void StepMoving(int32_t distance);
    void StepTurning(int32_t distance);
    void StepEndAnimation(int32_t elapsedMs, int32_t distance);
    void Bounce(int row, int column);
    void MoveBy(int32_t distance);
    void ApplyRotation();
    bool IsTurningCell(int row, int column) const { return row == m_turningRow && column == m_turningColumn; }
    void PlaySound(const char* name) const;
    int RowAt(int32_t y) const;
    int ColumnAt(int32_t x) const;

    HackingBoard m_board;
    SGeometry m_geometry;
    SoundPlayer m_sounds;
    EPacketState m_state = kStart;
    bool m_finished = false;
    uint8_t m_result = 0;
    int32_t m_endMs = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int m_direction = 0;
    int32_t m_targetX = -1;
    int32_t m_targetY = -1;
    int m_turningRow = -1;
    int m_turningColumn = -1;
    int m_pendingRotation = 0;
    int m_heldRow = -1;
    int m_heldColumn = -1;
    int32_t m_pressX = 0;
    int32_t m_pressY = 0;
    bool m_holding = false;
    int32_t m_holdMs = 0;
};
