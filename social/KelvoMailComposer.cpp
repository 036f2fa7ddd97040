// The e-mail composer's screen: its views, the prepared page and its subject, the address-book
// picker, and the send request. The recipient strip is in KelvoMailRecipients.cpp.
#include "social/KelvoMailComposer.h"

#include "social/KelvoComposerRequests.h"
#include "social/KelvoLayout.h"
#include "social/KelvoMainController.h"
#include "social/KelvoPeople.h"
#include "social/KelvoTexts.h"

#include "bkf/DebugOutput.h"
#include "platform/app/UIAlertView.h"
#include "platform/net/NotificationCenter.h"

#include <algorithm>

namespace {

constexpr int kMailTextSelectRecipient = 9;
constexpr int kMailTextDone = 12;
constexpr int kMailTextCancel = 13;
constexpr int kMailTextSend = 16;
constexpr int kMailTextChooseMail = 19;
constexpr int kMailTextNewMessage = 20;
// pageAddress replaces exactly two characters where it finds this, so a placeholder of another
// length needs the count there changed with it.
constexpr const char* kGamePlaceholder = "%@";
// The strip's frames in StripGeometryFor start at y 50, right under the bar, so the two values
// have to change together.
constexpr float kNavigationBarHeight = 50.0f;
constexpr platform::app::UIColor kSeparatorGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr double kCloseSeconds = 0.3;

// The row in the language of the build's last start.
template <class Build> std::string MailText(int row) {
    return KelvoText(row, KelvoMainController<Build>::currentLanguage());
}

std::shared_ptr<platform::ui::UILabel> MakeMailLabel(const std::string& text, float size) {
    auto label = std::make_shared<platform::ui::UILabel>();
    label->setText(text);
    label->setFont(platform::ui::UIFont::systemFontOfSize(size));
    return label;
}

} // namespace

// The fields, the page and the connection hold this composer as their delegate, and the
// notification handler captures it, so each tie is cut before the members go. The checks are
// needed because the views exist only once loadView has run.
template <class Build> KelvoMailComposer<Build>::~KelvoMailComposer() {
    if (m_connection) {
        m_connection->cancel();
    }
    // The delegate goes first: with it still set, ending the edit would reach
    // textFieldDidEndEditing, which could append a recipient to a composer that is being
    // destroyed.
    if (m_textFieldForEdit) {
        m_textFieldForEdit->setDelegate(nullptr);
        m_textFieldForEdit->resignFirstResponder();
    }
    for (const auto& token : m_recipientsTextFieldsArray) {
        token->setDelegate(nullptr);
    }
    if (m_myWebView) {
        m_myWebView->setDelegate(nullptr);
    }
    if (m_textChangeObserver != 0) {
        platform::net::NotificationCenter::defaultCenter().removeObserver(m_textChangeObserver);
    }
}

template <class Build> std::vector<typename KelvoMailComposer<Build>::Person> KelvoMailComposer<Build>::getPeopleWithMail() const {
    const auto book = platform::social::ABAddressBook::ABAddressBookCreate();
    return KelvoPeopleWithMail(*book);
}

template <class Build> void KelvoMailComposer<Build>::loadView() {
    auto root = std::make_shared<platform::app::UIView>();
    root->setBackgroundColor(platform::app::UIColor::whiteColor());

    // The title bar: "New message" with Cancel and Send; the picker's buttons are made now as well.
    m_mailBar = std::make_shared<platform::ui::UINavigationBar>();
    m_cancelSendMailBarButton = std::make_shared<platform::ui::UIBarButtonItem>(platform::ui::UIBarButtonItem{
        MailText<Build>(kMailTextCancel), platform::ui::UIBarButtonItemStyle::Bordered, [this] { cancelSendMail(); }});
    m_doneSendMailBarButton = std::make_shared<platform::ui::UIBarButtonItem>(platform::ui::UIBarButtonItem{
        MailText<Build>(kMailTextSend),
        Build::kIsPad ? platform::ui::UIBarButtonItemStyle::Plain : platform::ui::UIBarButtonItemStyle::Bordered,
        [this] { doneSendMail(); }});
    m_cancelSelectMailBarButton = std::make_shared<platform::ui::UIBarButtonItem>(platform::ui::UIBarButtonItem{
        MailText<Build>(kMailTextCancel), platform::ui::UIBarButtonItemStyle::Bordered, [this] { cancelSelectMail(); }});
    m_doneSelectMailBarButton = std::make_shared<platform::ui::UIBarButtonItem>(platform::ui::UIBarButtonItem{
        MailText<Build>(kMailTextDone), platform::ui::UIBarButtonItemStyle::Plain, [this] { doneSelectMail(); }});
    m_navigationItem = std::make_shared<platform::ui::UINavigationItem>();
    m_mailBar->pushNavigationItem(m_navigationItem, true);
    root->addSubview(m_mailBar);

    // The recipient strip with its caption, the add-contact button and its invisible touch area.
    m_mailScrollView = std::make_shared<KelvoRecipientStrip<Build>>();
    m_mailScrollView->setBackgroundColor(platform::app::UIColor::whiteColor());
    m_toLabel = MakeMailLabel(" To: ", 17.0f);
    m_toLabel->setTextColor({0.667f, 0.667f, 0.667f, 1.0f});
    m_mailScrollView->addSubview(m_toLabel);
    m_openAddressBookButton = std::make_shared<platform::app::UIButton>();
    m_openAddressBookButton->setTouchUpInsideAction([this] { showPicker(); });
    m_addButtonTouchArea = std::make_shared<platform::app::UIButton>();
    m_addButtonTouchArea->setBackgroundColor({0.5f, 0.2f, 0.3f, 0.0f});
    m_addButtonTouchArea->setTouchUpInsideAction([this] { showPicker(); });
    root->addSubview(m_mailScrollView);

    m_textFieldForEdit = std::make_shared<platform::app::UITextField>();
    m_textFieldForEdit->setDelegate(this);
    // The observer is registered by the notification's name alone, so the handler compares the
    // sender with the typing field and ignores changes in other text fields. The id is kept for
    // the destructor.
    m_textChangeObserver = platform::net::NotificationCenter::defaultCenter().addObserver(
        platform::app::UITextField::kTextDidChangeNotification, [this](void* object) {
            if (object == m_textFieldForEdit.get()) {
                resizeTypingField();
            }
        });

    m_lineBreakLabel = MakeMailLabel("", 17.0f);
    m_lineBreakLabel->setBackgroundColor(kSeparatorGrey);
    root->addSubview(m_lineBreakLabel);
    m_subjectCaption = MakeMailLabel(Build::kIsPad ? "Subject: " : " Subject:", 17.0f);
    m_subjectCaption->setTextColor({0.667f, 0.667f, 0.667f, 1.0f});
    root->addSubview(m_subjectCaption);
    m_subjectLabel = MakeMailLabel("", 14.0f);
    root->addSubview(m_subjectLabel);
    m_lineBreakLabel2 = MakeMailLabel("", 17.0f);
    m_lineBreakLabel2->setBackgroundColor(kSeparatorGrey);
    root->addSubview(m_lineBreakLabel2);

    // Loading the view empties the page address, so an address counts only if it is set after
    // that; the game id is left alone.
    m_urlView.clear();
    m_myWebView = std::make_shared<platform::ui::UIWebView>();
    m_myWebView->setDelegate(this);
    root->addSubview(m_myWebView);
    // The view has to be set first, because the layout calls below ask for view() themselves.
    // Frames come before tokens, since placing the add-contact button reads the frame that
    // layOutFrames gave it.
    setView(std::move(root));
    showComposeItem();
    layOutFrames();
    refreshRecipientsList();
}

// Puts the fixed frames in place. The strip goes back to its first height here, so
// refreshRecipientsList has to follow, to place the tokens and grow the strip again; both callers
// do that.
template <class Build> void KelvoMailComposer<Build>::layOutFrames() {
    const KelvoLayout layout = KelvoLayout::For(Build::kIsPad, m_isPortrait);
    const float width = layout.container.width;
    const float height = layout.container.height;
    const StripGeometry strip = StripGeometryFor(m_isPortrait);
    view()->initWithFrame({0.0f, 0.0f, width, height});
    m_mailBar->initWithFrame({0.0f, 0.0f, width, kNavigationBarHeight});
    m_mailScrollView->initWithFrame(strip.frame);
    m_mailScrollView->setContentSize({strip.frame.width, strip.frame.height});
    m_toLabel->initWithFrame(strip.caption);
    m_openAddressBookButton->initWithFrame(strip.addButton);
    m_addButtonTouchArea->initWithFrame({strip.addButton.x - 7.0f, strip.addButton.y - 7.0f, 40.0f, 40.0f});
    // The rows under the strip follow its first row.
    const float row = static_cast<float>(strip.firstY);
    // On the phone the first row is at 6: the strip ends at 115, this line is at 116, the subject
    // at 117, the second line at 137 and the page at 138. On the pad it is at 10, and this line is
    // at 120, where the strip ends.
    m_lineBreakLabel->initWithFrame({0.0f, row + 110.0f, width, 1.0f});
    if constexpr (Build::kIsPad) {
        m_subjectCaption->initWithFrame({5.0f, row + 111.0f, 75.0f, 20.0f});
        m_subjectLabel->initWithFrame({70.0f, row + 111.0f, width - 70.0f, 20.0f});
    } else {
        m_subjectCaption->initWithFrame({0.0f, row + 111.0f, 75.0f, 20.0f});
        m_subjectLabel->initWithFrame({75.0f, row + 111.0f, 235.0f, 20.0f});
    }
    m_lineBreakLabel2->initWithFrame({0.0f, row + 131.0f, width, 1.0f});
    // The phone's page has a fixed height, 346 - 6 = 340. The pad's depends on the cursor's row as
    // it stands now, before the tokens are laid out again.
    const float pageHeight = Build::kIsPad ? height - 104.0f - static_cast<float>(m_cursorY) : 346.0f - row;
    m_myWebView->initWithFrame({0.0f, row + 132.0f, width, pageHeight});
}

template <class Build> void KelvoMailComposer<Build>::updateOrientation(bool portrait) requires(Build::kIsPad) {
    m_isPortrait = portrait;
    if (!isViewLoaded()) {
        return;
    }
    layOutFrames();
    refreshRecipientsList();
    // The page is shorter by the strip's extra rows.
    const platform::app::CGRect page = m_myWebView->frame();
    // layOutFrames worked out the height with the old layout's cursor. The new width can wrap the
    // tokens differently, so the height is set again from the cursor that refreshRecipientsList
    // left.
    m_myWebView->initWithFrame(
        {page.x, page.y, page.width, KelvoLayout::For(true, portrait).container.height - 104.0f - m_cursorY});
}

// Gives the address for both the page load in reinit and the post in doneSendMail, so the two
// agree as long as template and game stay the same. In "/g/%@/mail" the placeholder is found at 3
// and its two characters give way to the encoded game id; only the first placeholder is filled.
template <class Build> std::string KelvoMailComposer<Build>::pageAddress() const {
    // The game id is one path segment, whatever it holds.
    std::string address = m_urlView;
    if (const std::size_t at = address.find(kGamePlaceholder); at != std::string::npos) {
        address.replace(at, 2, KelvoPathSegment(m_gameId));
    }
    if (!address.empty() && address.front() == '/') {
        address = KelvoSecureAddress(KelvoMainController<Build>::webAddress(), address);
    }
    return address;
}

// The text is emptied before the field is taken off, since ending the edit turns any text left
// into a recipient. A send still under way is not cancelled.
template <class Build> void KelvoMailComposer<Build>::reinit() {
    view();
    // An entry of the last opening ends without adding anything.
    m_textFieldForEdit->setText("");
    takeTypingFieldOff();
    // The strip holds the tokens as subviews too, so they leave it before the array forgets them;
    // refreshRecipientsList reaches only tokens in the array.
    for (const auto& token : m_recipientsTextFieldsArray) {
        token->removeFromSuperview();
    }
    m_recipientsTextFieldsArray.clear();
    m_recipientsNamesArray.clear();
    m_mailScrollView->setContentOffset({0.0f, 0.0f});
    m_myWebView->loadRequest(pageAddress());
    refreshRecipientsList();
    m_subjectLabel->setText("");
}

template <class Build> void KelvoMailComposer<Build>::webViewDidStartLoad(platform::ui::UIWebView&) {
    auto& controller = KelvoMainController<Build>::sharedSingleton();
    controller.setBrowser_haveActivity(true);
    controller.startActivityTimer();
}

template <class Build> void KelvoMailComposer<Build>::webViewDidFinishLoad(platform::ui::UIWebView& page) {
    m_subjectLabel->setText(page.stringByEvaluatingJavaScriptFromString("sSubject"));
    auto& controller = KelvoMainController<Build>::sharedSingleton();
    controller.setBrowser_haveActivity(false);
    controller.stopActivityTimer();
}

template <class Build> void KelvoMailComposer<Build>::showComposeItem() {
    m_navigationItem->title = MailText<Build>(kMailTextNewMessage);
    m_navigationItem->leftBarButtonItem = m_cancelSendMailBarButton;
    m_navigationItem->rightBarButtonItem = m_doneSendMailBarButton;
    m_mailBar->refresh();
}

// An existing m_mailController means the picker is open, so a second tap changes nothing. Both the
// button and its touch area lead here.
template <class Build> void KelvoMailComposer<Build>::showPicker() {
    view();
    if (m_mailController) {
        return;
    }
    // Ending the entry keeps what was typed: textFieldDidEndEditing turns it into a recipient
    // before the picker opens.
    if (m_textFieldForEdit->isEditing()) {
        m_textFieldForEdit->resignFirstResponder();
    }
    takeTypingFieldOff();
    m_mailController = std::make_shared<KelvoContactTable<Build>>(platform::ui::UITableViewStyle::Plain);
    if constexpr (Build::kIsPad) {
        m_mailController->setM_isPortrait(m_isPortrait);
    }
    m_mailController->setListOfItems(getPeopleWithMail());
    view()->addSubview(m_mailController->view());
    // The bar stays on top of the table.
    view()->addSubview(m_mailBar);
    m_navigationItem->title = MailText<Build>(kMailTextChooseMail);
    m_navigationItem->leftBarButtonItem = m_cancelSelectMailBarButton;
    m_navigationItem->rightBarButtonItem = m_doneSelectMailBarButton;
    m_mailBar->refresh();
}

template <class Build> void KelvoMailComposer<Build>::closePicker(bool addPicks) {
    if (!m_mailController) {
        return;
    }
    showComposeItem();
    // The picks are read while the table still exists; the reset at the end releases it and lets
    // showPicker open a new one.
    if (addPicks) {
        addSelectedMails(m_mailController->selectedItems());
    }
    if (m_mailController->mySearchBar().isFirstResponder()) {
        m_mailController->mySearchBar().resignFirstResponder();
    }
    m_mailController->view()->removeFromSuperview();
    m_mailController.reset();
}

template <class Build> void KelvoMailComposer<Build>::doneSelectMail() {
    closePicker(true);
}

template <class Build> void KelvoMailComposer<Build>::cancelSelectMail() {
    closePicker(false);
}

// Ends a running entry first, so that an address still being typed counts as a recipient. With no
// recipients it shows an alert and leaves the composer open; otherwise the composer closes, even
// when the recipients could not be encoded.
template <class Build> void KelvoMailComposer<Build>::doneSendMail() {
    view();
    if (m_textFieldForEdit->isEditing()) {
        m_textFieldForEdit->resignFirstResponder();
    }
    takeTypingFieldOff();
    if (m_recipientsNamesArray.empty()) {
        platform::app::UIAlertView::create("", MailText<Build>(kMailTextSelectRecipient), nullptr, MailText<Build>(kKelvoTextOk))
            ->show();
        return;
    }
    // Every address first, then every name, in the order the recipients came; each value encoded.
    std::string body;
    bool encoded = true;
    // The append stands left of && so that it runs for each person even after one has failed. Two
    // recipients give email 1, email 2, name 1, name 2, so an address and its name belong together
    // by position.
    for (const Person& person : m_recipientsNamesArray) {
        encoded = KelvoAppendFormField(body, "email[]", KelvoFirstEmail(*person)) && encoded;
    }
    for (const Person& person : m_recipientsNamesArray) {
        encoded = KelvoAppendFormField(body, "name[]", KelvoDisplayName(*person)) && encoded;
    }
    if (!encoded) {
        bkf::DebugPrintf("[social] an invitation's recipients cannot be encoded: nothing is sent");
    } else {
        // A send still running gives way to the new one. The old answer is cleared only once the
        // new connection exists.
        if (m_connection) {
            m_connection->cancel();
        }
        m_connection =
            platform::net::NSURLConnection::connectionWithRequest(KelvoComposerPost(pageAddress(), body), this);
        if (m_connection) {
            m_receivedData.clear();
        }
    }
    closeComposer();
}

// Clears the text before ending the edit, so that the entry adds no recipient. Recipients already
// on the strip stay until the next reinit, and a send under way goes on.
template <class Build> void KelvoMailComposer<Build>::cancelSendMail() {
    view();
    if (m_textFieldForEdit->isEditing()) {
        m_textFieldForEdit->setText("");
        m_textFieldForEdit->resignFirstResponder();
    }
    takeTypingFieldOff();
    closeComposer();
}

// The parent is fetched before the removal, since the view has none afterwards, and the transition
// runs on it. A composer that is not on screen has no parent and gets no transition.
template <class Build> void KelvoMailComposer<Build>::closeComposer() {
    platform::app::UIView* parent = view()->superview();
    view()->removeFromSuperview();
    if (parent != nullptr) {
        parent->addLayerTransition({"reveal", "fromBottom", kCloseSeconds, "easeOut", ""});
    }
}

// Cuts what arrives to the room left under the cap. With a cap of 100 and 90 bytes held, a piece
// of 30 adds its first 10 bytes and later pieces add none. The inner min keeps the unsigned
// subtraction from wrapping.
template <class Build>
void KelvoMailComposer<Build>::connectionDidReceiveData(platform::net::NSURLConnection&, const std::vector<uint8_t>& data) {
    // Kept up to the cap and never shown or logged: the page decides what the user sees.
    const std::size_t room = kKelvoAnswerCap - std::min(kKelvoAnswerCap, m_receivedData.size());
    m_receivedData.insert(m_receivedData.end(), data.begin(), data.begin() + std::min(room, data.size()));
}

// Releasing the connection is what makes isSending false; the bytes received stay for
// receivedData.
template <class Build> void KelvoMailComposer<Build>::connectionDidFinishLoading(platform::net::NSURLConnection&) {
    m_connection.reset();
}

template <class Build>
void KelvoMailComposer<Build>::connectionDidFailWithError(platform::net::NSURLConnection&, const platform::app::NSError&) {
    m_connection.reset();
}

// The header declares both instantiations extern, so they are made here, where these bodies are
// visible. updateOrientation and setM_isPortrait are left out for the phone, whose build does not
// meet their requires clause.
template class KelvoMailComposer<KelvoPhoneBuild>;
template class KelvoMailComposer<KelvoPadBuild>;
