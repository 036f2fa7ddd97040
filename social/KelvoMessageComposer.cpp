// The message composer's screen: its views, the friend list in selection mode, the message field's
// growth and the send request. The recipient strip is in KelvoMessageRecipients.cpp.
#include "social/KelvoMessageComposer.h"

#include "social/KelvoAddressSignals.h"
#include "social/KelvoComposerRequests.h"
#include "social/KelvoMainController.h"
#include "social/KelvoTextMeasure.h"
#include "social/KelvoTexts.h"

#include "bkf/DebugOutput.h"
#include "platform/app/UIAlertView.h"
#include "platform/net/NotificationCenter.h"

#include <algorithm>
#include <cctype>

namespace {

// Builds the composer's screen, lets the user pick recipients from a web page and posts the
// message as a form. The views are made on first use, which is why the entry points call view()
// before they touch one. A clicked link in the friend list is caught before it loads and turned
// into a token, a name and an id, whose positions must match because removal goes by index.
// Sending closes the screen at once, and the composer stays on as the connection's delegate until
// the answer opens the next page.
constexpr int kMessageTextSelectRecipient = 9;
constexpr int kMessageTextEmpty = 11;
constexpr int kMessageTextCancel = 13;
constexpr int kMessageTextSend = 16;
constexpr int kMessageTextNewMessage = 20;
// showFriends appends the device value straight after this text, so "udid=" has to stay at the
// end.
constexpr const char* kFriendListPath = "/kelvo/friends/?select=yes&udid=";
constexpr const char* kSendMessagePath = "/kelvo/messages/send-message";
constexpr const char* kSentMessagesPath = "/kelvo/messages/sent/iDelete=1";
// Compared with a path already put in lower case, so this text must be lower case too or it would
// not match.
constexpr const char* kBackSignalPath = "/kelvo/signal-back";
// On the iPhone this is 15 points less than the field's width of 245, so text is counted as
// wrapping slightly before the field's edge.
constexpr float kMeasureWidth = 230.0f;
constexpr int kFewestGrownLines = 2;
constexpr int kMostGrownLines = 6;
constexpr double kMessageCloseSeconds = 0.3;

// The row in the language of the build's last start.
template <class Build> std::string MessageText(int row) {
    return KelvoText(row, KelvoMainController<Build>::currentLanguage());
}

// The field's frame is relative to the band, its parent; the others are relative to the root view.
struct MessageFrames {
    platform::app::CGRect root, bar, band, field, send, closeButton;
};

// The send button is a sibling of the band but lies over its lower right end. On the iPhone the
// field ends at 15 + 245 = 260 and the button starts at 263; the band ends at 204 + 60 = 264 and
// the button at 233 + 23 = 256. A change to one of these frames usually needs the others changed
// with it. The iPhone has a single layout and ignores the orientation.
MessageFrames MessageFramesFor(bool pad, bool portrait) {
    if (!pad) {
        return {{0, 0, 320, 480}, {0, 0, 320, 40}, {0, 204, 320, 60},
                {15, 4, 245, 52}, {263, 233, 55, 23}, {273, 2, 45, 30}};
    }
    if (portrait) {
        return {{0, 0, 768, 1024}, {0, 0, 768, 40}, {0, 139, 768, 585},
                {15, 4, 693, 577}, {711, 697, 55, 23}, {711, -5, 72, 44}};
    }
    return {{0, 0, 1024, 768}, {0, 0, 1024, 40}, {0, 147, 1024, 228},
            {15, 4, 949, 220}, {967, 348, 55, 23}, {967, -5, 72, 44}};
}

// The picked friend of a selection link: the name after the first "user_name=" up to the character
// before the first "user_id=" after it, and the id after that, to the end.
bool ReadPickedFriend(const std::string& link, std::string& name, std::string& id) {
    const std::size_t nameAt = link.find("user_name=");
    if (nameAt == std::string::npos) {
        return false;
    }
    // 10 is the length of "user_name=", as 8 below is that of "user_id=". For
    // "user_name=Ann&user_id=42" the name starts at 10 and the id key is found at 14, so 14 - 1 -
    // 10 = 3 characters give "Ann", and the text from 22 gives "42".
    const std::size_t nameStart = nameAt + 10;
    const std::size_t idAt = link.find("user_id=", nameStart);
    // With the id key directly after "user_name=" there is no separator to drop, and the length
    // idAt - 1 - nameStart would wrap round to a huge value. "user_name=&user_id=42" passes and
    // gives an empty name.
    if (idAt == std::string::npos || idAt == nameStart) {
        return false;
    }
    // Decoded after the cut, so an encoded "&" or "=" inside a name cannot be taken for the start
    // of the id.
    name = KelvoPercentDecode(link.substr(nameStart, idAt - 1 - nameStart));
    id = KelvoPercentDecode(link.substr(idAt + 8));
    return true;
}

// Each character goes through unsigned char because std::tolower is undefined for negative values
// other than EOF, which plain char can hold for bytes above 127.
std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// The connection, web view, tokens and notification centre all hold a raw pointer to this
// composer, and shared ownership may keep some of them alive longer. Each is cut off here so that
// no late callback reaches a destroyed object. An observer number of 0 means that loadView never
// registered one.
template <class Build> KelvoMessageComposer<Build>::~KelvoMessageComposer() {
    if (m_connection) {
        m_connection->cancel();
    }
    if (m_myWebView) {
        m_myWebView->setDelegate(nullptr);
    }
    for (const auto& token : m_recipientsTexFieldsArray) {
        token->setDelegate(nullptr);
    }
    if (m_keyPressedObserver != 0) {
        platform::net::NotificationCenter::defaultCenter().removeObserver(m_keyPressedObserver);
    }
}

template <class Build> void KelvoMessageComposer<Build>::loadView() {
    auto root = std::make_shared<platform::app::UIView>();
    // Set before the rest is built: layOutFrames and refreshRecipientsList, called at the end, ask
    // for view(), which must find the root already there.
    setView(root);
    root->setBackgroundColor(Build::kIsPad ? platform::app::UIColor{0.667f, 0.667f, 0.667f, 1.0f}
                                           : platform::app::UIColor{0.5f, 0.5f, 0.5f, 1.0f});
    m_navigationBar = std::make_shared<platform::ui::UINavigationBar>();
    auto item = std::make_shared<platform::ui::UINavigationItem>();
    item->title = MessageText<Build>(kMessageTextNewMessage);
    item->rightBarButtonItem = std::make_shared<platform::ui::UIBarButtonItem>(platform::ui::UIBarButtonItem{
        MessageText<Build>(kMessageTextCancel), platform::ui::UIBarButtonItemStyle::Bordered, [this] { cancel(); }});
    m_navigationBar->pushNavigationItem(item, true);
    root->addSubview(m_navigationBar);

    m_backgroundView = std::make_shared<platform::app::UIView>();
    m_backgroundView->setBackgroundColor({0.667f, 0.667f, 0.667f, 1.0f});
    m_smsContentView = std::make_shared<KelvoPlainTextView<Build>>();
    m_smsContentView->setScrollEnabled(false);
    m_backgroundView->addSubview(m_smsContentView);
    root->addSubview(m_backgroundView);
    // textViewDidChange divides by this, so it must be set before any text is measured; the
    // fraction of the font's leading is cut off.
    m_lineHeight = static_cast<int>(KelvoFontLeading(platform::ui::UIFont::systemFontOfSize(17.0f)));

    m_sendButton = std::make_shared<platform::app::UIButton>();
    m_sendButton->setTitle(MessageText<Build>(kMessageTextSend));
    m_sendButton->setImage(KelvoMainController<Build>::sharedSingleton().loadImageFromRes("send_butt.png"), nullptr);
    m_sendButton->setTouchUpInsideAction([this] { done(); });
    root->addSubview(m_sendButton);

    // The strip with " To: ", the add button and its invisible touch area.
    m_recipientsScrollView = std::make_shared<platform::ui::UIScrollView>();
    m_recipientsScrollView->setBackgroundColor(platform::app::UIColor::whiteColor());
    m_toLabel = std::make_shared<platform::ui::UILabel>();
    m_toLabel->setText(" To: ");
    m_toLabel->setTextColor({0.667f, 0.667f, 0.667f, 1.0f});
    m_toLabel->initWithFrame({0, 8, 40, 20});
    m_recipientsScrollView->addSubview(m_toLabel);
    m_addButton = std::make_shared<platform::app::UIButton>();
    m_addButton->setTouchUpInsideAction([this] { showFriends(); });
    // Fully transparent and larger than the 25-point add button: 40 points a side on the iPhone
    // and 54 on the iPad, with the same action.
    m_addButtonTouchArea = std::make_shared<platform::app::UIButton>();
    m_addButtonTouchArea->setBackgroundColor({0.5f, 0.2f, 0.3f, 0.0f});
    m_addButtonTouchArea->setTouchUpInsideAction([this] { showFriends(); });
    root->addSubview(m_recipientsScrollView);
    m_cursorX = 40;
    m_cursorY = 6;

    // A text field of the strip that changes is resized to its text. Fields of other screens are left
    // alone: the composer outlives its screen, and their sizes are their own.
    m_keyPressedObserver = platform::net::NotificationCenter::defaultCenter().addObserver(
        platform::app::UITextField::kTextDidChangeNotification, [this](void* object) {
            auto* field = static_cast<platform::app::UITextField*>(object);
            if (field == nullptr || field->superview() != m_recipientsScrollView.get()) {
                return;
            }
            // The field keeps its origin and gets the width of its text, at most 320; its
            // neighbours are not moved by this.
            const int width =
                std::min(KelvoTokenWidth(field->text(), 320.0f, 320), 320);
            const platform::app::CGRect frame = field->frame();
            field->initWithFrame({frame.x, frame.y, static_cast<float>(width), 20.0f});
        });

    // Created here but not put on the screen: showFriends adds the web view and its close button
    // when the list is wanted.
    m_myWebView = std::make_shared<platform::ui::UIWebView>();
    m_myWebView->setDelegate(this);
    m_closeButton = std::make_shared<platform::app::UIButton>();
    m_closeButton->setImage(KelvoMainController<Build>::sharedSingleton().loadImageFromRes("close_but.png"),
                            KelvoMainController<Build>::sharedSingleton().loadImageFromRes("close_but_on.png"));
    m_closeButton->setTouchUpInsideAction([this] { cancelLoadFriends(); });
    // This order matters. layOutFrames needs every view to exist and gives the add button its x
    // and size; refreshRecipientsList then changes only the button's y and keeps the rest.
    layOutFrames();
    refreshRecipientsList();
}

template <class Build> void KelvoMessageComposer<Build>::layOutFrames() {
    const MessageFrames frames = MessageFramesFor(Build::kIsPad, m_isPortrait);
    const StripGeometry strip = StripGeometryFor(m_isPortrait);
    view()->initWithFrame(frames.root);
    m_navigationBar->initWithFrame(frames.bar);
    m_backgroundView->initWithFrame(frames.band);
    m_smsContentView->initWithFrame(frames.field);
    m_sendButton->initWithFrame(frames.send);
    m_recipientsScrollView->initWithFrame(strip.rest);
    m_recipientsScrollView->setContentSize({strip.rest.width, strip.rest.height});
    // Placed by the cursor, so a new layout keeps the button on its current row. On the iPhone's
    // first row the button is at y 6 and its touch area at 6 - 7 = -1, reaching past it on all
    // sides.
    m_addButton->initWithFrame({strip.addButtonX, static_cast<float>(m_cursorY), 25, 25});
    m_addButtonTouchArea->initWithFrame({strip.touchAreaX, m_cursorY - strip.touchAreaRise, strip.touchAreaSize,
                                         strip.touchAreaSize});
    m_myWebView->initWithFrame(frames.root);
    m_closeButton->initWithFrame(frames.closeButton);
}

template <class Build> void KelvoMessageComposer<Build>::updateOrientation(bool portrait) requires(Build::kIsPad) {
    // Stored even when no view is loaded yet; loadView then lays out for it. Tokens are flowed
    // again because the row end differs between the orientations.
    m_isPortrait = portrait;
    if (isViewLoaded()) {
        layOutFrames();
        refreshRecipientsList();
    }
}

template <class Build> void KelvoMessageComposer<Build>::initArrays() {
    // Forces the views into existence, since the composer may be reset before it was ever shown.
    view();
    for (const auto& token : m_recipientsTexFieldsArray) {
        // Taken off the strip before the list is cleared, because the strip would otherwise go on
        // showing tokens that the composer no longer knows. The three lists are emptied together
        // to stay in step.
        token->removeFromSuperview();
    }
    m_recipientsTexFieldsArray.clear();
    m_recipientsNamesArray.clear();
    m_recipientsUsersIdArray.clear();
    refreshRecipientsList();
    m_smsContentView->setText("");
    // More recipients can be added only to a free new message.
    m_addButton->setHidden(!m_allowAddRecipients);
    // The permission is applied here and not in its setter, so setAllowAddRecipients has to be
    // called before initArrays to show on the buttons.
    m_addButton->setEnabled(m_allowAddRecipients);
    m_addButtonTouchArea->setHidden(!m_allowAddRecipients);
    m_addButtonTouchArea->setEnabled(m_allowAddRecipients);
}

template <class Build> void KelvoMessageComposer<Build>::showFriends() {
    view();
    m_myWebView->loadRequest(KelvoSecureAddress(KelvoMainController<Build>::webAddress(), kFriendListPath) +
                             KelvoMainController<Build>::macaddress());
    view()->addSubview(m_myWebView);
    auto& controller = KelvoMainController<Build>::sharedSingleton();
    // Marks the browser as busy while the list loads; webViewDidFinishLoad or closeFriendList ends
    // it.
    controller.setBrowser_haveActivity(true);
    controller.startActivityTimer();
    // Added after the web view, which fills the root frame and would otherwise cover it.
    view()->addSubview(m_closeButton);
}

template <class Build> void KelvoMessageComposer<Build>::webViewDidFinishLoad(platform::ui::UIWebView&) {
    auto& controller = KelvoMainController<Build>::sharedSingleton();
    controller.setBrowser_haveActivity(false);
    controller.stopActivityTimer();
    // The close button serves for leaving a list that is still loading. Once loaded, the list
    // stays open and its own links close it.
    m_closeButton->removeFromSuperview();
}

// Shared by cancelling, the back signal and a pick. It clears the busy state as well, because the
// list may be left before its page has finished.
template <class Build> void KelvoMessageComposer<Build>::closeFriendList() {
    m_myWebView->removeFromSuperview();
    auto& controller = KelvoMainController<Build>::sharedSingleton();
    controller.setBrowser_haveActivity(false);
    controller.stopActivityTimer();
    m_closeButton->removeFromSuperview();
}

template <class Build> void KelvoMessageComposer<Build>::cancelLoadFriends() {
    closeFriendList();
}

template <class Build>
bool KelvoMessageComposer<Build>::webViewShouldStartLoadWithRequest(platform::ui::UIWebView&,
                                                                    const platform::net::NSURLRequest& request,
                                                                    platform::ui::UIWebViewNavigationType type) {
    // The list's own request is not a clicked link and must pass, or the page would never load.
    // Every clicked link is answered with false below: links here are signals to the composer, not
    // pages to open.
    if (type != platform::ui::UIWebViewNavigationType::LinkClicked) {
        return true;
    }
    const std::string& link = request.url;
    // The back signal counts only on the service's own host, as the main controller's signals do.
    const auto parts = KelvoSplitAddress(link);
    // An address that cannot be split skips this test and is tried as a friend link. The path is
    // matched by its beginning and without regard to case, so "/Kelvo/Signal-Back/1" counts as
    // well.
    if (parts && KelvoHostInServiceDomain(parts->host, KelvoServiceDomain(KelvoMainController<Build>::webAddress())) &&
        LowerCase(parts->path).rfind(kBackSignalPath, 0) == 0) {
        closeFriendList();
        return false;
    }
    std::string name;
    std::string id;
    if (!ReadPickedFriend(link, name, id)) {
        // Neither the back signal nor a friend: the list has no other links; it stays.
        return false;
    }
    // The limits apply to the decoded bytes: a name of 128 bytes is accepted and one of 129 is
    // not. An empty id is refused because done() would have nobody to address, while an empty name
    // passes.
    if (id.empty() || id.size() > kMostUserIdBytes || name.size() > kMostNameBytes) {
        bkf::DebugPrintf("[social] a friend link with a missing or too long name or id is ignored");
        return false;
    }
    // Token, name and id are appended in one go, so they share an index. Nothing looks for
    // duplicates: a friend picked twice gets two entries.
    addTextFieldWithString(name);
    m_myWebView->removeFromSuperview();
    m_recipientsNamesArray.push_back(name);
    m_recipientsUsersIdArray.push_back(id);
    closeFriendList();
    return false;
}

template <class Build> void KelvoMessageComposer<Build>::textViewDidChange() {
    view();
    KelvoPlainTextView<Build>& field = *m_smsContentView;
    const std::string& text = field.text();
    const platform::ui::UIFont font = platform::ui::UIFont::systemFontOfSize(17.0f);
    int lines = static_cast<int>(KelvoWrappedTextHeight(text, font, kMeasureWidth)) / m_lineHeight;
    // The 10 points are the field's padding, added again when it is resized. With a line height of
    // 21, the first frame of 52 gives (52 - 10) / 21 = 2 lines.
    const int current = static_cast<int>(field.frame().height - 10.0f) / m_lineHeight;
    if (text.empty()) {
        return;
    }
    // A newline at the end counts as one line more, so there is room for the line on which the
    // next character will fall.
    if (text.back() == '\n') {
        ++lines;
    }
    if constexpr (!Build::kIsPad) {
        // With a line height of 21, going from 2 to 4 lines makes the field 4 * 21 + 10 = 94 high.
        // The band moves from 204 up to 204 - 42 = 162 and becomes 4 * 21 + 18 = 102 high, so it
        // still ends at 264, level with the send button. The iPad's field keeps its size.
        if (lines != current && lines >= kFewestGrownLines && lines <= kMostGrownLines) {
            const platform::app::CGRect frame = field.frame();
            field.initWithFrame({frame.x, frame.y, frame.width, static_cast<float>(lines * m_lineHeight + 10)});
            // The band grows upwards: its bottom edge stays.
            const platform::app::CGRect band = m_backgroundView->frame();
            m_backgroundView->initWithFrame({band.x, band.y - static_cast<float>(m_lineHeight * (lines - current)),
                                             band.width, static_cast<float>(lines * m_lineHeight + 18)});
        }
    }
    if (lines > kMostGrownLines) {
        field.setScrollEnabled(true);
        field.setContentSize({field.frame().width, static_cast<float>(lines * m_lineHeight + 10)});
        // Scrolls to the end of the text. For an iPhone field already grown to six lines of 21
        // points, eight lines give 178 - 136 = 42, which hides the first two.
        field.setContentOffset({0.0f, field.contentSize().height - field.frame().height});
    } else {
        field.setContentOffset({0.0f, 0.0f});
        field.setScrollEnabled(false);
    }
}

template <class Build> void KelvoMessageComposer<Build>::done() {
    view();
    const std::string& text = m_smsContentView->text();
    // Nothing is sent and the composer stays open. When both are missing, the alert is about the
    // text.
    if (m_recipientsUsersIdArray.empty() || text.empty()) {
        platform::app::UIAlertView::create("", MessageText<Build>(text.empty() ? kMessageTextEmpty : kMessageTextSelectRecipient),
                                           nullptr, MessageText<Build>(kKelvoTextOk))
            ->show();
        return;
    }
    // Every id, then the text, each encoded so that "&" or "=" cannot add fields.
    std::string body;
    bool encoded = true;
    for (const std::string& id : m_recipientsUsersIdArray) {
        // The append stands before "&&", so it runs for every id even after one has failed; a
        // single failure is remembered and stops the whole message.
        encoded = KelvoAppendFormField(body, "user_id[]", id) && encoded;
    }
    encoded = KelvoAppendFormField(body, "message", text) && encoded;
    if (!encoded) {
        bkf::DebugPrintf("[social] a message cannot be encoded: nothing is sent");
    } else {
        if (m_connection) {
            // One send at a time: an earlier one still running is cancelled, so its data cannot
            // mix with the new answer.
            m_connection->cancel();
        }
        m_connection = platform::net::NSURLConnection::connectionWithRequest(
            KelvoComposerPost(KelvoSecureAddress(KelvoMainController<Build>::webAddress(), kSendMessagePath), body),
            this);
        if (m_connection) {
            m_receivedData.clear();
        }
    }
    // Closes without waiting for the answer, and also when the message could not be encoded.
    closeComposer();
}

template <class Build> void KelvoMessageComposer<Build>::cancel() {
    closeComposer();
}

template <class Build> void KelvoMessageComposer<Build>::closeComposer() {
    // Read before the removal, which clears the superview. The transition runs on the parent
    // because the composer's own view is gone by then; without a parent there is none.
    platform::app::UIView* parent = view()->superview();
    view()->removeFromSuperview();
    if (parent != nullptr) {
        parent->addLayerTransition({"reveal", "fromBottom", kMessageCloseSeconds, "easeOut", ""});
    }
}

template <class Build>
void KelvoMessageComposer<Build>::connectionDidReceiveData(platform::net::NSURLConnection&,
                                                           const std::vector<uint8_t>& data) {
    // Kept up to the cap, never read or logged.
    const std::size_t room = kKelvoAnswerCap - std::min(kKelvoAnswerCap, m_receivedData.size());
    // Copies no more than the room left, so a full buffer ignores further data while the
    // connection runs on to its end.
    m_receivedData.insert(m_receivedData.end(), data.begin(), data.begin() + std::min(room, data.size()));
}

template <class Build> void KelvoMessageComposer<Build>::connectionDidFinishLoading(platform::net::NSURLConnection&) {
    // Frees the slot, so a later done() finds no finished connection to cancel.
    m_connection.reset();
    // Whatever the answer says, the sent messages come next, on a fresh page stack.
    KelvoMainController<Build>::setPendingPageAddress(
        KelvoSecureAddress(KelvoMainController<Build>::webAddress(), kSentMessagesPath));
    // The address is stored first because gotoUrlAddress is what opens it; outside the social
    // screens it is stored and nothing is opened now.
    if (KelvoMainController<Build>::sharedSingleton().isInKelvo()) {
        KelvoMainController<Build>::sharedSingleton().gotoUrlAddress(true);
    }
}

template <class Build>
void KelvoMessageComposer<Build>::connectionDidFailWithError(platform::net::NSURLConnection&,
                                                             const platform::app::NSError&) {
    // No page is opened after a failure, and the composer's screen was already closed by done().
    m_connection.reset();
}

// Covers the members whose bodies are visible here; those of the recipient strip are instantiated
// one by one in KelvoMessageRecipients.cpp.
template class KelvoMessageComposer<KelvoPhoneBuild>;
template class KelvoMessageComposer<KelvoPadBuild>;
