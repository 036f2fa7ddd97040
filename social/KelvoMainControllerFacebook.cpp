// The main controller's requests for the Facebook user and the friend searches. The save requests
// go on connections of their own (their replies are collected and dropped); the login page and the
// searches load into the top page. Every value is percent-encoded.
#include "social/KelvoMainController.h"

#include "social/KelvoComposerRequests.h"
#include "social/KelvoFacebookSession.h"
#include "social/KelvoPeople.h"

#include "bkf/DebugOutput.h"
#include "platform/social/ABAddressBook.h"

#include <algorithm>

namespace {

// These paths are joined to webAddress() by KelvoSecureAddress at each use.
constexpr const char* kSaveFacebookDataPath = "/kelvo/friends/save-facebook-data";
// Used in two ways: as the target of a background post, and as the start of a page address that
// carries the id and name as path segments.
constexpr const char* kFacebookLoginPath = "/kelvo/account/facebook-login";
// Both searches post here and differ only in the field they repeat: "id[]" for Facebook friends,
// "mail[]" for the address book.
constexpr const char* kSearchFriendsPostPath = "/kelvo/friends/search-friends";
constexpr const char* kFacebookLogoutPagePath = "/kelvo/account/facebook-logout/after=yes";

// "&id=" and "&name=", encoded; empty when a value cannot be encoded.
std::string FacebookUserBody(const std::string& id, const std::string& name) {
    // For id 42 and name Ann the body is "&id=42&name=Ann". If either value fails, the part
    // already built is thrown away, so a body never carries an id without its name.
    std::string body;
    if (!KelvoAppendFormField(body, "id", id) || !KelvoAppendFormField(body, "name", name)) {
        bkf::DebugPrintf("[social] a Facebook user cannot be encoded");
        return {};
    }
    return body;
}

} // namespace

// Loads an address into the top page. The pointer decides how: null gives a plain request,
// anything else a form submission, even when the string it points to is empty.
template <class Build> void KelvoMainController<Build>::loadOwnPage(const std::string& address, const std::string* formFields) {
    if (m_views.webViews.empty()) {
        bkf::DebugPrintf("[social] no page to load a request into");
        return;
    }
    // Noted before the load begins, so that anything the page reports while starting can already
    // be matched with this address.
    m_ownPageLoad = address;
    if (formFields != nullptr) {
        m_views.webViews.back()->submitForm(address, *formFields);
    } else {
        m_views.webViews.back()->loadRequest(address);
    }
}

// Made once and kept, also after closing, so the flags of the previous errand survive. Each of the
// three openers therefore writes all four flags: search, status, login and logout.
template <class Build> KelvoFacebookSession<Build>& KelvoMainController<Build>::facebookSession() {
    if (!m_faceBookViewController) {
        m_faceBookViewController = std::make_shared<KelvoFacebookSession<Build>>();
    }
    return *m_faceBookViewController;
}

// The session must already exist, as the pointer is used unchecked; the openers ensure this by
// calling facebookSession first. They also set the flags beforehand, so initView finds the errand
// already described. The view goes into the content view, not the container the composers use.
template <class Build> void KelvoMainController<Build>::showFacebookSession() {
    if (m_views.content) {
        m_views.content->addSubview(m_faceBookViewController->view());
    }
    m_faceBookViewController->initView();
}

// One entry for both directions: true logs in, false logs out, and the two flags are always
// opposites.
template <class Build> void KelvoMainController<Build>::facebookLogin(bool login) {
    KelvoFacebookSession<Build>& session = facebookSession();
    m_browserHaveActivity = false;
    session.setM_bSearchFriends(false);
    session.setM_bSetStatus(false);
    session.setM_bLogin(login);
    session.setM_bLogout(!login);
    const bool resumed = session.session().resume();
    // Only a logout with no session to resume ends here. A login shows the session whether or not
    // resuming worked, and a logout with a resumed session shows it too.
    if (!resumed && !login) {
        // Nobody to log out: straight to the page after a logout.
        openFacebookLogoutPage();
        return;
    }
    if (login) {
        // A status the page has waiting is posted after the login.
        const std::string status = topPageVariable("strFacebookLoginStatus");
        // The text is empty when the page has no status or when no page is open; the status flag
        // then stays false, as set above.
        if (!status.empty()) {
            session.setM_bSetStatus(true);
            session.setStatusString(status);
        }
    }
    showFacebookSession();
}

// Shows the session for posting a status alone. The result of resume is not looked at: the session
// screen is shown either way.
template <class Build> void KelvoMainController<Build>::setFaceBookStatus(const std::string& status) {
    KelvoFacebookSession<Build>& session = facebookSession();
    m_browserHaveActivity = false;
    session.setM_bSearchFriends(false);
    session.setM_bSetStatus(true);
    session.setStatusString(status);
    session.setM_bLogin(false);
    session.setM_bLogout(false);
    session.session().resume();
    showFacebookSession();
}

// Shows the session for the friend search alone, with the other three errands switched off. As
// with a status, the screen appears even if there was nothing to resume.
template <class Build> void KelvoMainController<Build>::getFacebookFriends() {
    KelvoFacebookSession<Build>& session = facebookSession();
    session.session().resume();
    m_browserHaveActivity = false;
    session.setM_bSearchFriends(true);
    session.setM_bSetStatus(false);
    session.setM_bLogin(false);
    session.setM_bLogout(false);
    showFacebookSession();
}

// This goes through the controller's own navigation instead of loadOwnPage, so the address is
// stored twice: as the pending page and as the controller's own load.
template <class Build> void KelvoMainController<Build>::openFacebookLogoutPage() {
    const std::string address = KelvoSecureAddress(webAddress(), kFacebookLogoutPagePath);
    setPendingPageAddress(address);
    m_transition = 0;
    m_pagesToRemove = 1;
    // The page lies under the logout signal's path: it is loaded as a page.
    m_ownPageLoad = address;
    // The call takes no address, so the pending address, the transition and the number of pages to
    // remove must all be set before it.
    gotoUrlAddress(false);
}

// The post runs beside the pages, so it needs no open page and leaves the top one as it is.
// Closing the feature releases what these requests have received.
template <class Build>
void KelvoMainController<Build>::sendForSaveFacebookData(const std::string& id, const std::string& name) {
    m_ownRequests.start(KelvoComposerPost(KelvoSecureAddress(webAddress(), kSaveFacebookDataPath),
                                          FacebookUserBody(id, name)));
}

// The same background post as sendForSaveFacebookData, but to the login path.
// gotoUrlForSaveFacebookData uses that path too, there as a page the user sees.
template <class Build>
void KelvoMainController<Build>::sendForSaveFacebookDataFromAutoLogin(const std::string& id, const std::string& name) {
    m_ownRequests.start(
        KelvoComposerPost(KelvoSecureAddress(webAddress(), kFacebookLoginPath), FacebookUserBody(id, name)));
}

template <class Build>
void KelvoMainController<Build>::gotoUrlForSaveFacebookData(const std::string& id, const std::string& name) {
    // Spaces become "_" in the address; each value is one path segment.
    std::string underscored = name;
    // Done before the encoding, so the encoder meets no spaces: id 42 and name "Ann Lee" give a
    // path ending in "/id/42/name/Ann_Lee". The id is not changed this way.
    std::replace(underscored.begin(), underscored.end(), ' ', '_');
    m_transition = 0;
    loadOwnPage(KelvoSecureAddress(webAddress(), std::string(kFacebookLoginPath) + "/id/" + KelvoPathSegment(id) +
                                                     "/name/" + KelvoPathSegment(underscored)),
                nullptr);
}

template <class Build> void KelvoMainController<Build>::sendForSearchFacebookData(const std::vector<std::string>& friendIds) {
    // Every friend is searched, the first one too.
    std::string body;
    // The field is repeated once per friend, in the order given, so the ids 7 and 9 make two
    // "id[]" fields. The result of each append is not checked, and the loop goes on to the next id
    // regardless.
    for (const std::string& id : friendIds) {
        KelvoAppendFormField(body, "id[]", id);
    }
    // The body is passed even when the list was empty, so the search is then submitted as a form
    // without fields.
    loadOwnPage(KelvoSecureAddress(webAddress(), kSearchFriendsPostPath), &body);
}

// Searches for friends by the addresses in the device's address book; the result page replaces
// what the top page shows.
template <class Build> void KelvoMainController<Build>::sendMails() {
    // The book's people in name order; the first address of each that has one.
    const auto book = platform::social::ABAddressBook::ABAddressBookCreate();
    std::vector<platform::social::ABRecordRef> people = book->ABAddressBookCopyArrayOfAllPeople();
    // The comparison is true only for strictly ascending names, as the sort requires: equal names
    // must compare false both ways. Being stable, the sort keeps people of equal name in the order
    // the book gave them.
    std::stable_sort(people.begin(), people.end(), [](const auto& a, const auto& b) {
        return comparePeopleByDisplayName(a, b, nullptr) == NSOrderedAscending;
    });
    std::string body;
    for (const auto& person : people) {
        // The check protects front(), which must not be called on an empty list. Someone with two
        // addresses adds the first, someone with none adds nothing.
        if (!person->emails.empty()) {
            KelvoAppendFormField(body, "mail[]", person->emails.front());
        }
    }
    loadOwnPage(KelvoSecureAddress(webAddress(), kSearchFriendsPostPath), &body);
}

// The Facebook operations of both builds (the rest of the class is instantiated with the controller).
template void KelvoMainController<KelvoPhoneBuild>::loadOwnPage(const std::string&, const std::string*);
// As the definitions are in this source file, each operation is instantiated here for the Phone
// and again below for the Pad; a changed signature has to be changed in both lists.
template void KelvoMainController<KelvoPhoneBuild>::sendForSaveFacebookData(const std::string&, const std::string&);
template void KelvoMainController<KelvoPhoneBuild>::sendForSaveFacebookDataFromAutoLogin(const std::string&,
                                                                                        const std::string&);
template void KelvoMainController<KelvoPhoneBuild>::gotoUrlForSaveFacebookData(const std::string&, const std::string&);
template void KelvoMainController<KelvoPhoneBuild>::sendForSearchFacebookData(const std::vector<std::string>&);
template void KelvoMainController<KelvoPhoneBuild>::sendMails();
template KelvoFacebookSession<KelvoPhoneBuild>& KelvoMainController<KelvoPhoneBuild>::facebookSession();
template void KelvoMainController<KelvoPhoneBuild>::showFacebookSession();
template void KelvoMainController<KelvoPhoneBuild>::facebookLogin(bool);
template void KelvoMainController<KelvoPhoneBuild>::setFaceBookStatus(const std::string&);
template void KelvoMainController<KelvoPhoneBuild>::getFacebookFriends();
template void KelvoMainController<KelvoPhoneBuild>::openFacebookLogoutPage();
template void KelvoMainController<KelvoPadBuild>::loadOwnPage(const std::string&, const std::string*);
template void KelvoMainController<KelvoPadBuild>::sendForSaveFacebookData(const std::string&, const std::string&);
template void KelvoMainController<KelvoPadBuild>::sendForSaveFacebookDataFromAutoLogin(const std::string&,
                                                                                      const std::string&);
template void KelvoMainController<KelvoPadBuild>::gotoUrlForSaveFacebookData(const std::string&, const std::string&);
template void KelvoMainController<KelvoPadBuild>::sendForSearchFacebookData(const std::vector<std::string>&);
template void KelvoMainController<KelvoPadBuild>::sendMails();
template KelvoFacebookSession<KelvoPadBuild>& KelvoMainController<KelvoPadBuild>::facebookSession();
template void KelvoMainController<KelvoPadBuild>::showFacebookSession();
template void KelvoMainController<KelvoPadBuild>::facebookLogin(bool);
template void KelvoMainController<KelvoPadBuild>::setFaceBookStatus(const std::string&);
template void KelvoMainController<KelvoPadBuild>::getFacebookFriends();
template void KelvoMainController<KelvoPadBuild>::openFacebookLogoutPage();
