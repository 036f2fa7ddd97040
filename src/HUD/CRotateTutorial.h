#pragma once

#include "HUD/CTutorialStepPopup.h"
#include "Objects/CHandleTable.h"

#include "vantor/core/vector3d.h"

#include <memory>

class CSpriteAnimPlayer;

// "StartRotateTutorial": teaches looking around. With the tutorial's target object the player must bring the
// view within the first and then the second angle of it; without one (or once it is gone) the player must turn
// by the turn angle from where the view pointed (the jeep's direction while the player drives one). The hint
// is on the rotate control with control kind 2, else over the part of the screen that turns the view. The
// level's skip button may end it.
class CRotateTutorial : public CTutorialStepPopup {
public:
    static constexpr int32_t kRotateControlKind = 2;
    static constexpr int32_t kRightHalfLookKind = 5;
    static constexpr int kControlHintAnimation = 0;
    static constexpr int kScreenHintAnimation = 6;
    static constexpr int kTargetHintAnimation = 11;

    explicit CRotateTutorial(CLevel* level);
    ~CRotateTutorial() override;

    void Start(int32_t value) override;
    // The set-up, which the first update after the start runs.
    void OnTextFinished() override;
    void Update(float elapsedMs) override;
    void Draw() override;
    void Stop() override;

    const CSpriteAnimPlayer* GetHint() const { return m_hint.get(); }
    bool IsFirstAngleReached() const { return m_firstReached; }
    bool IsSecondAngleReached() const { return m_secondReached; }

private:
    // The direction of the view: the jeep's while the player drives one, else the player's facing.
    vantor::core::vector3df ViewDirection(bool& inJeep) const;
    void TakeReferenceDirection();
    void TestAngles();

    bool m_active = false;
    bool m_firstReached = false;
    bool m_secondReached = false;
    std::unique_ptr<CSpriteAnimPlayer> m_hint;
    ObjectHandle m_target;
    bool m_setupDone = false;
    vantor::core::vector3df m_reference;
};
