#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <string>

class CLevel;

// The loading screen of a level: it makes a fresh level, opens the level file, reads its records in slices
// of at most 500 ms a frame, preloads the level's effects, runs one post-load step a frame and then gives its
// place to the game-play state that plays the finished level. A level file that cannot be opened or turns out
// damaged ends the loading with a log line: the level is destroyed and the state leaves the stack.
class CLoadingState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kLoading;
    static constexpr int32_t kSliceMs = 500;
    // The tyre-track trail of every level: its texture, points per node, width and minimum step.
    static constexpr const char* kTrailTexture = "bullet_trail.tga";
    static constexpr int32_t kTrailPoints = 256;
    static constexpr float kTrailWidth = 0.88f;
    static constexpr float kTrailMinimumStep = 0.44f;

    explicit CLoadingState(std::string levelFile, uint32_t levelSplitMask = 1, int32_t startSpawnPoint = -1);
    ~CLoadingState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    int Enter() override;
    void Update() override;
    void Paint() override {}

    // A level that cannot be loaded ends the run with a message and status 1: the level the command line asked
    // for, without which the run has nothing to play.
    void EndRunOnFailure() { m_endsRunOnFailure = true; }
    // The player is put back at that place, heading and weapon once the level is read (a section load).
    void KeepPlayerPlacement(const vantor::core::vector3df& position, const vantor::core::quaternion& rotation,
                             int32_t weapon);

    const std::string& GetLevelFile() const { return m_levelFile; }
    uint32_t GetLevelSplitMask() const { return m_levelSplitMask; }
    // The records read so far, against the file's progress total.
    int32_t GetStepsDone() const { return m_stepsDone; }
    int32_t GetProgressTotal() const { return m_progressTotal; }
    bool HasFailed() const { return m_failed; }

private:
    enum class EPhase { Records, Effects, PostLoad, Done };

    void Fail();
    void ReadRecords();
    void PreloadEffectPools();
    void PreloadLateEffectPools();

    std::string m_levelFile;
    uint32_t m_levelSplitMask;
    int32_t m_startSpawnPoint;
    bool m_keepsPlacement = false;
    vantor::core::vector3df m_placementPosition;
    vantor::core::quaternion m_placementRotation;
    int32_t m_placementWeapon = 0;
    std::unique_ptr<CLevel> m_level;
    EPhase m_phase = EPhase::Records;
    int32_t m_progressTotal = 0;
    int32_t m_stepsDone = 0;
    int32_t m_effectPoolStep = 0;
    int m_postLoadStep = 0;
    bool m_failed = false;
    bool m_endsRunOnFailure = false;
};
