// The message composer's recipient strip: tokens flowing in rows from after " To: ", the strip
// growing once and then scrolling, the add button following the last row, and removal by a tap.
#include "social/KelvoMessageComposer.h"

#include "social/KelvoRecipientToken.h"
#include "social/KelvoTextMeasure.h"

#include <algorithm>

namespace {

// Flows the recipient tokens into rows with a cursor that holds the place of the next token, and
// sizes the strip to match. Each change follows the same order: place tokens, test the height,
// move the add button, since the last two read the row that placing left in m_cursorY. Adding
// continues from the cursor, while removing or turning the device starts again from the first row.
constexpr int kMessageFirstX = 40;
constexpr int kMessageFirstY = 6;
constexpr int kMessageRowStep = 30;
// Further left than on the first row, where the " To: " label takes the first 40 points.
constexpr int kMessageWrappedRowX = 8;
constexpr int kMessageTokenGap = 5;
constexpr float kMessageMeasureWidth = 320.0f;
constexpr int kMessageWidestToken = 290;

} // namespace

template <class Build>
typename KelvoMessageComposer<Build>::StripGeometry KelvoMessageComposer<Build>::StripGeometryFor(bool portrait) {
    // The values fill StripGeometry by position, so its fields cannot be reordered without
    // changing these lists. The overflow height is the resting height plus one row, 41 + 30 = 71
    // on the iPhone and 56 + 30 = 86 on the iPad, and scrolling starts one point above it.
    if constexpr (Build::kIsPad) {
        if (portrait) {
            return {{0, 40, 768, 56}, 738, 724, 54, 14, 740, 86, 87};
        }
        return {{0, 40, 1024, 56}, 994, 980, 54, 14, 998, 86, 87};
    } else {
        (void)portrait;
        return {{0, 40, 320, 41}, 295, 288, 40, 7, 292, 71, 72};
    }
}

template <class Build> void KelvoMessageComposer<Build>::addTextFieldWithString(const std::string& name) {
    view();
    // The composer becomes the token's delegate, which is how a tap reaches
    // textFieldShouldBeginEditing.
    auto token = MakeKelvoRecipientToken(name, KelvoTokenWidth(name, kMessageMeasureWidth, kMessageWidestToken), this);
    m_recipientsTexFieldsArray.push_back(token);
    addTextFieldToView(token);
}

// On the iPhone, with tokens 100 wide, the first goes to x 40 and moves the cursor to 145, and the
// second moves it to 250. The third would end at 350, past 292, so it goes to x 8 on the row at y
// 36. A token too wide even for a fresh row is placed there all the same.
template <class Build> void KelvoMessageComposer<Build>::placeToken(platform::app::UITextField& token) {
    const int width = static_cast<int>(token.frame().width);
    const int rowEnd = StripGeometryFor(m_isPortrait).rowEnd;
    const bool newRow = Build::kIsPad ? m_cursorX + width >= rowEnd : m_cursorX + width > rowEnd;
    if (newRow) {
        m_cursorX = kMessageWrappedRowX;
        m_cursorY += kMessageRowStep;
    }
    token.initWithFrame(
        {static_cast<float>(m_cursorX), static_cast<float>(m_cursorY), token.frame().width, token.frame().height});
    m_cursorX += width + kMessageTokenGap;
    // shared_from_this requires that a shared_ptr already owns the token, so a field on the stack
    // must not be passed in.
    m_recipientsScrollView->addSubview(token.shared_from_this());
}

template <class Build> void KelvoMessageComposer<Build>::applyHeightTest() {
    const StripGeometry geometry = StripGeometryFor(m_isPortrait);
    platform::ui::UIScrollView& strip = *m_recipientsScrollView;
    const platform::app::CGRect frame = strip.frame();
    const int used = m_cursorY + kMessageRowStep;
    // On the iPhone one row uses 6 + 30 = 36 points and fits into 41. Two use 66, so the strip
    // grows to 71 without scrolling; three use 96, so the height stays 71 and scrolling goes on.
    // The test does not shrink the strip: refreshRecipientsList sets the resting frame first for
    // that.
    if (used > frame.height) {
        strip.setScrollEnabled(used >= geometry.scrollFrom);
        strip.setContentSize({geometry.rest.width, static_cast<float>(used)});
        strip.initWithFrame({frame.x, frame.y, frame.width, geometry.overflowHeight});
    }
}

template <class Build>
void KelvoMessageComposer<Build>::addTextFieldToView(const std::shared_ptr<platform::app::UITextField>& token) {
    token->initWithFrame({0, 0, token->frame().width, token->frame().height});
    placeToken(*token);
    applyHeightTest();
    addAddFriendButtonToView();
}

template <class Build> void KelvoMessageComposer<Build>::refreshRecipientsList() {
    view();
    const StripGeometry geometry = StripGeometryFor(m_isPortrait);
    platform::ui::UIScrollView& strip = *m_recipientsScrollView;
    m_cursorX = kMessageFirstX;
    m_cursorY = kMessageFirstY;
    strip.setScrollEnabled(false);
    // Back to the resting size before the tokens are placed, so that a strip with fewer rows than
    // before becomes low again.
    strip.initWithFrame(geometry.rest);
    strip.setContentSize({geometry.rest.width, geometry.rest.height});
    for (const auto& token : m_recipientsTexFieldsArray) {
        token->removeFromSuperview();
        token->initWithFrame({0, 0, token->frame().width, token->frame().height});
        placeToken(*token);
    }
    applyHeightTest();
    addAddFriendButtonToView();
}

template <class Build> void KelvoMessageComposer<Build>::addAddFriendButtonToView() {
    // On the last token's row, above the tokens.
    const StripGeometry geometry = StripGeometryFor(m_isPortrait);
    m_addButton->removeFromSuperview();
    const platform::app::CGRect button = m_addButton->frame();
    // Only y changes; x and size are those layOutFrames gave for the build and orientation.
    m_addButton->initWithFrame({button.x, static_cast<float>(m_cursorY), button.width, button.height});
    m_recipientsScrollView->addSubview(m_addButton);
    m_addButtonTouchArea->removeFromSuperview();
    const platform::app::CGRect area = m_addButtonTouchArea->frame();
    m_addButtonTouchArea->initWithFrame(
        {area.x, static_cast<float>(m_cursorY) - geometry.touchAreaRise, area.width, area.height});
    // Added last, so it lies above the button and receives the taps around it.
    m_recipientsScrollView->addSubview(m_addButtonTouchArea);
}

template <class Build>
bool KelvoMessageComposer<Build>::textFieldShouldBeginEditing(platform::app::UITextField& field) {
    // A tapped token is never edited: its recipient goes, whatever the composer allows.
    const auto found = std::find_if(m_recipientsTexFieldsArray.begin(), m_recipientsTexFieldsArray.end(),
                                    [&field](const auto& token) { return token.get() == &field; });
    // A field that is not one of the tokens changes nothing and is refused as well.
    if (found == m_recipientsTexFieldsArray.end()) {
        return false;
    }
    // Worked out before the erase, which invalidates the iterator; the same index then serves for
    // the name and the id.
    const auto index = found - m_recipientsTexFieldsArray.begin();
    // Done while the list still holds the token. After the erase the field may no longer exist, so
    // it is not used again.
    field.removeFromSuperview();
    m_recipientsTexFieldsArray.erase(found);
    // Checked because addTextFieldWithString leaves the name and id to its caller, so a token can
    // exist without them.
    if (index < static_cast<std::ptrdiff_t>(m_recipientsNamesArray.size())) {
        m_recipientsNamesArray.erase(m_recipientsNamesArray.begin() + index);
    }
    if (index < static_cast<std::ptrdiff_t>(m_recipientsUsersIdArray.size())) {
        m_recipientsUsersIdArray.erase(m_recipientsUsersIdArray.begin() + index);
    }
    // Closes the gap, which can move later tokens up a row and bring the add button with them.
    refreshRecipientsList();
    return false;
}

// The strip's operations of both builds (the rest of the class is instantiated with the screen).
template KelvoMessageComposer<KelvoPhoneBuild>::StripGeometry KelvoMessageComposer<KelvoPhoneBuild>::StripGeometryFor(bool);
template void KelvoMessageComposer<KelvoPhoneBuild>::addTextFieldWithString(const std::string&);
template void KelvoMessageComposer<KelvoPhoneBuild>::placeToken(platform::app::UITextField&);
template void KelvoMessageComposer<KelvoPhoneBuild>::applyHeightTest();
template void KelvoMessageComposer<KelvoPhoneBuild>::addTextFieldToView(const std::shared_ptr<platform::app::UITextField>&);
template void KelvoMessageComposer<KelvoPhoneBuild>::refreshRecipientsList();
template void KelvoMessageComposer<KelvoPhoneBuild>::addAddFriendButtonToView();
template bool KelvoMessageComposer<KelvoPhoneBuild>::textFieldShouldBeginEditing(platform::app::UITextField&);
// The header declares the class as an extern template, so a strip method without its line here for
// each build would not be found by the composer's other source file.
template KelvoMessageComposer<KelvoPadBuild>::StripGeometry KelvoMessageComposer<KelvoPadBuild>::StripGeometryFor(bool);
template void KelvoMessageComposer<KelvoPadBuild>::addTextFieldWithString(const std::string&);
template void KelvoMessageComposer<KelvoPadBuild>::placeToken(platform::app::UITextField&);
template void KelvoMessageComposer<KelvoPadBuild>::applyHeightTest();
template void KelvoMessageComposer<KelvoPadBuild>::addTextFieldToView(const std::shared_ptr<platform::app::UITextField>&);
template void KelvoMessageComposer<KelvoPadBuild>::refreshRecipientsList();
template void KelvoMessageComposer<KelvoPadBuild>::addAddFriendButtonToView();
template bool KelvoMessageComposer<KelvoPadBuild>::textFieldShouldBeginEditing(platform::app::UITextField&);
