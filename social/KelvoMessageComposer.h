#pragma once

#include "social/KelvoBuilds.h"
#include "social/KelvoPlainTextView.h"

#include "platform/app/UIButton.h"
#include "platform/app/UITextField.h"
#include "platform/net/NSURLConnection.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWebView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The in-app message composer: recipients (names and user ids, in step) shown as tokens on a strip,
// picked from the web application's friend list in selection mode, and the text, posted to the web
// application; its answer opens the sent-messages page. The main controller makes it once and keeps
// it across starts; every opening resets it (initArrays). Main thread only.
template <class Build>
class KelvoMessageComposer final : public platform::ui::UIViewController,
                                   private platform::app::UITextFieldDelegate,
                                   private platform::ui::UIWebViewDelegate,
                                   private platform::net::NSURLConnectionDelegate {
public:
    // The strip's numbers of the build (iPad: of the orientation), in points.
    struct StripGeometry {
        platform::app::CGRect rest;
        float addButtonX, touchAreaX, touchAreaSize, touchAreaRise;
        // A token starts a new row when cursorX + its width passes this (iPhone) or reaches it (iPad).
        int rowEnd;
        float overflowHeight;
        int scrollFrom;
    };
    static StripGeometry StripGeometryFor(bool portrait);
    // Longest accepted picked name and user id, in bytes.
    static constexpr std::size_t kMostNameBytes = 128;
    static constexpr std::size_t kMostUserIdBytes = 32;

    KelvoMessageComposer() = default;
    ~KelvoMessageComposer() override;
    KelvoMessageComposer(const KelvoMessageComposer&) = delete;
    KelvoMessageComposer& operator=(const KelvoMessageComposer&) = delete;

    bool allowAddRecipients() const { return m_allowAddRecipients; }
    void setAllowAddRecipients(bool allow) { m_allowAddRecipients = allow; }
    std::vector<std::string>& recipientsNamesArray() { return m_recipientsNamesArray; }
    std::vector<std::string>& recipientsUsersIdArray() { return m_recipientsUsersIdArray; }
    bool isPortrait() const { return m_isPortrait; }
    void setM_isPortrait(bool portrait) requires(Build::kIsPad) { m_isPortrait = portrait; }
    void updateOrientation(bool portrait) requires(Build::kIsPad);

    // Starts a new message: the recipients, their tokens and the text are emptied, and the add button
    // shows only when recipients may be added.
    void initArrays();
    // A token for a recipient's name, placed after the last one; the caller appends name and id.
    void addTextFieldWithString(const std::string& name);
    void addTextFieldToView(const std::shared_ptr<platform::app::UITextField>& token);
    // Lays the tokens out again from the start of the strip.
    void refreshRecipientsList();
    // The add button and its touch area on the row of the last token.
    void addAddFriendButtonToView();

    // The buttons: close (Cancel), send, the friend list and its close button.
    void cancel();
    void done();
    void showFriends();
    void cancelLoadFriends();
    // The message text changed: the iPhone field grows from two to six lines, then scrolls.
    void textViewDidChange();

    KelvoPlainTextView<Build>& smsContentView() {
        view();
        return *m_smsContentView;
    }
    platform::app::UIView& backgroundView() {
        view();
        return *m_backgroundView;
    }
    platform::app::UIButton& addButton() {
        view();
        return *m_addButton;
    }
    platform::app::UIButton& addButtonTouchArea() {
        view();
        return *m_addButtonTouchArea;
    }
    platform::ui::UIScrollView& recipientsScrollView() {
        view();
        return *m_recipientsScrollView;
    }
    platform::ui::UIWebView& myWebView() {
        view();
        return *m_myWebView;
    }
    platform::app::UIButton& closeButton() {
        view();
        return *m_closeButton;
    }
    const std::vector<std::shared_ptr<platform::app::UITextField>>& tokens() const { return m_recipientsTexFieldsArray; }
    int cursorX() const { return m_cursorX; }
    int cursorY() const { return m_cursorY; }
    int lineHeight() const { return m_lineHeight; }
    const std::vector<uint8_t>& receivedData() const { return m_receivedData; }

private:
    void loadView() override;
    void layOutFrames();
    void placeToken(platform::app::UITextField& token);
    void applyHeightTest();
    void closeFriendList();
    void closeComposer();

    bool textFieldShouldBeginEditing(platform::app::UITextField& field) override;
    bool webViewShouldStartLoadWithRequest(platform::ui::UIWebView&, const platform::net::NSURLRequest& request,
                                           platform::ui::UIWebViewNavigationType type) override;
    void webViewDidFinishLoad(platform::ui::UIWebView&) override;
    void connectionDidReceiveData(platform::net::NSURLConnection&, const std::vector<uint8_t>& data) override;
    void connectionDidFinishLoading(platform::net::NSURLConnection&) override;
    void connectionDidFailWithError(platform::net::NSURLConnection&, const platform::app::NSError&) override;

    std::shared_ptr<KelvoPlainTextView<Build>> m_smsContentView;
    std::shared_ptr<platform::app::UIView> m_backgroundView;
    std::shared_ptr<platform::app::UIButton> m_sendButton;
    std::shared_ptr<platform::ui::UINavigationBar> m_navigationBar;
    int m_lineHeight = 0;
    std::shared_ptr<platform::ui::UILabel> m_toLabel;
    std::shared_ptr<platform::ui::UIScrollView> m_recipientsScrollView;
    std::vector<std::string> m_recipientsNamesArray;
    std::vector<std::string> m_recipientsUsersIdArray;
    std::vector<std::shared_ptr<platform::app::UITextField>> m_recipientsTexFieldsArray;
    int m_cursorX = 40;
    int m_cursorY = 6;
    std::shared_ptr<platform::app::UIButton> m_addButton;
    std::shared_ptr<platform::app::UIButton> m_addButtonTouchArea;
    std::shared_ptr<platform::ui::UIWebView> m_myWebView;
    std::vector<uint8_t> m_receivedData;
    std::shared_ptr<platform::net::NSURLConnection> m_connection;
    bool m_allowAddRecipients = true;
    std::shared_ptr<platform::app::UIButton> m_closeButton;
    bool m_isPortrait = true;
    int m_keyPressedObserver = 0;
};

extern template class KelvoMessageComposer<KelvoPhoneBuild>;
extern template class KelvoMessageComposer<KelvoPadBuild>;
