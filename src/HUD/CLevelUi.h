/*
 * Gives a level one object through which it drives its on-screen interface. Many calls are thin
 * forwarding: they go straight to the HUD, the QTE manager or the dialogue controller, or to a
 * short-lived CInGameInterface made for that one call and handed m_overlay and the level. The view
 * in use is shared state, kept in m_current and passed along when the HUD is reset or a flashback
 * starts or stops. Ownership stays here while the accessors near the end lend the parts out.
 * Members are built in declaration order, which matters because the QTE manager receives this
 * object during its construction.
 */
#pragma once

#include "HUD/CButtonSpr.h"
#include "HUD/CControlScheme.h"
#include "HUD/CDialogueController.h"
#include "HUD/CHud.h"
#include "HUD/CInGameInterface.h"
#include "HUD/CLevelInterface.h"
#include "HUD/CQTEManager.h"
#include "HUD/CTimedMessageQueue.h"
#include "Level/ILevelUi.h"

#include <array>
#include <memory>

// Forward declarations are enough for members held by unique_ptr, but destroying such a member
// needs the complete type. The constructor and destructor are therefore only declared in the
// class; defaulting the destructor inline would fail to compile wherever these types are still
// incomplete.
class CHudButton;
class CSideTabButton;
class CLevelInterfaceNormal;
class CLevelInterfaceReduced;

// The interface objects of one running level: the seven control schemes (made with it, all inactive), the
// 3-D HUD, the level's four sprite buttons (pause, scoreboard, continue and skip), the normal and the reduced
// interface view with the current one, the dialogue controller and the message list. The level owns it.
class CLevelUi : public ILevelUi {
public:
    explicit CLevelUi(CLevel& level);
    // Create hands the object out as a unique_ptr to ILevelUi, so it is deleted through the base.
    // The override compiles only because the base destructor is virtual, which is what makes that
    // deletion reach the members below.
    ~CLevelUi() override;

    // The maker the application installs (SetLevelUiFactory).
    static std::unique_ptr<ILevelUi> Create(CLevel& level);

    void CreateViews() override;
    void ShowNormalView() override;
    // False at first, since m_current starts as null; owning a normal or reduced view is not
    // enough, one must also have been made current.
    bool HasCurrentView() const override { return m_current != nullptr; }
    void SetInterfaceMode(int32_t mode) override;
    void ResetViews() override;
    void Update(int32_t elapsedMs) override;
    void ShowControls(bool shown) override;
    void PushControlsState() override;
    void PopControlsState() override;
    void EnableControl(EControlRole role, bool enabled) override;
    void EnableItemsControl(bool enabled) override;
    void EnableWeaponsControl(bool enabled) override;
    void ShowUseButton(bool shown) override;
    bool GetMoveSteeringFlag(int32_t which) const override;
    void SetMoveSteeringFlag(int32_t which, bool on) override;
    void SetInterfaceActive(bool active) override;
    void SetControlSchemeFlag(bool flag) override;
    void SetPauseButtonHidden(bool hidden) override;
    int32_t GetInterfacePanelState() const override;
    void ShowSkipButton(bool shown) override;
    // A muted interface (a screen over the level) asks for no skip.
    bool IsSkipButtonPressed() const override { return m_skipButton->IsActive() && m_skipButton->IsActivated(); }
    void ShowPopupSkipButton(bool shown) override;
    bool TakePopupSkip() override;

    float GetControlsSpriteScale() const override;
    void BeginLayoutLoad(float spriteScale) override;
    bool SaveLayoutRecords(vantor::io::IWriteFile& file) override;
    bool LoadLayoutRecords(vantor::io::IReadFile& file) override;
    void ApplyControlsSide() override;
    void LayoutMessageButtons() override;

    void SetHudShield(bool shown) override { m_hud.SetShield(shown); }
    void ShowHudGrenadeButton(bool shown) override { m_hud.ShowGrenadeButton(shown); }
    // The HUD keeps no link to m_current through this class: the pointer is read at the moment of
    // the call and passed on unchecked, null included. A view made current afterwards is not
    // covered by an earlier reset.
    void ResetHud() override { m_hud.Reset(m_current); }
    void MarkConsumablesChanged() override;
    // Of the members here, saving and loading a checkpoint reach the HUD alone; message lines,
    // dialogue, QTE and overlay state are not written by this pair. Loading has to consume the
    // stream just as saving filled it, so the two must change together.
    void SaveHudCheckpoint(CDataStream& stream) const override { m_hud.SaveCheckpoint(stream); }
    void LoadHudCheckpoint(CDataStream& stream) override { m_hud.LoadCheckpoint(stream); }
    void ShowHudDamage(float healthFraction) override { m_hud.ShowDamage(healthFraction); }
    void ReleaseHudDamage() override { m_hud.ReleaseDamage(); }
    void SetHudTutorialArrows(int32_t kind) override { m_hud.SetTutorialArrows(kind); }
    void DrawHud() override { m_hud.Draw(); }
    // Draws the overlay part and not the HUD, which has its own DrawHud; neither call makes the
    // other, so a full picture takes both. The result is a constant true and does not tell whether
    // anything appeared.
    bool DrawInterface() override {
        GetInGameInterface().DrawFrame();
        return true;
    }
    void ShowHud(bool shown) override { m_hud.ShowHud(shown); }
    void ShowHudIndicator(bool shown) override { m_hud.ShowIndicator(shown); }
    void ShowHudVehicleDisplay(bool shown) override { m_hud.ShowVehicleDisplay(shown); }
    void SetHudVehicleHealth(float ratio) override { m_hud.SetVehicleHealth(ratio); }
    void SetHudVehicleAim(const SHudVehicleAim& aim) override { m_hud.SetVehicleAim(aim); }
    void ShowTargetIndicator(bool shown) override { m_hud.ShowTargetIndicator(shown); }
    bool IsTargetIndicatorShown() const override { return m_hud.IsTargetIndicatorShown(); }
    bool IsTargetIndicatorBusy() const override { return m_hud.IsTargetIndicatorBusy(); }
    void StartHudFrost(int32_t ms) override { m_hud.GetFrost().Start(ms); }
    void StopHudFrost(int32_t ms) override { m_hud.GetFrost().Stop(ms); }
    void SetHudFrostMaxFactor(float factor) override { m_hud.GetFrost().SetMaxFactor(factor); }
    // Start and stop each read m_current at their own call. If the view is switched between them,
    // the stop is given the new view and not the one the flashback started with.
    void StartHudFlashback() override { m_hud.StartFlashback(m_current); }
    void StopHudFlashback() override { m_hud.StopFlashback(m_current); }
    void ShowHudFlashbackPicture(const char* textureFile, int32_t durationMs, int32_t fadeInMs,
                                 int32_t fadeOutMs) override {
        m_hud.ShowFlashbackPicture(textureFile, durationMs, fadeInMs, fadeOutMs);
    }
    void SetHudShake(bool shaking, const vantor::core::vector3df& offset,
                     const vantor::core::quaternion& rotation) override;
    void ShowSelectedPower(int32_t slot) override;
    void ShowSelectedItem(int32_t slot) override;
    void RefreshPowers() override;
    void ShowTimedIcon(int32_t throwableType, int32_t weaponId, int32_t value, int32_t durationMs) override;
    void ShowCreditsNotice(int32_t value) override;
    void SetTutorialAction(int32_t action) override;
    void RebuildWeaponButtons() override;
    bool OpenScopeOverlay(float minimum, float maximum, const float* start, float& value) override;
    void CloseScopeOverlay() override;
    bool GetScopeOverlayValue(float& value) const override;
    // Moves no camera: the position and direction feed the HUD's sway, so they have to be the view
    // actually in use for the HUD to follow it.
    void SetHudCameraView(const vantor::core::vector3df& position, const vantor::core::vector3df& direction) override {
        m_hud.UpdateSway(position, direction);
    }
    void MeasureHudDigits(const char* digits, int32_t& width, int32_t& height) const override;
    int32_t DrawHudDigits(const char* digits, int32_t x, int32_t y, uint8_t alignment) override;

    bool ShowDialogue(const std::vector<int32_t>& textIds, const std::vector<CLevel::SDialogName>& speakers,
                      int32_t holdMs) override;
    void AddMessageLine(int32_t textId, int32_t durationMs, int32_t wrapWidth, int32_t fontKind) override;
    void HideMessages() override;
    void HideDialogue() override { m_dialogue.Hide(); }
    void SetMatchMessage(std::string_view text) override { GetInGameInterface().SetMatchMessage(text); }
    // An announcement takes the chat message path, tagged with the player's index, so a change to
    // how chat messages are handled affects announcements too.
    void AddAnnouncement(int32_t playerIndex, int32_t textId) override {
        GetInGameInterface().AddChatMessage(playerIndex, textId);
    }
    // The string id, the online value, the local value and the format argument.
    void AddGameAction(int32_t stringId, int32_t onlineValue, int32_t localValue, int32_t formatArgument) override {
        GetInGameInterface().AddGameAction(stringId, onlineValue, localValue, formatArgument);
    }
    void AddFormattedNotice(int32_t stringId, int32_t value) override {
        GetInGameInterface().AddFormattedNotice(stringId, value);
    }
    void AddKillFeedEntry(int32_t killerId, int32_t victimId, int32_t weaponId, int32_t sourceKind,
                          bool headShot) override;
    // Shares AddKillMessage with the kill feed rather than having a path of its own. The constants
    // -1, 0 and false are the same for every such entry; the two ids and the kind are all that
    // varies.
    void AddPlayerStateFeedEntry(int32_t otherId, int32_t subjectId, int32_t kind) override {
        GetInGameInterface().AddKillMessage(otherId, subjectId, -1, 0, false, kind);
    }

    std::unique_ptr<ILevelPopup> MakeTutorialStep(int32_t kind) override;

    void StartQte(std::string_view name) override { m_qte.Start(name); }
    void StopQte() override { m_qte.Stop(); }
    void AddQteSlowTime(float target, float durationMs) override { m_qte.AddSlowTime(target, durationMs); }
    // The level counts whole milliseconds while the QTE manager takes a float, so 16 is passed as
    // 16.0f. The step is handed over as given, with no slow-time scaling applied at this point.
    void UpdateQte(int32_t elapsedMs) override { m_qte.Update(static_cast<float>(elapsedMs)); }
    void ResetQte() override { m_qte.Reset(); }
    CQTEManager& GetQte() { return m_qte; }

    CHud& GetHud() { return m_hud; }
    CControlScheme* GetScheme(int32_t index) const;
    // This and the two view getters below return loans: the caller must not delete them, must be
    // ready for null, and should fetch them again rather than keep them across a change of views.
    CLevelInterface* GetCurrentView() const { return m_current; }
    CLevelInterfaceNormal* GetNormalView() const { return m_normal.get(); }
    CLevelInterfaceReduced* GetReducedView() const { return m_reduced.get(); }
    // These four getters dereference their unique_ptr without a check, so the buttons must exist
    // before the first call and for as long as a caller keeps the reference. The chat tab may be
    // missing, which is why its getter returns a pointer instead.
    CHudButton& GetPauseButton() { return *m_pauseButton; }
    CHudButton& GetScoreboardButton() { return *m_scoreboardButton; }
    CButtonSpr& GetContinueButton() { return *m_continueButton; }
    CButtonSpr& GetSkipButton() { return *m_skipButton; }
    // The chat tab on the screen's edge; null outside a match.
    CSideTabButton* GetChatTab() const { return m_chatTab.get(); }
    const CDialogueController& GetDialogue() const { return m_dialogue; }
    CDialogueController& GetDialogue() { return m_dialogue; }
    const CTimedMessageQueue& GetMessageLines() const { return m_messageLines; }
    CTimedMessageQueue& GetMessageLines() { return m_messageLines; }
    // The in-game overlay's messages and icons of this level, and its operations on them.
    SOverlayState& GetOverlay() { return m_overlay; }
    // Builds a new object at every call, and a caller that chains onto it destroys it at the end
    // of the statement. Anything that has to last from one call to the next therefore belongs in
    // m_overlay, not in the returned object.
    CInGameInterface GetInGameInterface() { return CInGameInterface(m_overlay, &m_level); }

private:
    // The HUD of the level's HUD object (and its tutorial object when the level asks for the tutorial).
    void BuildHud();
    // The match's score screen over the level, with the pause sound when it comes straight over the level.
    void OpenScoreScreen();
    std::vector<CControlScheme*> SchemeList() const;
    // Returned by value, but the entries are borrowed pointers: the array stays valid only while
    // the members that own the buttons are not replaced.
    std::array<CButton*, 4> Buttons() const;

    // A reference, so it can never be rebound and the level must outlive this object, including
    // the whole of its destruction.
    CLevel& m_level;
    // Declared before the schemes, buttons and views, so it is built ahead of them and destroyed
    // after them, since members go in reverse order. Moving it down would change which parts still
    // exist during teardown.
    CHud m_hud;
    std::array<std::unique_ptr<CControlScheme>, CControlScheme::kSchemeCount> m_schemes;
    std::unique_ptr<CHudButton> m_pauseButton;
    std::unique_ptr<CHudButton> m_scoreboardButton;
    std::unique_ptr<CButtonSpr> m_continueButton;
    std::unique_ptr<CButtonSpr> m_skipButton;
    std::unique_ptr<CSideTabButton> m_chatTab;
    std::unique_ptr<CLevelInterfaceNormal> m_normal;
    std::unique_ptr<CLevelInterfaceReduced> m_reduced;
    // Not owning. Replacing or releasing the view it points to would leave it dangling, so it has
    // to be cleared or redirected first.
    CLevelInterface* m_current = nullptr;
    bool m_leftHanded = false;
    CDialogueController m_dialogue;
    CTimedMessageQueue m_messageLines;
    // Receives this object while it is still under construction: the members above already exist,
    // but m_overlay below does not and the constructor's body has not run. The manager's
    // constructor must not use either.
    CQTEManager m_qte{*this};
    SOverlayState m_overlay;
};
