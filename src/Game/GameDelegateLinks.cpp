// The delegate's links to the maker's review, store, customer-care and social pages, the offline price
// list, and their connections. A link asks the maker's redirect endpoint for the page's address and
// hands the answer to the system; the price list is read as data and never opened.

#include "Data/KeyValueLines.h"
#include "Device/DeviceInfo.h"
#include "Game/GameDelegate.h"
#include "Game/GameDelegateHelpers.h"
#include "Game/GameDelegateServices.h"
#include "Multiplayer/GameMpManager.h"
#include "Render/GameVersion.h"

#include "BKXPlayer/src/Online/slim/XmlNode.h"
#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"
#include "platform/app/NSLocale.h"
#include "platform/app/NSUserDefaults.h"
#include "platform/app/UIActivityIndicatorView.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UIDevice.h"
#include "platform/device/DeviceNetworkAddress.h"
#include "platform/device/DeviceSettings.h"
#include "platform/net/NetworkReachability.h"

#include <netinet/in.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

// The words in capitals are places that buildLinkURL fills in. The search minds case, so keys such
// as "game" stay, and "GAME_REVIEW" holds none of the words.
constexpr const char* kReviewTemplate = "/redir/?from=FROMGAME&op=IPHO&pp=1&t=review&game=TOGAME&ver=VERSION&lg=LANG"
                                        "&country=COUNTRY&d=DEVICE&f=FIRMWARE&udid=UDIDPHONE&ctg=GAME_REVIEW";
constexpr const char* kStoreTemplate = "/redir/?from=FROMGAME&op=IPHO&game=PROMOTEDGAME&ctg=PUSHCTG&pp=1&ver=VERSION"
                                       "&lg=LANG&country=COUNTRY&d=DEVICE&f=FIRMWARE&udid=UDIDPHONE";
// FROMGAME is the only word to fill in here, so the language passed by enterCustomerCare has no
// effect.
constexpr const char* kCustomerCareTemplate = "/redir/?from=FROMGAME&op=IPHO&ctg=SUPPORT&pp=1";
constexpr const char* kSocialTemplate = "/redir/?from=FROMGAME&op=IPHO&pp=1&t=twitter&game=TOGAME&ver=VERSION&lg=LANG"
                                        "&country=COUNTRY&d=DEVICE&f=FIRMWARE&udid=UDIDPHONE";
constexpr const char* kPriceListPath = "/partners/offline_ingame/item_list.php?product=";
// Reload, ignoring the local cache.
constexpr int kCachePolicyReload = 1;

// The search goes on behind the inserted value, so a value that contains the word cannot loop
// forever. The word must not be empty, since an empty one is found at every position.
void ReplaceAll(std::string& text, const std::string& word, const std::string& value) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + value.size())) {
        text.replace(at, word.size(), value);
    }
}

// The integer values of the named child of every "item" of the "items" list.
void ReadPrices(const slim::XmlNode& items, const char* field, std::vector<int32_t>& prices) {
    // Cleared first, so a shorter list leaves no old prices at its end.
    prices.clear();
    slim::XmlNode::ChildIterator iterator;
    for (slim::XmlNode* item = items.findFirstChild("item", iterator); item != nullptr;
         item = items.findNextChild("item", iterator)) {
        // An item without the field adds no entry, so positions count only the items that have it:
        // three items of which the second lacks it give two prices.
        if (const slim::XmlNode* value = item->findChild(field)) {
            // atoi reads leading digits and gives 0 for text without any: "12x" becomes 12 and
            // "none" becomes 0.
            prices.push_back(static_cast<int32_t>(std::atoi(value->value.c_str())));
        }
    }
}

} // namespace

// Unknown keys and the lines handed to the second callback are skipped silently. A repeated key
// overwrites the earlier value, and a missing one leaves its field as it was constructed.
SLinkEndpoints ParseLinkEndpoints(std::string_view text) {
    SLinkEndpoints endpoints;
    key_value_lines::ForEach(
        text,
        [&](const std::string& key, const std::string& value, const std::string& /*line*/) {
            if (key == "redirect") {
                endpoints.redirect = value;
            } else if (key == "prices") {
                endpoints.priceList = value;
            } else if (key == "product") {
                endpoints.product = value;
            }
        },
        [](const std::string& /*line*/) {});
    return endpoints;
}

void GameDelegate::loadLinkEndpoints() {
    const std::string bundle = platform::app::NSBundle::mainBundle().bundlePath();
    // A file that cannot be opened reads as empty text, not as an error. Without a redirect
    // address fetchLink ends in the no-connection alert, and without a price address
    // requestPriceData does nothing.
    std::ifstream file(bundle + "/" + kLinkEndpointsFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    m_endpoints = ParseLinkEndpoints(text);
}

// Judges from the system's reachability flags alone and sends nothing, so true means that a
// connection should be possible, not that the server answers.
bool GameDelegate::hasConnectivity() const {
    // The zero address asks about the network in general instead of one host.
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    const std::unique_ptr<platform::net::NetworkReachability> reachability =
        platform::net::NetworkReachability::CreateWithAddress(zero);
    uint32_t flags = 0;
    // When the flags cannot be read the device counts as offline.
    if (!reachability || !reachability->getFlags(flags)) {
        return false;
    }
    if ((flags & platform::net::kReachabilityFlagReachable) == 0) {
        return false;
    }
    if ((flags & platform::net::kReachabilityFlagConnectionRequired) == 0) {
        return true;
    }
    // A connection that still has to be made counts if the system opens it by itself on demand or
    // on traffic and the player need not step in. Reachable, required and on demand gives true;
    // with intervention required added, only a cellular route still does.
    const bool automatic = (flags & (platform::net::kReachabilityFlagConnectionOnDemand |
                                     platform::net::kReachabilityFlagConnectionOnTraffic)) != 0;
    if (automatic && (flags & platform::net::kReachabilityFlagInterventionRequired) == 0) {
        return true;
    }
    return (flags & platform::net::kReachabilityFlagIsWWAN) != 0;
}

// Fills a copy of the template word by word. Later replacements also look through the values put
// in earlier, so take care that a new word cannot turn up inside one of them.
std::string GameDelegate::buildLinkURL(std::string linkTemplate, int32_t language, bool socialDevice) const {
    char version[16] = {};
    GetGameVersionString(version, sizeof(version));
    const platform::device::DeviceSettings device = platform::device::GetDeviceSettings();
    std::string model = device.model;
    // Done before the encoding, so "A B" is sent as "A_B" and not as "A%20B".
    ReplaceAll(model, " ", "_");
    // Every value is percent-encoded: some come from outside (a promotion's code, the locale).
    const std::string code = PercentEncode(GetGameCode());
    ReplaceAll(linkTemplate, "FROMGAME", code);
    ReplaceAll(linkTemplate, "TOGAME", code);
    ReplaceAll(linkTemplate, "VERSION", PercentEncode(version));
    ReplaceAll(linkTemplate, "LANG", PercentEncode(GetLinkLanguageCode(language)));
    ReplaceAll(linkTemplate, "COUNTRY", PercentEncode(platform::app::NSLocale::currentCountryCode()));
    ReplaceAll(linkTemplate, "PROMOTEDGAME", PercentEncode(GetPromotedGame()));
    ReplaceAll(linkTemplate, "PUSHCTG", PercentEncode(GetPromotionCategory()));
    // Only the social link sends the model name; the others send the machine name.
    ReplaceAll(linkTemplate, "DEVICE", PercentEncode(socialDevice ? model : std::string(GetMachineName())));
    ReplaceAll(linkTemplate, "FIRMWARE", PercentEncode(platform::app::UIDevice::currentDevice().systemVersion()));
    // The sandbox's own device address stands for the device: the machine's addresses are never sent.
    ReplaceAll(linkTemplate, "UDIDPHONE", PercentEncode(platform::device::GetDeviceNetworkAddressText()));
    return m_endpoints.redirect + linkTemplate;
}

// Both modes are marked as rated before the page is even asked for, so ShouldAskForRating stays
// false afterwards even if the link fails. The defaults are written only when a mark is new.
void GameDelegate::followReviewLink(int32_t language) {
    platform::app::NSUserDefaults& defaults = platform::app::NSUserDefaults::standardUserDefaults();
    for (const char* key : {"GameRatedMP", "GameRatedSP"}) {
        if (!defaults.boolForKey(key)) {
            defaults.setBool(key, true);
            defaults.synchronize();
        }
    }
    const std::string url = buildLinkURL(kReviewTemplate, language, false);
    bkf::Printf("enterTwitter link = %s", url.c_str());
    fetchLink(url, true);
}

void GameDelegate::enterAppStore(int32_t language) {
    const std::string url = buildLinkURL(kStoreTemplate, language, false);
    bkf::Printf("EnterAppStore link = %s", url.c_str());
    fetchLink(url, false);
}

// The 0 only fills the language parameter, as the template has no place for it.
void GameDelegate::enterCustomerCare() {
    fetchLink(buildLinkURL(kCustomerCareTemplate, 0, false), true);
}

void GameDelegate::enterTwitter(int32_t language) {
    fetchLink(buildLinkURL(kSocialTemplate, language, true), true);
}

// Shows the spinner, starts the request and returns. The answer comes later through
// connectionDidFinishLoading or connectionDidFailWithError, and each of them takes the spinner
// away again.
void GameDelegate::fetchLink(const std::string& url, bool hideSpinnerOnFailure) {
    m_lastLinkURL = url;
    RunOnDelegate([](GameDelegate& delegate) { delegate.addLinkSpinner(); });
    // Links and the price list share m_connection, so a new link ends whatever request is still
    // running.
    if (m_connection) {
        m_connection->cancel();
    }
    // Without a redirect address the URL would be a bare path, so no connection is made and the
    // code below treats it like a missing network.
    m_connection = m_endpoints.redirect.empty() ? nullptr
                                                : platform::net::NSURLConnection::connectionWithRequest(
                                                      {url, kCachePolicyReload, kLinkTimeoutSeconds}, this);
    if (m_connection && hasConnectivity()) {
        m_receivedData.clear();
        // Set when the request starts, not when bytes arrive, so an answer with an empty body
        // still counts as received.
        m_hasReceivedData = true;
        return;
    }
    if (m_connection) {
        m_connection->cancel();
        m_connection.reset();
    }
    m_hasReceivedData = false;
    // No callback will come for this attempt, so the spinner that was requested above has to be
    // removed here or the window would stay blocked.
    RunOnDelegate([hideSpinnerOnFailure](GameDelegate& delegate) { delegate.removeLinkSpinner(hideSpinnerOnFailure); });
    showNoConnectionAlert();
}

void GameDelegate::showNoConnectionAlert() {
    // Both texts are fetched on the calling thread, which waits for the frame mutex inside
    // GetGameText, and are then captured by value.
    const std::string message = GetGameText(TEXT_NO_CONNECTION);
    // An alert without a button could never be closed: without the game's text the button says "OK".
    std::string button = GetGameText(TEXT_NO_CONNECTION_BUTTON);
    if (button.empty()) {
        button = "OK";
    }
    RunOnDelegate([message, button](GameDelegate& delegate) { delegate.showAlert("", message, button); });
}

// Needs no spinner and shows no alert: the outcome is visible only in the multiplayer manager's
// price list state.
void GameDelegate::requestPriceData() {
    if (m_endpoints.priceList.empty()) {
        return;
    }
    const std::string url = m_endpoints.priceList + kPriceListPath + PercentEncode(m_endpoints.product);
    if (m_connection) {
        m_connection->cancel();
    }
    m_connection =
        platform::net::NSURLConnection::connectionWithRequest({url, kCachePolicyReload, kLinkTimeoutSeconds}, this);
    if (m_connection) {
        if (GameMpManager* multiplayer = GameMpManager::Get()) {
            multiplayer->SetPriceListState(GameMpManager::PRICES_REQUESTED);
        }
        // Tells the shared callbacks that the answer is data and not a page to open. They run on
        // this thread's own run loop, so setting it after the start is early enough.
        m_requestKind = REQUEST_PRICE_LIST;
        m_receivedData.clear();
        m_hasReceivedData = true;
    }
}

// The spinner (main thread).

void GameDelegate::addLinkSpinner() {
    platform::app::UIWindow* mainWindow = window();
    if (mainWindow == nullptr) {
        return;
    }
    // A second link that starts while the spinner is up reuses it instead of adding another view.
    if (!m_linkSpinner) {
        m_linkSpinner = std::make_shared<platform::app::UIActivityIndicatorView>(0);
        m_linkSpinner->setAlpha(1.0f);
        m_linkSpinner->startAnimating();
        mainWindow->addSubview(m_linkSpinner);
    }
    // Touches stay off until removeLinkSpinner runs, so every way a link request can end must lead
    // there.
    mainWindow->setUserInteractionEnabled(false);
}

void GameDelegate::removeLinkSpinner(bool hide) {
    // Touches come back even when no spinner exists, which also makes the call harmless after a
    // failed price request.
    if (platform::app::UIWindow* mainWindow = window()) {
        mainWindow->setUserInteractionEnabled(true);
    }
    if (m_linkSpinner) {
        m_linkSpinner->stopAnimating();
        m_linkSpinner->setHidden(hide);
        m_linkSpinner->removeFromSuperview();
        m_linkSpinner.reset();
    }
}

// Connection callbacks, on the run loop of the thread that asked.

void GameDelegate::connectionDidReceiveResponse(platform::net::NSURLConnection&, const platform::net::NSURLResponse&) {
    // One request can bring several responses, for example after a redirect, and only the body of
    // the last one counts.
    m_receivedData.clear();
}

void GameDelegate::connectionDidReceiveData(platform::net::NSURLConnection&, const std::vector<uint8_t>& data) {
    // The body arrives in pieces, which are joined in order and read only once loading has
    // finished.
    m_receivedData.insert(m_receivedData.end(), data.begin(), data.end());
}

void GameDelegate::connectionDidFinishLoading(platform::net::NSURLConnection& connection) {
    // A connection that was replaced by a newer request must not clear or answer for the current
    // one.
    if (&connection != m_connection.get()) {
        return;
    }
    // The answer is copied out and the members are cleared before it is handled, so a request
    // started from the handling below finds a fresh state.
    const std::string text(m_receivedData.begin(), m_receivedData.end());
    const bool hasText = m_hasReceivedData;
    m_connection.reset();
    m_receivedData.clear();
    m_hasReceivedData = false;
    if (m_requestKind == REQUEST_PRICE_LIST) {
        m_requestKind = REQUEST_NONE;
        if (hasText) {
            finishPriceList(text);
        } else if (GameMpManager* multiplayer = GameMpManager::Get()) {
            multiplayer->SetPriceListState(GameMpManager::PRICES_FAILED);
        }
        return;
    }
    // The answer of the redirect endpoint is the page to open: only a secure web page or the store.
    const std::string url = key_value_lines::Trimmed(text);
    RunOnDelegate([](GameDelegate& delegate) { delegate.removeLinkSpinner(false); });
    if (!IsOpenableLink(url)) {
        bkf::Printf("The link answer is not a page that may be opened: %.80s", url.c_str());
        return;
    }
    // Reached only after IsOpenableLink has accepted the trimmed answer, since its text comes from
    // the network.
    if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
        application->openURL(url);
    }
}

void GameDelegate::finishPriceList(const std::string& text) {
    GameMpManager* multiplayer = GameMpManager::Get();
    if (multiplayer == nullptr) {
        return;
    }
    // Set to failed first, so that each early return below leaves the right state; only the end
    // changes it to applied.
    multiplayer->SetPriceListState(GameMpManager::PRICES_FAILED);
    bkf::Printf("Succeeded! Received %zu bytes of prices", text.size());
    // An answer cut short reads as a partial tree whose last price would be 0: only whole XML is taken, and
    // the lists keep what they held.
    slim::XmlNode document;
    if (document.loadFromMemory(text.data(), text.size()) != 1) {
        bkf::Printf("The price list is not whole XML; the prices stay as they were");
        return;
    }
    // The prices lie under offline_item_prices, then items. If either level is missing, both lists
    // keep their old content.
    const slim::XmlNode* list = document.findChild("offline_item_prices");
    const slim::XmlNode* items = list != nullptr ? list->findChild("items") : nullptr;
    if (items == nullptr) {
        return;
    }
    // Both lists are filled from the same items before ApplyPriceList runs, so it never sees new
    // prices beside old previous ones.
    ReadPrices(*items, "price_value", multiplayer->GetPriceList());
    ReadPrices(*items, "previous_price_value", multiplayer->GetPreviousPriceList());
    multiplayer->SetPriceListState(GameMpManager::PRICES_APPLIED);
    multiplayer->ApplyPriceList();
}

void GameDelegate::connectionDidFailWithError(platform::net::NSURLConnection& connection,
                                              const platform::app::NSError& error) {
    // As in connectionDidFinishLoading, a replaced connection's late error is ignored.
    if (&connection != m_connection.get()) {
        return;
    }
    m_connection.reset();
    m_receivedData.clear();
    m_hasReceivedData = false;
    bkf::Printf("Connection failed! Error - %s %s", error.description.c_str(), connection.request().url.c_str());
    RunOnDelegate([](GameDelegate& delegate) { delegate.removeLinkSpinner(false); });
    // A failed price request is only recorded in the state, while a failed link tells the player,
    // who is waiting for a page.
    if (m_requestKind == REQUEST_PRICE_LIST) {
        if (GameMpManager* multiplayer = GameMpManager::Get()) {
            multiplayer->SetPriceListState(GameMpManager::PRICES_FAILED);
        }
        m_requestKind = REQUEST_NONE;
    } else {
        showNoConnectionAlert();
    }
}
