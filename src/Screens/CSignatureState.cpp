/*
 * Fills two slideshows when the screen is entered, one from the kill-signature table and one with
 * two fixed options, then follows the selection held by the multiplayer manager. Slide n stands
 * for table entry n, so the stored selection, the number in a "SelectSlide " command and the slide
 * index all mean the same thing. Each update first shows the stored selection's name and scrolls
 * to its slide, then runs the menu commands, which play a signature's sound or leave the screen.
 */
#include "Screens/CSignatureState.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSlideShow.h"
#include "Menu/CMenuText.h"
#include "Menu/CMenuTexturePreview.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Screens/OwnOnlineAvatar.h"
#include "Sound/CSoundManager.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kSelectSlide = "SelectSlide ";
constexpr int32_t kOptionCount = 2;

// Points into the manager's own table, or is null when the manager or the table is missing.
// SignatureCount turns null into 0, so an index tested against the count also rules out the null
// pointer.
const std::vector<CContainerSignature>* Signatures() {
    GameMpManager* manager = GameMpManager::Get();
    const CComponentMPUnlockTableKillSignatures* table =
        manager != nullptr ? manager->GetArmoryTables().killSignatures : nullptr;
    return table != nullptr ? &table->signatures : nullptr;
}

int32_t SignatureCount() {
    const std::vector<CContainerSignature>* signatures = Signatures();
    return signatures != nullptr ? static_cast<int32_t>(signatures->size()) : 0;
}

template <class Widget> Widget* FindSignatureWidget(int32_t id) {
    const CMenuManager* menus = CMenuManager::Get();
    return menus != nullptr ? dynamic_cast<Widget*>(menus->FindWidget(id)) : nullptr;
}

std::string LocalisedName(const CContainerSignature& signature) {
    const CGame* game = GetGameIfCreated();
    const char* text = game != nullptr ? game->GetString(game->GetStringByKey(signature.text1.c_str())) : nullptr;
    return text != nullptr ? text : "";
}

// A slide cloned from the slideshow's prototype of that index (the first one when there is no such child),
// joined to the slideshow's slides.
CMenuSlide* AddSlideFromPrototype(CMenuSlideShow& slides, int32_t prototype) {
    CMenuSlide* slide = slides.CreateSlideFromChild(prototype);
    // Prototype 0 is not tried a second time, so the result is null when the slideshow cannot
    // supply it either.
    return slide != nullptr || prototype == 0 ? slide : slides.CreateSlideFromChild(0);
}

void SetSlideWidgetVisible(CMenuSlideShow& slides, int32_t slide, int32_t widgetId, bool visible) {
    if (IMenuObject* widget = slides.GetSlideWidget(slide, widgetId)) {
        widget->SetVisible(visible);
    }
}

// The index of a "SelectSlide " command: its whole rest must be a number.
bool ParseSlideIndex(std::string_view rest, int32_t& index) {
    const char* end = rest.data() + rest.size();
    // from_chars stops at the first character that does not fit, so only the end check rejects
    // "3x". An empty rest fails, while "-1" reads well and is left to the caller's range check.
    const auto [at, error] = std::from_chars(rest.data(), end, index);
    return error == std::errc() && at == end;
}

} // namespace

CSignatureState::CSignatureState()
    : m_avatarPicture(FindSignatureWidget<CMenuTexturePreview>(kAvatarPictureId)),
      m_avatarPlaceholder(FindSignatureWidget<IMenuObject>(kAvatarPlaceholderId)) {}

int CSignatureState::Enter() {
    CMenuGameState::Enter();
    FillOptions();
    FillSignatures();
    return 1;
}

void CSignatureState::FillOptions() {
    CMenuSlideShow* options = FindSignatureWidget<CMenuSlideShow>(kOptionSlideShowId);
    GameMpManager* manager = GameMpManager::Get();
    if (options == nullptr) {
        return;
    }
    options->RemoveAllSlides();
    for (int32_t option = 0; option < kOptionCount; ++option) {
        AddSlideFromPrototype(*options, option);
    }
    // A stored option other than 0 or 1 shows slide 0, and the manager's value is left alone.
    const int32_t chosen = manager != nullptr ? manager->GetProfileOption() : 0;
    options->SelectSlide(chosen == 0 || chosen == 1 ? chosen : 0, false);
}

void CSignatureState::FillSignatures() {
    CMenuSlideShow* slides = FindSignatureWidget<CMenuSlideShow>(kSignatureSlideShowId);
    GameMpManager* manager = GameMpManager::Get();
    const std::vector<CContainerSignature>* signatures = Signatures();
    if (slides == nullptr) {
        return;
    }
    // Without this, entering the screen again would add the slides a second time and break the
    // match between slide and table index.
    slides->RemoveAllSlides();
    const int32_t level = manager != nullptr ? manager->GetPlayerLevel() : 0;
    const int32_t count = SignatureCount();
    for (int32_t index = 0; index < count; ++index) {
        const CContainerSignature& signature = (*signatures)[static_cast<size_t>(index)];
        CMenuSlide* slide = AddSlideFromPrototype(*slides, 0);
        if (slide == nullptr) {
            // Stops instead of skipping: a skipped entry would shift all later slides against
            // their table indexes.
            break;
        }
        // Reaching the level is enough: level 5 unlocks a signature that requires 5, and one that
        // requires 6 stays locked.
        const bool locked = level < signature.requiredLevel;
        // The sixth word's first byte is the seen flag.
        const bool seen = signature.purchased;
        SetSlideWidgetVisible(*slides, index, kLockMarkerId, locked);
        SetSlideWidgetVisible(*slides, index, kNewMarkerId, !locked && !seen);
        slide->SetTextString(0, LocalisedName(signature));
    }
    // A selection outside the table, such as 7 of 5 signatures, is replaced by 0 in the manager
    // too, because ShowSelection ignores such a value.
    const int32_t selected = manager != nullptr ? manager->GetSelectedKillSignature() : 0;
    if (selected >= 0 && selected < count) {
        slides->SelectSlide(selected, false);
    } else {
        slides->SelectSlide(0, false);
        if (manager != nullptr) {
            manager->SetSelectedKillSignature(0);
        }
    }
}

void CSignatureState::ShowSelection() {
    const GameMpManager* manager = GameMpManager::Get();
    const std::vector<CContainerSignature>* signatures = Signatures();
    const int32_t selected = manager != nullptr ? manager->GetSelectedKillSignature() : 0;
    if (signatures == nullptr || selected < 0 || selected >= SignatureCount()) {
        return;
    }
    if (CMenuText* name = FindSignatureWidget<CMenuText>(kSignatureNameId)) {
        name->SetText(LocalisedName((*signatures)[static_cast<size_t>(selected)]));
    }
    CMenuSlideShow* slides = FindSignatureWidget<CMenuSlideShow>(kSignatureSlideShowId);
    if (slides == nullptr) {
        return;
    }
    // Hides the marker on the slide only. The signature's own flag is not changed here, and
    // FillSignatures goes by that flag.
    SetSlideWidgetVisible(*slides, selected, kNewMarkerId, false);
    // This runs on each update, so a scroll already under way to the selected slide must not be
    // started again.
    if (slides->GetCentredSlide() != selected && slides->GetTargetSlide() != selected) {
        slides->ScrollToSlide(selected, true, false);
    }
}

void CSignatureState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    ShowOwnOnlineAvatar(m_avatarPicture, m_avatarPlaceholder);
    ShowSelection();
    RunCommands();
}

void CSignatureState::RunCommands() {
    const std::vector<vantor::core::stringc> commands = TakePendingCommands();
    for (const vantor::core::stringc& command : commands) {
        const std::string_view name(command.c_str());
        if (name == "PopState") {
            if (CGame* game = GetGameIfCreated()) {
                game->GetStateStack().PopState();
            }
            return;
        }
        if (name.substr(0, kSelectSlide.size()) == kSelectSlide) {
            int32_t index = -1;
            const std::vector<CContainerSignature>* signatures = Signatures();
            // The count is 0 when there is no table, so passing this test also means that
            // signatures is not null.
            if (ParseSlideIndex(name.substr(kSelectSlide.size()), index) && index >= 0 && index < SignatureCount()) {
                if (CSoundManager* sound = CSoundManager::Get()) {
                    // The earlier preview is stopped first, so that two signatures do not sound
                    // together.
                    sound->StopStreamGroups();
                    sound->PlayStream((*signatures)[static_cast<size_t>(index)].text2.c_str());
                }
            }
            // Ends the batch even when the number was bad, so commands after this one are not run.
            return;
        }
    }
}
