#pragma once

#include "Events/IEventRecv.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CFont;
class CLevel;
class CSprite;

namespace vantor::video {
class IVideoDriver;
}

// The loading screen of a level. It builds the level in eleven steps, at most one completing a frame, so the
// screen keeps animating: 0 the fonts and the description, 1 nothing, 2 a fresh level that opens its file and
// the physics, decal and trail set-up, 3 the records in slices of at most 500 ms, 4 a hold of one frame per 25
// records the file's header announced beyond those it held, 5 the level's effect pools in 500 ms slices, 6 ten
// frames of scene settling, 7 the level's post-load, 8 the carried player and the frame clock, 9 the start
// condition and 10 the wait for a tap (single player). It then gives its place to the game-play state. In place
// (a section load) it carries the player's placement into the new level and starts without a tap. A level file
// that cannot be opened or turns out damaged ends the loading with a log line and goes back to the menus.
class CLoadingState : public gxGameState, public IEventRecv {
public:
    static constexpr int kTypeId = StateTypeId::kLoading;
    static constexpr int kStepCount = 11;
    static constexpr int32_t kSliceMs = 500;
    // The records over-announced by the header that one frame of the settle step absorbs.
    static constexpr int32_t kSettleRecordsPerFrame = 25;
    // The ready prompt shows while the blink timer, wrapping after kBlinkPeriodMs, is past half of it.
    static constexpr int32_t kBlinkPeriodMs = 500;
    // The description's room, terminator included.
    static constexpr size_t kDescriptionCapacity = 1024;
    // The tyre-track trail of every level: its texture, points per node, width and minimum step.
    static constexpr const char* kTrailTexture = "bullet_trail.tga";
    static constexpr int32_t kTrailPoints = 256;
    static constexpr float kTrailWidth = 0.88f;
    static constexpr float kTrailMinimumStep = 0.44f;

    // A section mask of 0 loads section 0 only.
    explicit CLoadingState(std::string levelFile, uint32_t levelSplitMask = 1, int32_t startSpawnPoint = -1);
    ~CLoadingState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    int Enter() override;
    void Exit() override;
    void Update() override;
    void Paint() override;
    void Resume() override {}

    // A lifted finger (event 5, released) lets a loaded level start.
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    // A level that cannot be loaded ends the run with a message and status 1: the level the command line asked
    // for, without which the run has nothing to play.
    void EndRunOnFailure() { m_endsRunOnFailure = true; }
    // The loaded level starts without waiting for a tap (the level named on the command line, whose input
    // scripts count frames from the start of the run).
    void StartWithoutTap() { m_startsWithoutTap = true; }
    // In place: the player is put back at that place, heading and weapon once the level is read (a section
    // load); no picture, no tap, no tracking.
    void KeepPlayerPlacement(const vantor::core::vector3df& position, const vantor::core::quaternion& rotation,
                             int32_t weapon);

    // The clock the record and effect slices are measured by: the game's clock unless a check steps its own.
    void SetSliceClock(std::function<int32_t()> clock) { m_sliceClock = std::move(clock); }

    const std::string& GetLevelFile() const { return m_levelFile; }
    uint32_t GetLevelSplitMask() const { return m_levelSplitMask; }
    bool IsInPlace() const { return m_inPlace; }
    int GetStep() const { return m_step; }
    int32_t GetSubStep() const { return m_subStep; }
    uint32_t GetCompletedSteps() const { return m_completedSteps; }
    // The records the header announced beyond those read (negative: fewer announced).
    int32_t GetRecordEstimate() const { return m_recordEstimate; }
    bool IsContinueRequested() const { return m_continueRequested; }
    int32_t GetTitleTextId() const { return m_titleTextId; }
    // A match's tip text id; 0 for none.
    int32_t GetTipTextId() const { return m_tipTextId; }
    int32_t GetBlinkMs() const { return m_blinkMs; }
    int GetDotPhase() const { return m_dotPhase; }
    // The level's description text id from the catalogue; -1 for none.
    int32_t GetDescriptionTextId() const { return m_descriptionTextId; }
    const std::string& GetDescriptionText() const { return m_descriptionText; }
    bool HasFailed() const { return m_failed; }
    // True once every step up to the wait has completed: the ready prompt may show.
    bool IsLoaded() const;
    // The caption's font kind for the screen's long side: the small font on a 2048-pixel one.
    static int CaptionFontKind(int32_t screenLongSide);

private:
    void PrepareTexts();
    void MakeLevel();
    void ReadRecords();
    void SettleRecords();
    void PreloadEffectPools();
    void PreloadLateEffectPools();
    void SettleScene();
    void RunPostLoad();
    void HandOverPlayerAndClock();
    void WaitForStart();
    void Finish();
    void TrackCampaignPlay() const;
    void Fail();
    void ReturnToMenus();
    void PaintProgress(int32_t width, int32_t height, int fontKind);
    void PaintPicture(int32_t width, int32_t height);
    void PaintInPlace(vantor::video::IVideoDriver* driver, int32_t width, int32_t height);
    void PaintDescription(int32_t width, int32_t height);
    void UnloadPicture();
    int32_t SliceNow() const;

    std::string m_levelFile;
    uint32_t m_levelSplitMask;
    int32_t m_startSpawnPoint;
    bool m_inPlace = false;
    vantor::core::vector3df m_placementPosition;
    vantor::core::quaternion m_placementRotation;
    int32_t m_placementWeapon = 0;
    std::unique_ptr<CLevel> m_level;
    std::string m_pictureFile;
    CSprite* m_picture = nullptr;
    bool m_pictureScaled = false;
    int32_t m_titleTextId = -1;
    int32_t m_descriptionTextId = -1;
    int32_t m_tipTextId = 0;
    std::string m_descriptionText;
    int32_t m_recordEstimate = 0;
    int32_t m_recordsRead = 0;
    uint32_t m_completedSteps = 0;
    bool m_stepDone = false;
    int m_step = 0;
    int32_t m_subStep = 0;
    bool m_continueRequested = false;
    bool m_listening = false;
    CFont* m_textFont = nullptr;
    int m_dotPhase = 0;
    int32_t m_blinkMs = 0;
    bool m_failed = false;
    bool m_endsRunOnFailure = false;
    bool m_startsWithoutTap = false;
    std::function<int32_t()> m_sliceClock;
};
