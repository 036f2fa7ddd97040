// The native screens the main controller opens over its pages: the message composer, the e-mail
// composer and the action sheet. Each is made on first use and kept; its view goes into the container
// at every opening, and the composers slide in from the top.
#include "social/KelvoMainController.h"

#include "social/KelvoActionSheet.h"
#include "social/KelvoFacebookSession.h"
#include "social/KelvoMailComposer.h"
#include "social/KelvoMessageComposer.h"

#include <cstdlib>

namespace {

// Both composers share this duration; the action sheet is opened without a transition.
constexpr double kComposerTransitionSeconds = 0.3;

// A page flag read as the platform reads a number from text (leading blanks, a sign, then digits;
// text that does not start with a number counts as 0): true only for the value 1.
bool PageFlag(const std::string& text) {
    // Text after the digits is ignored, so "1", " +1" and "1x" count as true, while "2", "true"
    // and an empty string do not. A variable read with no page open is empty and therefore counts
    // as false.
    return std::strtol(text.c_str(), nullptr, 10) == 1;
}

} // namespace

// The name itself is the script: evaluating it in the top page, the last one in the stack, yields
// the variable's value as text. With no page open the result is empty, which a caller cannot tell
// from a variable that holds an empty string.
template <class Build> std::string KelvoMainController<Build>::topPageVariable(const std::string& name) const {
    if (m_views.webViews.empty()) {
        return {};
    }
    return m_views.webViews.back()->stringByEvaluatingJavaScriptFromString(name);
}

// The transition goes on the container's layer, not on the composer's view, so it serves whichever
// composer was just added there. Without a container nothing was added either, and the call does
// nothing.
template <class Build> void KelvoMainController<Build>::playComposerTransition(const char* key) {
    if (m_views.container) {
        m_views.container->addLayerTransition({"moveIn", "fromTop", kComposerTransitionSeconds, "easeInEaseOut", key});
    }
}

// The composer outlives its opening, and detachNativeScreens only takes its view away. What an
// earlier opening set is still there, so each opener has to set again whatever it depends on, such
// as whether recipients may be added.
template <class Build> KelvoMessageComposer<Build>& KelvoMainController<Build>::messageComposer() {
    if (!m_smsController) {
        m_smsController = std::make_shared<KelvoMessageComposer<Build>>();
    }
    return *m_smsController;
}

// Kept across openings like the message composer, which is why sendMail hands over the address
// template and the game id every time before it calls reinit.
template <class Build> KelvoMailComposer<Build>& KelvoMainController<Build>::mailComposer() {
    if (!m_sendMailViewController) {
        m_sendMailViewController = std::make_shared<KelvoMailComposer<Build>>();
    }
    return *m_sendMailViewController;
}

// Unlike the composers, the sheet is dropped by detachNativeScreens, and the next call here makes
// a new one. A reference obtained from this method must not be held past that point.
template <class Build> KelvoActionSheet<Build>& KelvoMainController<Build>::actionSheet() {
    if (!m_interactViewController) {
        m_interactViewController = std::make_shared<KelvoActionSheet<Build>>();
    }
    return *m_interactViewController;
}

// Opens the composer with no recipient chosen and lets the user add some. The Pad build passes the
// orientation on before it asks for the view, so a view first made here can already use it.
template <class Build> void KelvoMainController<Build>::sendNewMessage() {
    KelvoMessageComposer<Build>& composer = messageComposer();
    if constexpr (Build::kIsPad) {
        composer.setM_isPortrait(m_isPortrait);
    }
    if (m_views.container) {
        m_views.container->addSubview(composer.view());
    }
    composer.setAllowAddRecipients(true);
    composer.initArrays();
    playComposerTransition("sendsms");
}

// Opens the composer for one fixed friend: adding recipients is switched off, and the friend is
// entered as if already picked.
template <class Build>
void KelvoMainController<Build>::sendNewMessageToFriend(const std::string& userId, const std::string& userName) {
    KelvoMessageComposer<Build>& composer = messageComposer();
    if (m_views.container) {
        m_views.container->addSubview(composer.view());
    }
    composer.setAllowAddRecipients(false);
    if constexpr (Build::kIsPad) {
        composer.setM_isPortrait(m_isPortrait);
    }
    // This has to come before the friend is entered, so that preparing the arrays cannot undo the
    // entries that follow.
    composer.initArrays();
    // Names and ids are two parallel arrays: the entry at one index in each describes the same
    // person, so an addition to one needs its partner in the other.
    composer.recipientsNamesArray().push_back(userName);
    composer.recipientsUsersIdArray().push_back(userId);
    composer.addTextFieldWithString(userName);
    composer.refreshRecipientsList();
    // The orientation is applied once more on the Pad, now that the recipient's field and the
    // refreshed list exist and can be laid out with the rest.
    if constexpr (Build::kIsPad) {
        composer.updateOrientation(m_isPortrait);
    }
    playComposerTransition("sendsms");
}

// The first argument is ignored. The address template and the game id are both stored before
// reinit runs, so that it starts from this request and not from the previous one.
template <class Build>
void KelvoMainController<Build>::sendMail(bool, const std::string& gameId, const std::string& addressTemplate) {
    KelvoMailComposer<Build>& composer = mailComposer();
    if constexpr (Build::kIsPad) {
        composer.setM_isPortrait(m_isPortrait);
    }
    if (m_views.container) {
        m_views.container->addSubview(composer.view());
    }
    composer.setUrlView(addressTemplate);
    composer.setGameId(gameId);
    composer.reinit();
    m_browserHaveActivity = false;
    playComposerTransition("sendmail");
}

// All five variables are read from the top page before the sheet is touched. With no page they are
// all empty: the sheet still opens, with no user and all three page flags false.
template <class Build> void KelvoMainController<Build>::friendInteract() {
    const std::string userId = topPageVariable("iUserId");
    const std::string userName = topPageVariable("sUserName");
    const std::string isFriend = topPageVariable("bIsFriend");
    const std::string showAdd = topPageVariable("bShowAdd");
    const std::string showEvaluate = topPageVariable("bShowEvaluate");
    KelvoActionSheet<Build>& sheet = actionSheet();
    if constexpr (Build::kIsPad) {
        sheet.setM_isPortrait(m_isPortrait);
    }
    if (m_views.container) {
        m_views.container->addSubview(sheet.view());
    }
    sheet.setUserIdString(userId);
    sheet.setUserNameString(userName);
    // This flag and the next choose what the sheet is for, and exactly one of them is true. Both
    // are written because the kept sheet may last have been used by recommendGame, which sets them
    // the other way round.
    sheet.setBRecommendGame(false);
    sheet.setBInteractFriend(true);
    sheet.setBIsFriend(PageFlag(isFriend));
    sheet.setBShowRate(PageFlag(showEvaluate));
    sheet.setBShowAddFriend(PageFlag(showAdd));
    sheet.showActionSheet();
}

// The counterpart of friendInteract for a game. The game id is passed on as text, and the user
// fields of an earlier friendInteract are left as they were, with the mode flags telling the two
// uses apart.
template <class Build> void KelvoMainController<Build>::recommendGame() {
    const std::string gameId = topPageVariable("iGameId");
    const std::string gameName = topPageVariable("sGameName");
    const std::string message = topPageVariable("sMessage");
    KelvoActionSheet<Build>& sheet = actionSheet();
    if (m_views.container) {
        m_views.container->addSubview(sheet.view());
    }
    sheet.setIGameid(gameId);
    sheet.setSGameName(gameName);
    sheet.setSMessage(message);
    sheet.setBRecommendGame(true);
    sheet.setBInteractFriend(false);
    sheet.showActionSheet();
}

// Part of closing the feature. It can run again without effect, since each step first checks that
// the screen exists.
template <class Build> void KelvoMainController<Build>::detachNativeScreens() {
    if (m_interactViewController) {
        // Asking a controller for its view can create the view, so the loaded check avoids
        // building one merely to remove it. The same holds for the three screens below.
        if (m_interactViewController->isViewLoaded()) {
            m_interactViewController->view()->removeFromSuperview();
        }
        m_interactViewController.reset();
    }
    if (m_sendMailViewController && m_sendMailViewController->isViewLoaded()) {
        m_sendMailViewController->view()->removeFromSuperview();
    }
    if (m_smsController && m_smsController->isViewLoaded()) {
        m_smsController->view()->removeFromSuperview();
    }
    if (m_faceBookViewController && m_faceBookViewController->isViewLoaded()) {
        m_faceBookViewController->view()->removeFromSuperview();
    }
}

// Only screens already made are told; one made later gets its orientation from its opener. On the
// Phone the calls are discarded at compile time, so that build's screens need no
// updateOrientation.
template <class Build> void KelvoMainController<Build>::passOrientationToNativeScreens(bool portrait) {
    if constexpr (Build::kIsPad) {
        if (m_smsController) {
            m_smsController->updateOrientation(portrait);
        }
        if (m_interactViewController) {
            m_interactViewController->updateOrientation(portrait);
        }
        if (m_sendMailViewController) {
            m_sendMailViewController->updateOrientation(portrait);
        }
    } else {
        (void)portrait;
    }
}

// The native screens' operations of both builds (the rest of the class is instantiated with the
// controller).
template std::string KelvoMainController<KelvoPhoneBuild>::topPageVariable(const std::string&) const;
// The definitions are visible only in this source file, so other files link against these
// instantiations. A new operation defined here needs one line for each build.
template void KelvoMainController<KelvoPhoneBuild>::playComposerTransition(const char*);
template KelvoMessageComposer<KelvoPhoneBuild>& KelvoMainController<KelvoPhoneBuild>::messageComposer();
template KelvoMailComposer<KelvoPhoneBuild>& KelvoMainController<KelvoPhoneBuild>::mailComposer();
template KelvoActionSheet<KelvoPhoneBuild>& KelvoMainController<KelvoPhoneBuild>::actionSheet();
template void KelvoMainController<KelvoPhoneBuild>::sendNewMessage();
template void KelvoMainController<KelvoPhoneBuild>::sendNewMessageToFriend(const std::string&, const std::string&);
template void KelvoMainController<KelvoPhoneBuild>::sendMail(bool, const std::string&, const std::string&);
template void KelvoMainController<KelvoPhoneBuild>::friendInteract();
template void KelvoMainController<KelvoPhoneBuild>::recommendGame();
template void KelvoMainController<KelvoPhoneBuild>::detachNativeScreens();
template void KelvoMainController<KelvoPhoneBuild>::passOrientationToNativeScreens(bool);
template std::string KelvoMainController<KelvoPadBuild>::topPageVariable(const std::string&) const;
template void KelvoMainController<KelvoPadBuild>::playComposerTransition(const char*);
template KelvoMessageComposer<KelvoPadBuild>& KelvoMainController<KelvoPadBuild>::messageComposer();
template KelvoMailComposer<KelvoPadBuild>& KelvoMainController<KelvoPadBuild>::mailComposer();
template KelvoActionSheet<KelvoPadBuild>& KelvoMainController<KelvoPadBuild>::actionSheet();
template void KelvoMainController<KelvoPadBuild>::sendNewMessage();
template void KelvoMainController<KelvoPadBuild>::sendNewMessageToFriend(const std::string&, const std::string&);
template void KelvoMainController<KelvoPadBuild>::sendMail(bool, const std::string&, const std::string&);
template void KelvoMainController<KelvoPadBuild>::friendInteract();
template void KelvoMainController<KelvoPadBuild>::recommendGame();
template void KelvoMainController<KelvoPadBuild>::detachNativeScreens();
template void KelvoMainController<KelvoPadBuild>::passOrientationToNativeScreens(bool);
