/*
 * Offers actions on a user or a game in an action sheet and carries out the one picked.
 * showActionSheet builds the buttons from the settings flags, and actionSheetClickedButtonAtIndex
 * reads the flags again to learn what an index means, so the settings must not change while the
 * sheet is up. A choice goes to openPage, to a composer of the main controller, or to a second
 * alert whose answer can end in openPage too. Button order and index handling have to be changed
 * together.
 */
#include "social/KelvoActionSheet.h"

#include "social/KelvoComposerRequests.h"
#include "social/KelvoLayout.h"
#include "social/KelvoMainController.h"
#include "social/KelvoTexts.h"

namespace {

// Rows asked of KelvoText. The values are written out because they have to match its rows; the
// gaps are rows this sheet does not use.
enum SheetTextRow {
    kSheetOk = 2,
    kSheetCancel = 13,
    kSheetInteract = 14,
    kSheetEmail = 15,
    kSheetRecommendVia = 17,
    kSheetSendMessage = 18,
    kSheetCompareGames = 21,
    kSheetInviteToPlay = 22,
    kSheetDeleteFriend = 23,
    kSheetAddAsFriend = 24,
    kSheetRate = 25,
    kSheetThumbsUp = 26,
    kSheetThumbsDown = 27,
};

// alertViewClickedButtonAtIndex serves both alerts and tells them apart by this count: three
// buttons mean the rate alert, while the delete alert has just Cancel and OK. A button added to
// either must keep the counts different.
constexpr int kRateAlertButtons = 3;
// The %@ is not filled in here: sendMail gets the address with it, and the game id as a separate
// argument.
constexpr const char* kRecommendMailTemplate = "/kelvo/games/recommend-via-mail/id/%@";

template <class Build> std::string SheetText(int row) {
    return KelvoText(row, KelvoMainController<Build>::currentLanguage());
}

} // namespace

template <class Build> KelvoActionSheet<Build>::~KelvoActionSheet() {
    // A sheet or alert still shown would answer a controller that is gone: it closes unanswered.
    if (m_sheet && m_sheet->isVisible()) {
        m_sheet->dismiss();
    }
    if (m_alert && m_alert->isVisible()) {
        // Index -1 matches no case in alertViewClickedButtonAtIndex, so no page would open even if
        // the alert reported it.
        m_alert->dismissWithClickedButtonIndex(-1, false);
    }
}

template <class Build> void KelvoActionSheet<Build>::loadView() {
    const platform::app::CGRect area = KelvoLayout::For(Build::kIsPad, m_isPortrait).root;
    auto root = std::make_shared<platform::app::UIView>();
    root->initWithFrame({0.0f, 0.0f, area.width, area.height});
    root->setBackgroundColor(platform::app::UIColor::clearColor());
    setView(std::move(root));
}

template <class Build> void KelvoActionSheet<Build>::updateOrientation(bool portrait) requires(Build::kIsPad) {
    m_isPortrait = portrait;
    // Before the view is loaded the stored flag is enough, because loadView sizes the view from
    // it.
    if (isViewLoaded()) {
        const platform::app::CGRect area = KelvoLayout::For(true, portrait).root;
        view()->initWithFrame({0.0f, 0.0f, area.width, area.height});
    }
}

template <class Build> void KelvoActionSheet<Build>::showActionSheet() {
    // Counts calls, including those that end without a sheet because no flag asks for one.
    ++m_timesShown;
    std::string title;
    std::vector<std::string> buttons;
    if (m_settings.bRecommendGame) {
        title = SheetText<Build>(kSheetRecommendVia);
        buttons = {SheetText<Build>(kSheetEmail), "Twitter", "Facebook"};
    } else if (m_settings.bInteractFriend && m_settings.bIsFriend) {
        title = SheetText<Build>(kSheetInteract);
        buttons = {SheetText<Build>(kSheetInviteToPlay), SheetText<Build>(kSheetSendMessage),
                   SheetText<Build>(kSheetCompareGames)};
        // The optional row goes before Delete and shifts it: with it Rate is index 3 and Delete 4,
        // without it Delete is 3. The click handler repeats this test.
        if (m_settings.bShowRate) {
            buttons.push_back(SheetText<Build>(kSheetRate));
        }
        buttons.push_back(SheetText<Build>(kSheetDeleteFriend));
    } else if (m_settings.bInteractFriend) {
        title = SheetText<Build>(kSheetInteract);
        buttons = {SheetText<Build>(kSheetSendMessage), SheetText<Build>(kSheetCompareGames)};
        if (m_settings.bShowAddFriend) {
            buttons.push_back(SheetText<Build>(kSheetAddAsFriend));
        }
    } else {
        return;
    }
    // The delegate base is private, so the conversion has to happen here, inside the class;
    // make_shared could not convert a plain this.
    platform::ui::UIActionSheetDelegate* delegate = this;
    m_sheet = std::make_shared<platform::ui::UIActionSheet>(title, delegate, std::move(buttons),
                                                            SheetText<Build>(kSheetCancel));
    m_sheet->showInView(view().get());
}

template <class Build> void KelvoActionSheet<Build>::openPage(const std::string& path) {
    // gotoUrlAddress is given no address, so the pending one must be set before the call.
    KelvoMainController<Build>::setPendingPageAddress(
        KelvoSecureAddress(KelvoMainController<Build>::webAddress(), path));
    KelvoMainController<Build>::sharedSingleton().gotoUrlAddress(false);
}

template <class Build>
void KelvoActionSheet<Build>::actionSheetClickedButtonAtIndex(platform::ui::UIActionSheet&, int index) {
    view()->removeFromSuperview();
    const Settings& s = m_settings;
    // The encoded ids are for building addresses only; the composers below get the ids as they
    // were set.
    const std::string userId = KelvoPathSegment(s.userIdString);
    const std::string gameId = KelvoPathSegment(s.iGameid);
    auto& controller = KelvoMainController<Build>::sharedSingleton();
    if (s.bInteractFriend && s.bIsFriend) {
        switch (index) {
        case 0:
            openPage("/kelvo/challenges/create-challenge?challenged_user_id=" + userId);
            break;
        case 1:
            controller.sendNewMessageToFriend(s.userIdString, s.userNameString);
            break;
        case 2:
            openPage("/kelvo/games/compare/uid/" + userId);
            break;
        case 3:
            s.bShowRate ? showRateAlert() : showDeleteAlert();
            break;
        case 4:
            // Without the Rate row, index 4 is no action and nothing happens.
            if (s.bShowRate) {
                showDeleteAlert();
            }
            break;
        default:
            break;
        }
    } else if (s.bInteractFriend) {
        switch (index) {
        case 0:
            controller.sendNewMessageToFriend(s.userIdString, s.userNameString);
            break;
        case 1:
            openPage("/kelvo/games/compare/uid/" + userId);
            break;
        case 2:
            if (s.bShowAddFriend) {
                openPage("/kelvo/account/add-friend/uid/" + userId);
            }
            break;
        default:
            break;
        }
    } else if (s.bRecommendGame) {
        switch (index) {
        case 0:
            controller.sendMail(false, s.iGameid, KelvoSecureAddress(KelvoMainController<Build>::webAddress(),
                                                                     kRecommendMailTemplate));
            break;
        case 1:
            openPage("/kelvo/games/recommend-via-twitter/id/" + gameId);
            break;
        case 2:
            openPage("/kelvo/games/show-game/gid/" + gameId + "/fb_send/yes");
            break;
        default:
            break;
        }
    }
}

template <class Build> void KelvoActionSheet<Build>::showRateAlert() {
    // The cancel text is left empty and Cancel is passed as the last ordinary button, which keeps
    // thumbs up at index 0 and thumbs down at 1.
    m_alert = platform::app::UIAlertView::create(
        "", SheetText<Build>(kSheetRate), this, "",
        {SheetText<Build>(kSheetThumbsUp), SheetText<Build>(kSheetThumbsDown), SheetText<Build>(kSheetCancel)});
    m_alert->show();
}

template <class Build> void KelvoActionSheet<Build>::showDeleteAlert() {
    // Here Cancel is the real cancel button at index 0, so OK is index 1, the only answer that
    // deletes.
    m_alert = platform::app::UIAlertView::create("", SheetText<Build>(kSheetDeleteFriend), this,
                                                 SheetText<Build>(kSheetCancel), {SheetText<Build>(kSheetOk)});
    m_alert->show();
}

template <class Build>
void KelvoActionSheet<Build>::alertViewClickedButtonAtIndex(platform::app::UIAlertView& alert, int index) {
    const std::string userId = KelvoPathSegment(m_settings.userIdString);
    if (alert.numberOfButtons() == kRateAlertButtons) {
        if (index == 0 || index == 1) {
            // Thumbs up for user 42 opens /kelvo/friends/evaluate/fid/42/value/1/iDelete=1.
            // KelvoReadMarkers reads that ending as one page to remove.
            openPage("/kelvo/friends/evaluate/fid/" + userId + "/value/" + (index == 0 ? "1" : "0") + "/iDelete=1");
        }
    } else if (index == 1) {
        openPage("/kelvo/friends/delete-friend/uid/" + userId);
    }
}

// The member bodies are in this file, so each build needs its instantiation here to match the
// extern declaration in the header.
template class KelvoActionSheet<KelvoPhoneBuild>;
template class KelvoActionSheet<KelvoPadBuild>;
