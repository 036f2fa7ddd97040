// The main controller's requests for the Facebook user and the friend searches. The save requests
// go on connections of their own (their replies are collected and dropped); the login page and the
// searches load into the top page. Every value is percent-encoded.
#include "social/KelvoMainController.h"

#include "social/KelvoComposerRequests.h"
#include "social/KelvoPeople.h"

#include "bkf/DebugOutput.h"
#include "platform/social/ABAddressBook.h"

#include <algorithm>

namespace {

constexpr const char* kSaveFacebookDataPath = "/kelvo/friends/save-facebook-data";
constexpr const char* kFacebookLoginPath = "/kelvo/account/facebook-login";
constexpr const char* kSearchFriendsPostPath = "/kelvo/friends/search-friends";

// "&id=" and "&name=", encoded; empty when a value cannot be encoded.
std::string FacebookUserBody(const std::string& id, const std::string& name) {
    std::string body;
    if (!KelvoAppendFormField(body, "id", id) || !KelvoAppendFormField(body, "name", name)) {
        bkf::DebugPrintf("[social] a Facebook user cannot be encoded");
        return {};
    }
    return body;
}

} // namespace

template <class Build> void KelvoMainController<Build>::loadOwnPage(const std::string& address, const std::string* formFields) {
    if (m_views.webViews.empty()) {
        bkf::DebugPrintf("[social] no page to load a request into");
        return;
    }
    m_ownPageLoad = address;
    if (formFields != nullptr) {
        m_views.webViews.back()->submitForm(address, *formFields);
    } else {
        m_views.webViews.back()->loadRequest(address);
    }
}

template <class Build>
void KelvoMainController<Build>::sendForSaveFacebookData(const std::string& id, const std::string& name) {
    m_ownRequests.start(KelvoComposerPost(KelvoSecureAddress(webAddress(), kSaveFacebookDataPath),
                                          FacebookUserBody(id, name)));
}

template <class Build>
void KelvoMainController<Build>::sendForSaveFacebookDataFromAutoLogin(const std::string& id, const std::string& name) {
    m_ownRequests.start(
        KelvoComposerPost(KelvoSecureAddress(webAddress(), kFacebookLoginPath), FacebookUserBody(id, name)));
}

template <class Build>
void KelvoMainController<Build>::gotoUrlForSaveFacebookData(const std::string& id, const std::string& name) {
    // Spaces become "_" in the address; each value is one path segment.
    std::string underscored = name;
    std::replace(underscored.begin(), underscored.end(), ' ', '_');
    m_transition = 0;
    loadOwnPage(KelvoSecureAddress(webAddress(), std::string(kFacebookLoginPath) + "/id/" + KelvoPathSegment(id) +
                                                     "/name/" + KelvoPathSegment(underscored)),
                nullptr);
}

template <class Build> void KelvoMainController<Build>::sendForSearchFacebookData(const std::vector<std::string>& friendIds) {
    // Every friend is searched, the first one too.
    std::string body;
    for (const std::string& id : friendIds) {
        KelvoAppendFormField(body, "id[]", id);
    }
    loadOwnPage(KelvoSecureAddress(webAddress(), kSearchFriendsPostPath), &body);
}

template <class Build> void KelvoMainController<Build>::sendMails() {
    // The book's people in name order; the first address of each that has one.
    const auto book = platform::social::ABAddressBook::ABAddressBookCreate();
    std::vector<platform::social::ABRecordRef> people = book->ABAddressBookCopyArrayOfAllPeople();
    std::stable_sort(people.begin(), people.end(), [](const auto& a, const auto& b) {
        return comparePeopleByDisplayName(a, b, nullptr) == NSOrderedAscending;
    });
    std::string body;
    for (const auto& person : people) {
        if (!person->emails.empty()) {
            KelvoAppendFormField(body, "mail[]", person->emails.front());
        }
    }
    loadOwnPage(KelvoSecureAddress(webAddress(), kSearchFriendsPostPath), &body);
}

// The Facebook operations of both builds (the rest of the class is instantiated with the controller).
template void KelvoMainController<KelvoPhoneBuild>::loadOwnPage(const std::string&, const std::string*);
template void KelvoMainController<KelvoPhoneBuild>::sendForSaveFacebookData(const std::string&, const std::string&);
template void KelvoMainController<KelvoPhoneBuild>::sendForSaveFacebookDataFromAutoLogin(const std::string&,
                                                                                        const std::string&);
template void KelvoMainController<KelvoPhoneBuild>::gotoUrlForSaveFacebookData(const std::string&, const std::string&);
template void KelvoMainController<KelvoPhoneBuild>::sendForSearchFacebookData(const std::vector<std::string>&);
template void KelvoMainController<KelvoPhoneBuild>::sendMails();
template void KelvoMainController<KelvoPadBuild>::loadOwnPage(const std::string&, const std::string*);
template void KelvoMainController<KelvoPadBuild>::sendForSaveFacebookData(const std::string&, const std::string&);
template void KelvoMainController<KelvoPadBuild>::sendForSaveFacebookDataFromAutoLogin(const std::string&,
                                                                                      const std::string&);
template void KelvoMainController<KelvoPadBuild>::gotoUrlForSaveFacebookData(const std::string&, const std::string&);
template void KelvoMainController<KelvoPadBuild>::sendForSearchFacebookData(const std::vector<std::string>&);
template void KelvoMainController<KelvoPadBuild>::sendMails();
