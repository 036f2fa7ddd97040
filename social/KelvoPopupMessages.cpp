/*
 * Plays a list of messages in one popup as a state machine driven by timers. The check timer loads
 * a list and sets STATE_BUILD, the tick timer moves and fades the views, and a one-shot timer ends
 * each message's showing time. m_jobsDone is false from the loading of a list until the state is
 * idle again, which keeps a check from replacing a list in progress. Icons arrive through
 * connection callbacks beside the animation, one fetch at a time, and putCurrentIcon drops the
 * previous fetch before it starts another.
 */
#include "social/KelvoPopupMessages.h"

#include "social/KelvoAddressSignals.h"

#include "bkf/DebugOutput.h"

#include <algorithm>

namespace {

using platform::app::CGRect;

constexpr const char* kWindowImage = "popup_w.png";
constexpr const char* kServerIcon = "server_icon.png";
constexpr const char* kRecordSeparator = ";";
constexpr const char* kFieldSeparator = "||";
// With the window at x 8, the icon spans 20 to 68 and the label 71 to 304, inside the window's 8
// to 311.
constexpr int32_t kStartX = 8;
constexpr int32_t kLabelOffsetX = 63;
constexpr float kLabelWidth = 233.0f;
constexpr int32_t kIconOffsetX = 12;
constexpr int32_t kIconOffsetY = 5;
constexpr float kIconSize = 48.0f;
constexpr float kFontSize = 14.0f;
constexpr long kHttpOk = 200;

// Keeps empty parts: "a;;b" gives "a", "" and "b", and an empty text gives one empty part. The
// separator must not be empty, or the search would never advance.
std::vector<std::string> SplitText(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(separator, start);
        parts.push_back(text.substr(start, found == std::string::npos ? std::string::npos : found - start));
        if (found == std::string::npos) {
            return parts;
        }
        start = found + separator.size();
    }
}

// The clamp is needed because a quick fade lowers both opacities until the window's reaches 0: a
// label caught at 30 under a window at 100 ends at -70.
float Opacity(int32_t hundredths) {
    return static_cast<float>(std::clamp(hundredths, 0, KelvoPopupMessages::kOpaque)) /
           static_cast<float>(KelvoPopupMessages::kOpaque);
}

} // namespace

KelvoPopupMessages::KelvoPopupMessages(KelvoPopupHost& host) : m_host(host) {}

KelvoPopupMessages::~KelvoPopupMessages() {
    // The timers hold this object's callbacks: none may fire once it is gone.
    stop();
}

void KelvoPopupMessages::stop() {
    // The icon's time-out is not in this list because cancelIconFetch ends it.
    for (const auto* timer : {&m_checkTimer, &m_animTimer, &m_waitingTimer}) {
        if (*timer) {
            (*timer)->invalidate();
        }
    }
    cancelIconFetch();
    removeViews();
    m_animState = STATE_IDLE;
    // Lets the first check after a restart take a list even when this one was cut short.
    m_jobsDone = true;
}

std::string KelvoPopupMessages::FixedMessages(const std::string& serviceAddress) {
    // Records 1 and 3 split into three fields, 2 and 4 into two; getNextPopupMessage tells an icon
    // record from a plain one by that count.
    return "1||" + serviceAddress + "/kelvo/images/popup_friend_1.png||Anna is playing Vesk 3 now;" +
           "2||New trophies are waiting for you;" + "3||" + serviceAddress +
           "/kelvo/images/popup_friend_2.png||Marco sent you a message;" + "4||Your friends list was updated";
}

void KelvoPopupMessages::initAndPreparePopupMessages() {
    m_jobsDone = true;
    // A second start replaces the timers of the first rather than doubling them.
    if (m_animTimer) {
        m_animTimer->invalidate();
    }
    // Ticks that come before the first list return at once, because the state is still idle.
    m_animTimer = platform::app::NSTimer::scheduledTimer(kTickSeconds, true, [this](auto&) { updatePopupMethod(); });
    restartCheckTimer();
}

// Gives a full interval from now. After a quick close or a page load this keeps the next popup
// from following almost at once.
void KelvoPopupMessages::restartCheckTimer() {
    if (m_checkTimer) {
        m_checkTimer->invalidate();
    }
    m_checkTimer = platform::app::NSTimer::scheduledTimer(kCheckSeconds, true,
                                                          [this](auto&) { checkForPopupNewMessagesMethod(); });
}

void KelvoPopupMessages::checkForPopupNewMessagesMethod() {
    // The four fixed messages take about 22 seconds: 0.2 to slide in, 8 of showing, 12 for three
    // text changes and 2 to fade. The check 15 seconds after their start is therefore skipped, and
    // the one at 30 takes the next list.
    if (!m_jobsDone || m_animState == STATE_QUICK_FADE_OUT) {
        return;
    }
    m_serverResponse = m_source ? m_source() : FixedMessages(m_host.serviceAddress());
    m_messages.clear();
    if (!m_serverResponse.empty()) {
        for (std::string& record : SplitText(m_serverResponse, kRecordSeparator)) {
            // A record without a message field has nothing to show.
            if (SplitText(record, kFieldSeparator).size() >= 2) {
                m_messages.push_back(std::move(record));
            }
        }
    }
    if (m_messages.empty()) {
        m_jobsDone = true;
        return;
    }
    m_currentMessage = 0;
    m_jobsDone = false;
    // Must come before the build tick, since buildViews copies m_currentText into the new label
    // and picks the icon by m_messageFrom.
    getNextPopupMessage();
    m_animState = STATE_BUILD;
}

// An index outside the list leaves the current text and icon as they are. Reading fields[1] relies
// on the check having kept only records with at least two fields.
void KelvoPopupMessages::getNextPopupMessage() {
    if (m_currentMessage < 0 || m_currentMessage >= numberOfMessages()) {
        return;
    }
    const std::vector<std::string> fields = SplitText(m_messages[m_currentMessage], kFieldSeparator);
    if (fields.size() == 3) {
        m_currentText = fields[2];
        m_currentIconUrl = fields[1];
        m_messageFrom = 1;
    } else {
        m_currentText = fields[1];
        m_currentIconUrl.clear();
        showServerIcon();
        m_messageFrom = 0;
    }
    if (m_messageLabel) {
        m_messageLabel->setText(m_currentText);
    }
}

// The members still hold the views afterwards, so a non-null view may be one that is no longer on
// screen.
void KelvoPopupMessages::removeViews() {
    for (const auto* view : {&m_windowView, &m_iconView}) {
        if (*view) {
            (*view)->removeFromSuperview();
        }
    }
    if (m_messageLabel) {
        m_messageLabel->removeFromSuperview();
    }
}

void KelvoPopupMessages::buildViews() {
    // The last list's views leave before the new ones come: they would pile up in the page area.
    removeViews();
    const auto x = static_cast<float>(m_windowX);
    const auto y = static_cast<float>(m_windowY);
    m_windowView = std::make_shared<platform::ui::UIImageView>(m_host.loadResourceImage(kWindowImage));
    m_windowView->initWithFrame(CGRect{x, y, static_cast<float>(kWindowWidth), static_cast<float>(kWindowHeight)});
    m_messageLabel = std::make_shared<platform::ui::UILabel>();
    m_messageLabel->initWithFrame(CGRect{x + kLabelOffsetX, y, kLabelWidth, static_cast<float>(kWindowHeight)});
    m_messageLabel->setBackgroundColor(platform::app::UIColor{0.0f, 0.0f, 0.0f, 0.0f});
    m_messageLabel->setTextColor(platform::app::UIColor{0.0f, 0.0f, 0.0f, 1.0f});
    m_messageLabel->setFont(platform::ui::UIFont::boldSystemFontOfSize(kFontSize));
    m_messageLabel->setAdjustsFontSizeToFitWidth(true);
    m_messageLabel->setAlpha(1.0f);
    m_messageLabel->setTextAlignment(platform::ui::UITextAlignment::Center);
    m_messageLabel->setText(m_currentText);
    m_iconView = std::make_shared<platform::ui::UIImageView>(nullptr);
    m_iconView->initWithFrame(CGRect{x + kIconOffsetX, y + kIconOffsetY, kIconSize, kIconSize});
    // Without a parent the views are still built and the states run on unseen. The window is added
    // first so that the label and icon lie above it.
    if (platform::app::UIView* parent = m_host.popupParent()) {
        parent->addSubview(m_windowView);
        parent->addSubview(m_messageLabel);
        parent->addSubview(m_iconView);
    }
    // Needs m_iconView to exist already: the server icon goes into it now, and a fetched one
    // later.
    putCurrentIcon();
}

// Has no null checks, because STATE_SLIDE_IN is reached only from STATE_BUILD, which creates all
// three views.
void KelvoPopupMessages::moveViews() {
    const auto x = static_cast<float>(m_windowX);
    const auto y = static_cast<float>(m_windowY);
    m_windowView->initWithFrame(CGRect{x, y, static_cast<float>(kWindowWidth), static_cast<float>(kWindowHeight)});
    m_messageLabel->initWithFrame(CGRect{x + kLabelOffsetX, y, kLabelWidth, static_cast<float>(kWindowHeight)});
    m_iconView->initWithFrame(CGRect{x + kIconOffsetX, y + kIconOffsetY, kIconSize, kIconSize});
}

void KelvoPopupMessages::applyWindowAlpha() {
    // A touch or a page load can come after a list is loaded but before its first build tick, when
    // there are no views yet.
    if (m_windowView) {
        m_windowView->setAlpha(Opacity(m_windowAlpha));
    }
}

void KelvoPopupMessages::applyLabelAlpha() {
    if (m_messageLabel) {
        m_messageLabel->setAlpha(Opacity(m_labelAlpha));
    }
    if (m_iconView) {
        m_iconView->setAlpha(Opacity(m_labelAlpha));
    }
}

void KelvoPopupMessages::enterShow() {
    m_animState = STATE_SHOW;
    // A timer still pending from an earlier message would otherwise cut this one short.
    if (m_waitingTimer) {
        m_waitingTimer->invalidate();
    }
    m_waitingTimer = platform::app::NSTimer::scheduledTimer(kShowSeconds, false,
                                                            [this](auto&) { popupShowMessageTimeExpireMethod(); });
}

void KelvoPopupMessages::updatePopupMethod() {
    // A page load holds back only the ticks. The waiting timer runs on, so a message's time can
    // end meanwhile, and the fade it asks for starts once the page has loaded.
    if (m_animState == STATE_IDLE || m_host.pageIsLoading()) {
        return;
    }
    switch (m_animState) {
    case STATE_BUILD:
        m_windowX = kStartX;
        m_windowY = -kWindowHeight;
        buildViews();
        m_animState = STATE_SLIDE_IN;
        break;
    case STATE_SLIDE_IN:
        // From -63 in steps of 7 the window reaches 0 on the ninth tick, 0.18 seconds after the
        // build. The test for 0 or more would also catch a step that overshoots.
        if (m_windowY < 0) {
            m_windowY += kSlideStep;
            if (m_windowY >= 0) {
                m_windowY = 0;
                m_windowAlpha = kOpaque;
                m_labelAlpha = kOpaque;
                enterShow();
            }
        }
        moveViews();
        break;
    case STATE_TEXT_FADE_IN:
        m_labelAlpha += kFadeStep;
        if (m_labelAlpha >= kOpaque) {
            m_labelAlpha = kOpaque;
            enterShow();
        }
        applyLabelAlpha();
        break;
    case STATE_TEXT_FADE_OUT:
        m_labelAlpha -= kFadeStep;
        // Text and icon are swapped at opacity 0, where the change cannot be seen. The record is
        // loaded first because putCurrentIcon reads the address and m_messageFrom it sets.
        if (m_labelAlpha <= 0) {
            m_messageLabel->setText(" ");
            getNextPopupMessage();
            m_animState = STATE_TEXT_FADE_IN;
            putCurrentIcon();
        }
        applyLabelAlpha();
        break;
    case STATE_FADE_OUT:
        applyWindowAlpha();
        applyLabelAlpha();
        // Both opacities enter at 100, so the fade lasts 100 ticks, or 2 seconds.
        m_windowAlpha -= kFadeStep;
        m_labelAlpha -= kFadeStep;
        if (m_windowAlpha <= 0) {
            m_animState = STATE_IDLE;
            m_jobsDone = true;
        }
        break;
    case STATE_QUICK_FADE_OUT:
        // A fully shown popup is gone after 20 ticks, 0.4 seconds. On a fresh object a close
        // during the slide finds the window's opacity still 0 and ends on the first tick.
        m_windowAlpha -= kQuickFadeStep;
        m_labelAlpha -= kQuickFadeStep;
        if (m_windowAlpha <= 0) {
            m_animState = STATE_IDLE;
            m_jobsDone = true;
            restartCheckTimer();
        }
        applyWindowAlpha();
        applyLabelAlpha();
        break;
    default:
        // STATE_SHOW: the waiting timer ends it.
        break;
    }
}

void KelvoPopupMessages::popupShowMessageTimeExpireMethod() {
    // A popup closed or hidden while showing leaves its waiting timer running, so this can fire
    // with nothing on screen.
    if (m_animState == STATE_IDLE) {
        m_currentMessage = 0;
        return;
    }
    // A popup the player closed stays closed: the quick fade runs to its end.
    if (m_animState == STATE_QUICK_FADE_OUT) {
        return;
    }
    ++m_currentMessage;
    // With four messages, index 3 still fades to the next text, while 4 is past the end and fades
    // the whole popup. The new record itself is loaded only when the old text has faded out.
    m_animState = m_currentMessage > numberOfMessages() - 1 ? STATE_FADE_OUT : STATE_TEXT_FADE_OUT;
}

bool KelvoPopupMessages::closeQuickly() {
    if (m_animState == STATE_IDLE) {
        return false;
    }
    // A second touch does not restart the fade; it goes on from the opacities reached.
    m_animState = STATE_QUICK_FADE_OUT;
    return true;
}

void KelvoPopupMessages::hideForPageLoad() {
    if (m_animState == STATE_IDLE) {
        return;
    }
    m_animState = STATE_IDLE;
    m_jobsDone = true;
    restartCheckTimer();
    // Ticks do nothing once the state is idle, so the zero opacities are applied here directly.
    // The views stay in their parent until the next build or stop.
    m_windowAlpha = 0;
    m_labelAlpha = 0;
    applyWindowAlpha();
    applyLabelAlpha();
    cancelIconFetch();
}

void KelvoPopupMessages::showServerIcon() {
    m_serverIcon = m_host.loadResourceImage(kServerIcon);
    if (m_iconView) {
        m_iconView->setImage(m_serverIcon);
    }
}

bool KelvoPopupMessages::isServiceAddress(const std::string& address) const {
    const auto icon = KelvoSplitAddress(address);
    const auto service = KelvoSplitAddress(m_host.serviceAddress());
    // An address that cannot be split is refused. The scheme is asked of the icon's address alone,
    // so the service's host over plain http does not pass.
    return icon && service && icon->scheme == "https" && icon->host == service->host;
}

void KelvoPopupMessages::putCurrentIcon() {
    // Ends the previous record's fetch first, or its late image could appear beside this record's
    // text.
    cancelIconFetch();
    // The server icon shows until the record's own has arrived, and stays when it cannot be had.
    showServerIcon();
    if (m_messageFrom != 1) {
        return;
    }
    if (!isServiceAddress(m_currentIconUrl)) {
        bkf::DebugPrintf("\npopup icon refused: not on the social service over https");
        return;
    }
    platform::net::NSURLRequest request;
    request.url = m_currentIconUrl;
    request.timeoutInterval = kIconTimeoutSeconds;
    request.maxBodyBytes = kMaxIconBytes;
    m_iconBytes.clear();
    // cancelIconFetch leaves the status as it was, so a 200 from the last icon must not carry over
    // to this transfer.
    m_iconStatus = 0;
    m_iconConnection = platform::net::NSURLConnection::connectionWithRequest(request, this);
    if (!m_iconConnection) {
        return;
    }
    // The transfer's own time-out runs on the wall clock; this one keeps the popup's clock.
    m_iconTimeout = platform::app::NSTimer::scheduledTimer(kIconTimeoutSeconds, false, [this](auto&) {
        bkf::DebugPrintf("\npopup icon timed out");
        cancelIconFetch();
    });
}

// Every end of a fetch comes through here, be it success, failure, time-out, size or a hidden
// popup. It may be called with no fetch running, and it clears the bytes, so they must be used
// before.
void KelvoPopupMessages::cancelIconFetch() {
    if (m_iconTimeout) {
        m_iconTimeout->invalidate();
        m_iconTimeout.reset();
    }
    if (m_iconConnection) {
        m_iconConnection->cancel();
        m_iconConnection.reset();
    }
    m_iconBytes.clear();
}

void KelvoPopupMessages::connectionDidReceiveResponse(platform::net::NSURLConnection&,
                                                      const platform::net::NSURLResponse& response) {
    // Only noted here: the body of an error reply is still collected, then ignored at the end.
    m_iconStatus = response.statusCode;
}

void KelvoPopupMessages::connectionDidReceiveData(platform::net::NSURLConnection&, const std::vector<uint8_t>& data) {
    // Tested before appending, so the buffer never exceeds 262144 bytes: with 262000 held, 144
    // more fit and 145 end the fetch.
    if (m_iconBytes.size() + data.size() > kMaxIconBytes) {
        cancelIconFetch();
        return;
    }
    m_iconBytes.insert(m_iconBytes.end(), data.begin(), data.end());
}

void KelvoPopupMessages::connectionDidFinishLoading(platform::net::NSURLConnection&) {
    std::shared_ptr<const platform::ui::UIImage> image;
    if (m_iconStatus == kHttpOk && !m_iconBytes.empty()) {
        // Decoded before cancelIconFetch empties the buffer. When no image results, the server
        // icon stays in the view.
        image = platform::ui::UIImage::imageWithData(m_iconBytes.data(), m_iconBytes.size(), "popup icon");
    }
    // The platform still holds the connection while it reports: letting ours go is safe here.
    cancelIconFetch();
    if (image) {
        m_friendIcon = image;
        if (m_iconView) {
            m_iconView->setImage(m_friendIcon);
        }
    }
}

void KelvoPopupMessages::connectionDidFailWithError(platform::net::NSURLConnection&, const platform::app::NSError&) {
    cancelIconFetch();
}
