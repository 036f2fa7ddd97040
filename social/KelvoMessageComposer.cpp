#include "social/KelvoMessageComposer.h"

#include "social/KelvoLayout.h"

namespace {

// Where the first recipient token sits on the strip.
constexpr float kFirstTokenX = 40.0f;
constexpr float kTokenY = 6.0f;

} // namespace

template <class Build> void KelvoMessageComposer<Build>::loadView() {
    const platform::app::CGRect area = KelvoLayout::For(Build::kIsPad, m_isPortrait).container;
    auto root = std::make_shared<platform::app::UIView>();
    root->initWithFrame({0.0f, 0.0f, area.width, area.height});
    m_strip = std::make_shared<platform::app::UIView>();
    m_strip->initWithFrame({0.0f, 0.0f, area.width, 41.0f});
    m_addButton = std::make_shared<platform::app::UIButton>();
    m_addButton->initWithFrame({area.width - 30.0f, 6.0f, 29.0f, 29.0f});
    m_strip->addSubview(m_addButton);
    m_text = std::make_shared<KelvoPlainTextView<Build>>();
    m_text->initWithFrame({0.0f, 41.0f, area.width, 52.0f});
    root->addSubview(m_strip);
    root->addSubview(m_text);
    setView(std::move(root));
}

template <class Build> void KelvoMessageComposer<Build>::initArrays() {
    view();
    m_recipientsNames.clear();
    m_recipientsUserIds.clear();
    for (const auto& token : m_tokens) {
        token->removeFromSuperview();
    }
    m_tokens.clear();
    refreshRecipientsList();
    m_text->setText("");
    // More recipients can be added only to a free new message.
    m_addButton->setHidden(!m_allowAddRecipients);
    m_addButton->setEnabled(m_allowAddRecipients);
}

template <class Build> void KelvoMessageComposer<Build>::addTextFieldWithString(const std::string& name) {
    view();
    auto token = std::make_shared<platform::ui::UILabel>();
    token->setText(name);
    m_strip->addSubview(token);
    m_tokens.push_back(std::move(token));
}

template <class Build> void KelvoMessageComposer<Build>::refreshRecipientsList() {
    view();
    // The tokens in a row from the strip's start; the add button follows the last one.
    float x = kFirstTokenX;
    for (const auto& token : m_tokens) {
        const platform::app::CGRect frame = token->frame();
        token->initWithFrame({x, kTokenY, frame.width, frame.height});
        x += frame.width;
    }
}

template class KelvoMessageComposer<KelvoPhoneBuild>;
template class KelvoMessageComposer<KelvoPadBuild>;
