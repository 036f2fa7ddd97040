#pragma once

#include "social/KelvoBuilds.h"
#include "social/KelvoContactTable.h"
#include "social/KelvoRecipientStrip.h"

#include "platform/app/UIButton.h"
#include "platform/app/UITextField.h"
#include "platform/net/NSURLConnection.h"
#include "platform/social/ABAddressBook.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWebView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The e-mail composer of the social feature: invitations and game recommendations to address-book
// people or typed addresses. The web application prepares the message as a page (its subject in the
// page's "sSubject"); the composer collects the recipients as tokens on its strip and posts their
// addresses and names to the page's address. The main controller makes it once and keeps it across
// starts; every opening sets its page and game and resets it (reinit). Main thread only.
template <class Build>
class KelvoMailComposer final : public platform::ui::UIViewController,
                                private platform::app::UITextFieldDelegate,
                                private platform::ui::UIWebViewDelegate,
                                private platform::net::NSURLConnectionDelegate {
public:
    using Person = platform::social::ABRecordRef;

    // The strip's numbers of the build (iPad: of the orientation), in points.
    struct StripGeometry {
        platform::app::CGRect frame;
        platform::app::CGRect caption;
        platform::app::CGRect addButton;
        int firstX, firstY;
        // The widest token, also the width texts are measured within.
        int widestToken;
        float grownHeight;
    };
    static StripGeometry StripGeometryFor(bool portrait);

    KelvoMailComposer() = default;
    ~KelvoMailComposer() override;
    KelvoMailComposer(const KelvoMailComposer&) = delete;
    KelvoMailComposer& operator=(const KelvoMailComposer&) = delete;

    // The address-book people with an address, sorted by display name; a new list for the caller.
    std::vector<Person> getPeopleWithMail() const;

    // The page the composer opens with (its address template, "%@" the game) and the game.
    const std::string& urlView() const { return m_urlView; }
    void setUrlView(const std::string& address) { m_urlView = address; }
    const std::string& gameId() const { return m_gameId; }
    void setGameId(const std::string& gameId) { m_gameId = gameId; }
    bool isPortrait() const { return m_isPortrait; }
    void setM_isPortrait(bool portrait) requires(Build::kIsPad) { m_isPortrait = portrait; }
    void updateOrientation(bool portrait) requires(Build::kIsPad);

    // A new opening: no recipients, the page of urlView and gameId loading, an empty subject.
    void reinit();
    // A tap on the strip: ends the address entry in progress (false), or starts one (true).
    bool startAddMail();
    // The typing field, placed at the cursor and taking the keyboard.
    void addTextFieldForEditing();
    // A token for the text, appended and placed.
    void addTextFieldWithString(const std::string& text);
    // Places a token at the cursor and grows the strip when its row reaches below it.
    void addTextFieldToView(const std::shared_ptr<platform::app::UITextField>& token);
    // Lays the tokens out again from the start of the strip.
    void refreshRecipientsList();
    // The add-contact button and its touch area back on top of the first row.
    void addAddFriendButtonToView();
    // The picks appended to the recipients, one token each.
    void addSelectedMails(const std::vector<Person>& picks);

    // The buttons: the picker opens (add-contact button) and closes (Cancel, Done); the composer closes
    // (Cancel) or sends (Send).
    void showPicker();
    void cancelSelectMail();
    void doneSelectMail();
    void cancelSendMail();
    void doneSendMail();

    bool isAddingMail() const { return m_textFieldForEdit && m_textFieldForEdit->isEditing(); }
    const std::vector<Person>& recipients() const { return m_recipientsNamesArray; }
    const std::vector<std::shared_ptr<platform::app::UITextField>>& recipientsTextFieldsArray() const {
        return m_recipientsTextFieldsArray;
    }
    int cursorX() const { return m_cursorX; }
    int cursorY() const { return m_cursorY; }
    KelvoRecipientStrip<Build>& recipientStrip() {
        view();
        return *m_mailScrollView;
    }
    platform::app::UITextField& textFieldForEdit() {
        view();
        return *m_textFieldForEdit;
    }
    platform::app::UIButton& openAddressBookButton() {
        view();
        return *m_openAddressBookButton;
    }
    platform::app::UIButton& addButtonTouchArea() {
        view();
        return *m_addButtonTouchArea;
    }
    platform::ui::UINavigationBar& mailBar() {
        view();
        return *m_mailBar;
    }
    platform::ui::UIWebView& myWebView() {
        view();
        return *m_myWebView;
    }
    const std::string& subject() const { return m_subjectLabel->text(); }
    // The picker while it is open, else null.
    KelvoContactTable<Build>* mailController() const { return m_mailController.get(); }
    // What the last send's answer brought (at most the composers' answer cap).
    const std::vector<uint8_t>& receivedData() const { return m_receivedData; }
    bool isSending() const { return m_connection != nullptr; }

private:
    void loadView() override;
    void layOutFrames();
    std::string pageAddress() const;
    void placeToken(platform::app::UITextField& token);
    bool staysOnRow(int width) const;
    void takeTypingFieldOff();
    void resizeTypingField();
    void showComposeItem();
    void closePicker(bool addPicks);
    void closeComposer();

    bool textFieldShouldBeginEditing(platform::app::UITextField& field) override;
    bool textFieldShouldReturn(platform::app::UITextField& field) override;
    bool textFieldShouldChangeCharacters(platform::app::UITextField& field, const std::string& replacement) override;
    void textFieldDidEndEditing(platform::app::UITextField& field) override;
    void webViewDidStartLoad(platform::ui::UIWebView&) override;
    void webViewDidFinishLoad(platform::ui::UIWebView& page) override;
    void connectionDidReceiveData(platform::net::NSURLConnection&, const std::vector<uint8_t>& data) override;
    void connectionDidFinishLoading(platform::net::NSURLConnection&) override;
    void connectionDidFailWithError(platform::net::NSURLConnection&, const platform::app::NSError&) override;

    std::string m_urlView;
    std::string m_gameId;
    bool m_isPortrait = true;
    int m_cursorX = 0;
    int m_cursorY = 0;
    std::shared_ptr<platform::app::UIButton> m_openAddressBookButton;
    std::shared_ptr<platform::app::UIButton> m_addButtonTouchArea;
    std::shared_ptr<KelvoContactTable<Build>> m_mailController;
    std::shared_ptr<platform::ui::UINavigationBar> m_mailBar;
    std::shared_ptr<platform::ui::UINavigationItem> m_navigationItem;
    std::shared_ptr<platform::ui::UIBarButtonItem> m_cancelSelectMailBarButton, m_doneSelectMailBarButton;
    std::shared_ptr<platform::ui::UIBarButtonItem> m_cancelSendMailBarButton, m_doneSendMailBarButton;
    std::shared_ptr<KelvoRecipientStrip<Build>> m_mailScrollView;
    std::shared_ptr<platform::ui::UILabel> m_toLabel;
    std::vector<Person> m_recipientsNamesArray;
    std::vector<std::shared_ptr<platform::app::UITextField>> m_recipientsTextFieldsArray;
    std::shared_ptr<platform::ui::UILabel> m_lineBreakLabel, m_lineBreakLabel2;
    std::shared_ptr<platform::ui::UILabel> m_subjectCaption, m_subjectLabel;
    std::shared_ptr<platform::ui::UIWebView> m_myWebView;
    std::vector<uint8_t> m_receivedData;
    std::shared_ptr<platform::net::NSURLConnection> m_connection;
    std::shared_ptr<platform::app::UITextField> m_textFieldForEdit;
    int m_textChangeObserver = 0;
};

extern template class KelvoMailComposer<KelvoPhoneBuild>;
extern template class KelvoMailComposer<KelvoPadBuild>;
