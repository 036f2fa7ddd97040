#pragma once

#include "HUD/CTutorialStepPopup.h"

#include "vantor/core/vector3d.h"

#include <memory>

class CSpriteAnimPlayer;

// "StartMoveTutorial": the player is turned towards the tutorial's facing object (when it is in the player's
// zone), then the hint on the move control shows until the player starts to move; the step ends once the
// player has walked the tutorial's distance from where it started. The level's skip button may end it.
class CMoveTutorial : public CTutorialStepPopup {
public:
    static constexpr int kHintAnimation = 0;

    explicit CMoveTutorial(CLevel* level);
    ~CMoveTutorial() override;

    void Start(int32_t value) override;
    void OnTextFinished() override;
    void Update(float elapsedMs) override;
    void Draw() override;
    void Stop() override;

    const CSpriteAnimPlayer* GetHint() const { return m_hint.get(); }

private:
    void TurnTowardsFacingObject();
    CButton* Control() const;

    std::unique_ptr<CSpriteAnimPlayer> m_hint;
    vantor::core::vector3df m_startPosition;
    bool m_moving = false;
};
