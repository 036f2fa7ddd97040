#pragma once

#include "Events/IEventRecv.h"
#include "Screens/HackingBoard.h"
#include "Screens/HackingPlay.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>
#include <memory>
#include <string>

class CButtonSpr;
class CDataStream;

// The hacking minigame that an interactive object opens over the level (state kind 5). It covers the whole
// screen: a packet crosses the board on its own while the player turns its corners by touch, away from the
// walls and the laser beams, to the exit. When it ends (success, failure or the quit button) it posts
// EvMinigame with the result and the object's id to the global event manager, gives the sound effects back
// and leaves the stack at the frame's safe point.
class CHackingMinigameState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMissionComplete;
    static constexpr const char* kSpriteFile = "minigame.bsprite";

    explicit CHackingMinigameState(int32_t objectId);
    ~CHackingMinigameState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    // The sprite, the geometry, the buttons, the board, the beams; the sound effects pause.
    int Enter() override;
    void Exit() override;
    // A frame with the application's frame time.
    void Update() override;
    void Paint() override;
    void Resume() override {}

    void SetBoardFile(const std::string& name) { m_boardFile = name; }
    const std::string& GetBoardFile() const { return m_boardFile; }
    int32_t GetObjectId() const { return m_objectId; }

    // Reads the board and starts the play on it with the geometry. A board cut short or without a start cell
    // is logged once and ends the game with result 0 at the next frame.
    bool LoadBoard(CDataStream& stream, const HackingPlay::SGeometry& geometry);
    // One frame of elapsedMs: the buttons, the help overlay, the end, or the play.
    void Frame(int32_t elapsedMs);
    // The touches, from the global event manager.
    void OnEvent(const EventRecord* event);
    // Ends the game at the next frame: success, or failure and quit.
    void Finish(bool won);
    bool IsFinished() const { return m_play.IsFinished() || m_forcedEnd; }
    // The result was posted and the state is leaving.
    bool HasLeft() const { return m_left; }
    void ShowHelp(bool shown);
    bool IsHelpShown() const { return m_helpShown; }
    const HackingPlay& GetPlay() const { return m_play; }

private:
    class CTouchReceiver : public IEventRecv {
    public:
        explicit CTouchReceiver(CHackingMinigameState& owner) : m_owner(owner) {}
        void OnEvent(const EventRecord* event, EventManager* /*sender*/) override { m_owner.OnEvent(event); }

    private:
        CHackingMinigameState& m_owner;
    };

    HackingPlay::SGeometry ComputeGeometry() const;
    void BuildButtons();
    // Reads the board file through the game's file system; a missing file is a board cut short.
    void OpenBoard(const HackingPlay::SGeometry& geometry);
    void PostResultAndLeave();
    void PaintBoard() const;

    int32_t m_objectId;
    std::string m_boardFile;
    CTouchReceiver m_receiver;
    HackingPlay m_play;
    std::unique_ptr<CButtonSpr> m_quitButton;
    std::unique_ptr<CButtonSpr> m_helpButton;
    std::unique_ptr<CButtonSpr> m_closeButton;
    bool m_helpShown = false;
    bool m_forcedEnd = false;
    uint8_t m_forcedResult = 0;
    bool m_left = false;
    bool m_spriteLoaded = false;
};
