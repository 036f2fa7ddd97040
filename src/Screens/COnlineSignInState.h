#pragma once

#include "Screens/CMenuGameState.h"
#include "Screens/OnlineSignInServices.h"

#include <cstdint>
#include <memory>

class CMenuFramePreview;
class CMenuText;
class CMenuTextBox;
class IMenuObject;

// Takes the player from the social feature's login panel into the online menus. Two step machines run once a
// frame while the menus show their pop-ups: the sign-in (the version check, the account's sign-in, the lobby
// connection, the news ticker, the avatar and the prizes waiting for the player) and the back end (its
// authorisation, the stored statistics and unlock record, the price list). When both are done the state
// leaves and opens the online menus, an accepted invitation or the online armory. Any failure shows the error
// screen and waits for "PopState".
class COnlineSignInState : public CMenuGameState {
public:
    // The running game's services.
    COnlineSignInState();
    explicit COnlineSignInState(std::unique_ptr<IOnlineSignInServices> services);
    ~COnlineSignInState() override;

    int Enter() override;
    void Update() override;

    // Menu screens.
    static constexpr int32_t kScreenVersionNotice = 8110;
    static constexpr int32_t kScreenPrize = 8141;
    static constexpr int32_t kScreenError = 150178;
    static constexpr int32_t kScreenWrongPassword = 8556;
    static constexpr int32_t kScreenUnknownUser = 8552;
    static constexpr int32_t kScreenOnlineMenus = 150072;
    static constexpr int32_t kScreenInviterRooms = 150380;
    static constexpr int32_t kScreenRoomSetup = 150335;
    static constexpr int32_t kScreenOnlineArmory = 150108;
    // Widgets.
    static constexpr int32_t kNoticeTextId = 8112;
    static constexpr int32_t kUpdateButtonId = 8114;
    static constexpr int32_t kLaterButtonId = 8115;
    static constexpr int32_t kPrizePictureId = 8146;
    static constexpr int32_t kTournamentTextId = 8149;
    static constexpr int32_t kRankTextId = 8151;
    static constexpr int32_t kAmountTextId = 9079;
    // Sign-in errors with their own screens.
    static constexpr int32_t kErrorWrongPassword = 49;
    static constexpr int32_t kErrorUnknownUser = 67;
    // The terminal pair: both machines wait there for "PopState".
    static constexpr int32_t kSignInFailed = 17;
    static constexpr int32_t kBackEndFailed = 15;
    static constexpr int32_t kSignInDone = 16;
    static constexpr int32_t kBackEndDone = 14;

    int32_t GetSignInStep() const { return m_signInStep; }
    int32_t GetBackEndStep() const { return m_backEndStep; }
    int32_t GetPrizeStep() const { return m_prizeStep; }
    int32_t GetPrizeIndex() const { return m_prizeIndex; }
    int32_t GetPrizeFrame() const { return m_prizeFrame; }
    int32_t GetPrizeAmount() const { return m_prizeAmount; }
    IOnlineSignInServices& GetServices() { return *m_services; }

private:
    void FindWidgets();
    void FailWithErrorScreen();
    void ShowVersionNotice(int32_t stringId, bool laterOffered);
    void StepSignIn();
    void StepVersionCheck();
    void StepWaitForSignIn();
    void StepProfile();
    void StepAvatarPicture();
    void StepTournamentNews();
    void StepBackEnd();
    void StepBackEndRecord(bool statistics);
    void StepPrize();
    void HandOutPrize();
    // Unlocks an entry of the kind's table, or the next kind's down the order; false when every one of
    // them is unlocked.
    bool UnlockItemPrize(int32_t kind);
    void ShowPrize();
    void ShowPrizeTournament();
    // Answers whether the state left the stack.
    bool RunCommands();
    void Cancel();
    void Finish();
    void AddTickerText(const std::string& text);

    std::unique_ptr<IOnlineSignInServices> m_services;
    int32_t m_backEndStep = 0;
    int32_t m_signInStep = 0;
    int32_t m_prizeStep = 0;
    int32_t m_lastErrorId = -1;
    int32_t m_prizeIndex = 0;
    int32_t m_prizeFrame = 0;
    int32_t m_prizeAmount = 0;
    int32_t m_prizeTrackValue = 0;
    int32_t m_prizeTrackCategory = 0;
    int32_t m_firstTournament = 0;
    int32_t m_secondTournament = 0;
    // Looked up once; the menus own them, and a missing one is skipped.
    CMenuTextBox* m_noticeText = nullptr;
    IMenuObject* m_updateButton = nullptr;
    IMenuObject* m_laterButton = nullptr;
    CMenuFramePreview* m_prizePicture = nullptr;
    CMenuText* m_tournamentText = nullptr;
    CMenuText* m_rankText = nullptr;
    CMenuText* m_amountText = nullptr;
};
