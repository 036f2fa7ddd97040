#pragma once

#include "platform/app/NSTimer.h"
#include "platform/app/UIView.h"
#include "platform/net/NSURLConnection.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the popup notices need from the controller they show over.
class KelvoPopupHost {
public:
    virtual ~KelvoPopupHost() = default;
    // The view the popup window is added to (the page area); null while the feature has none.
    virtual platform::app::UIView* popupParent() = 0;
    // A page is loading: the animation stands still meanwhile.
    virtual bool pageIsLoading() const = 0;
    // An image of the feature's resources; null when it has none of that name.
    virtual std::shared_ptr<const platform::ui::UIImage> loadResourceImage(const std::string& name) const = 0;
    // Scheme and host of the social service ("KelvoWebAddress"): icons come only from there.
    virtual std::string serviceAddress() const = 0;
};

// Short notices over the social pages: a small window slides down from above the top edge, shows each
// message of a list with its icon for two seconds, fades one text out and the next one in, and fades away.
// A repeating check takes a new list every 15 seconds once the last one has been shown. Everything runs
// on timers of the main run loop, in fixed steps per 0.02-second tick (7 points, one hundredth of
// opacity), so the animation's pace follows the timer.
//
// A list is one text of records separated by ";", each of fields separated by "||": three fields are an
// identifier, the address of an icon and the message; two are an identifier and the message, shown with
// the feature's "server_icon.png". Records of fewer than two fields carry no message and are skipped. An
// icon is fetched without blocking the main thread, over verified HTTPS from the service's own host only,
// with a time-out and a size cap; the server icon stands in meanwhile and when the fetch fails.
//
// States: 0 idle, 1 build, 2 slide in, 3 show, 4 text fade-in, 5 text fade-out, 6 fade-out, 7 quick
// fade-out (a touch or the back button). Main thread only.
class KelvoPopupMessages final : private platform::net::NSURLConnectionDelegate {
public:
    enum EState : int32_t {
        STATE_IDLE = 0,
        STATE_BUILD = 1,
        STATE_SLIDE_IN = 2,
        STATE_SHOW = 3,
        STATE_TEXT_FADE_IN = 4,
        STATE_TEXT_FADE_OUT = 5,
        STATE_FADE_OUT = 6,
        STATE_QUICK_FADE_OUT = 7,
    };
    static constexpr double kCheckSeconds = 15.0;
    static constexpr double kTickSeconds = 0.02;
    static constexpr double kShowSeconds = 2.0;
    // An icon fetch that has not ended after this long (run-loop clock) is given up.
    static constexpr double kIconTimeoutSeconds = 10.0;
    static constexpr std::size_t kMaxIconBytes = 256u << 10;
    // The window's size and the step per tick of the slide, in points; the opacity steps, in hundredths.
    static constexpr int32_t kWindowWidth = 303;
    static constexpr int32_t kWindowHeight = 63;
    static constexpr int32_t kSlideStep = 7;
    static constexpr int32_t kFadeStep = 1;
    static constexpr int32_t kQuickFadeStep = 5;
    static constexpr int32_t kOpaque = 100;

    // Where a check takes its list from.
    using MessageSource = std::function<std::string()>;

    explicit KelvoPopupMessages(KelvoPopupHost& host);
    ~KelvoPopupMessages() override;
    KelvoPopupMessages(const KelvoPopupMessages&) = delete;
    KelvoPopupMessages& operator=(const KelvoPopupMessages&) = delete;

    // The list the feature shows: four fixed records, two with an icon on the service and two without.
    static std::string FixedMessages(const std::string& serviceAddress);
    // Replaces where the lists come from (by default the fixed list of the host's service).
    void setMessageSource(MessageSource source) { m_source = std::move(source); }

    // Starts the cycle: the tick and the 15-second check, both repeating.
    void initAndPreparePopupMessages();
    // Ends the cycle: the timers stop, the popup goes. A start of the feature without the popups ends
    // the cycle an earlier start began.
    void stop();
    // Takes a new list when none is being shown.
    void checkForPopupNewMessagesMethod();
    // Loads the record at the current index into the popup.
    void getNextPopupMessage();
    // One animation tick.
    void updatePopupMethod();
    // The end of a message's two seconds.
    void popupShowMessageTimeExpireMethod();

    // A touch on the controller's view or the back button: a showing popup fades out quickly. True when
    // one was showing (the back button then goes no further).
    bool closeQuickly();
    // A page load starts: a showing popup is hidden at once and the 15-second check starts over.
    void hideForPageLoad();

    int32_t animState() const { return m_animState; }
    bool popupMessagesJobsDone() const { return m_jobsDone; }
    int32_t currentMessage() const { return m_currentMessage; }
    int32_t numberOfMessages() const { return static_cast<int32_t>(m_messages.size()); }
    int32_t windowX() const { return m_windowX; }
    int32_t windowY() const { return m_windowY; }
    float windowAlpha() const { return m_windowAlpha / static_cast<float>(kOpaque); }
    float messageLabelAlpha() const { return m_labelAlpha / static_cast<float>(kOpaque); }
    const std::string& currentMessageText() const { return m_currentText; }
    const std::shared_ptr<platform::ui::UIImageView>& windowView() const { return m_windowView; }
    const std::shared_ptr<platform::ui::UILabel>& messageLabel() const { return m_messageLabel; }
    const std::shared_ptr<platform::ui::UIImageView>& iconView() const { return m_iconView; }
    const std::shared_ptr<platform::app::NSTimer>& checkTimer() const { return m_checkTimer; }
    // An icon fetch is running.
    bool isFetchingIcon() const { return m_iconConnection != nullptr; }

private:
    void enterShow();
    void buildViews();
    void removeViews();
    void moveViews();
    void applyWindowAlpha();
    void applyLabelAlpha();
    void restartCheckTimer();
    // The icon of the current record into the icon view: the server icon, and for a record with an
    // address, a fetch of its image.
    void putCurrentIcon();
    void showServerIcon();
    void cancelIconFetch();
    bool isServiceAddress(const std::string& address) const;

    void connectionDidReceiveResponse(platform::net::NSURLConnection& connection,
                                      const platform::net::NSURLResponse& response) override;
    void connectionDidReceiveData(platform::net::NSURLConnection& connection,
                                  const std::vector<uint8_t>& data) override;
    void connectionDidFinishLoading(platform::net::NSURLConnection& connection) override;
    void connectionDidFailWithError(platform::net::NSURLConnection& connection,
                                    const platform::app::NSError& error) override;

    KelvoPopupHost& m_host;
    MessageSource m_source;
    bool m_jobsDone = true;
    std::shared_ptr<platform::app::NSTimer> m_checkTimer;
    std::shared_ptr<platform::app::NSTimer> m_animTimer;
    std::shared_ptr<platform::app::NSTimer> m_waitingTimer;
    std::string m_serverResponse;
    // The records of the list that carry a message, in order.
    std::vector<std::string> m_messages;
    int32_t m_currentMessage = 0;
    std::string m_currentText;
    std::string m_currentIconUrl;
    // 1: the icon comes from the record's address; 0: the server icon.
    int32_t m_messageFrom = 0;
    std::shared_ptr<const platform::ui::UIImage> m_serverIcon;
    std::shared_ptr<const platform::ui::UIImage> m_friendIcon;
    std::shared_ptr<platform::ui::UIImageView> m_windowView;
    std::shared_ptr<platform::ui::UILabel> m_messageLabel;
    std::shared_ptr<platform::ui::UIImageView> m_iconView;
    int32_t m_animState = STATE_IDLE;
    int32_t m_windowX = 0;
    int32_t m_windowY = 0;
    // Opacities in hundredths, so that a fade takes exactly its number of ticks.
    int32_t m_windowAlpha = 0;
    int32_t m_labelAlpha = 0;
    // The running icon fetch, its bytes so far and its time-out.
    std::shared_ptr<platform::net::NSURLConnection> m_iconConnection;
    std::vector<uint8_t> m_iconBytes;
    long m_iconStatus = 0;
    std::shared_ptr<platform::app::NSTimer> m_iconTimeout;
};
