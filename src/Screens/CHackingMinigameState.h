#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>
#include <string>

// The hacking minigame that an interactive object opens over the level (state kind 5). It keeps the object's
// id and the board file it plays; when it ends it posts EvMinigame with the result and the object's id to the
// global event manager and leaves the stack at the frame's safe point. The board, its pieces and its play
// come with the minigame; until they do, the first frame ends it as a quit, so the level goes on and the
// object stays ready for another try.
class CHackingMinigameState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMissionComplete;

    explicit CHackingMinigameState(int32_t objectId) : m_objectId(objectId) {}

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    void Update() override;
    void Paint() override {}

    void SetBoardFile(const std::string& name) { m_boardFile = name; }
    const std::string& GetBoardFile() const { return m_boardFile; }
    int32_t GetObjectId() const { return m_objectId; }
    // Ends the game once: success, or failure and quit.
    void Finish(bool won);
    bool IsFinished() const { return m_finished; }

private:
    int32_t m_objectId;
    std::string m_boardFile;
    bool m_finished = false;
};
