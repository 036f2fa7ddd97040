/*
 * Holds the level's control schemes, its two interface views, the HUD and a few buttons, and
 * passes the level's calls on to them. Both views get raw pointers to the same schemes and HUD, so
 * those must live as long as the views. CreateViews has to run before ShowNormalView, which makes
 * the normal view the current one; until then calls meant for a view are skipped or give a neutral
 * result. Update runs the current view first, then the buttons, the dialogue, the message lines
 * and the HUD.
 */
#include "HUD/CLevelUi.h"

#include "Device/ScreenSize.h"
#include "HUD/CFloatSlider.h"
#include "HUD/CHudButton.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CLevelInterfaceReduced.h"
#include "HUD/CSpriteManager.h"
#include "HUD/HudDigits.h"
#include "HUD/LayoutScale.h"
#include "HUD/TutorialSteps.h"
#include "Level/ILevelHost.h"
#include "Menu/CSideTabButton.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Screens/CGameSettings.h"
#include "Sound/CSoundManager.h"

#include <algorithm>

// The taught actions the world reports are the normal view's bytes.
static_assert(ILevelUi::kActionJeepRocket == CLevelInterfaceNormal::ACTION_JEEP_ROCKET &&
              ILevelUi::kActionJeepGun == CLevelInterfaceNormal::ACTION_JEEP_GUN &&
              ILevelUi::kActionMechRocket == CLevelInterfaceNormal::ACTION_MECH_ROCKET &&
              ILevelUi::kActionMechGun == CLevelInterfaceNormal::ACTION_MECH_GUN &&
              ILevelUi::kActionMoved == CLevelInterfaceNormal::ACTION_MOVED &&
              ILevelUi::kActionFired == CLevelInterfaceNormal::ACTION_FIRED);
// The level's role numbers are the schemes'.
static_assert(static_cast<int32_t>(ILevelUi::CONTROL_MOVE) == CControlScheme::ROLE_MOVE &&
              static_cast<int32_t>(ILevelUi::CONTROL_POWERS) == CControlScheme::ROLE_POWERS);

namespace {

constexpr const char* kChatboardSprite = "Chatboard.bsprite";
constexpr const char* kTutorialSprite = "tutorial.bsprite";
constexpr const char* kDigitsSprite = "hud3d.bsprite";
constexpr int32_t kMessageButtonFrame = 227;
constexpr int32_t kMessageButtonPressedFrame = 228;
constexpr int32_t kChatTabFrame = 16;
constexpr int32_t kChatTabPressedFrame = 17;
// The chat tab's place on the 480-wide design, half off the left edge.
constexpr float kChatTabX = -4.5f;
constexpr float kChatTabY = 148.5f;
// The kind of the game-play state on the state stack: the level is being played.
constexpr int32_t kLevelUiPlayingStateKind = 2;

// The sprite is looked up by name on each call and no pointer is kept. The result is null when
// there is no sprite manager, so the code that measures, scales or draws tests it first.
CSprite* FindSprite(const char* name) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    return sprites != nullptr ? sprites->GetSprite(name) : nullptr;
}

// Without settings the player counts as right-handed.
bool LeftHandedSetting() {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr && settings->leftHanded;
}

} // namespace

// The side read here is kept so that ApplyControlsSide can later tell whether the setting has
// changed.
CLevelUi::CLevelUi(CLevel& level) : m_level(level), m_leftHanded(LeftHandedSetting()) {
    for (int32_t index = 0; index < CControlScheme::kSchemeCount; ++index) {
        m_schemes[static_cast<size_t>(index)] = CControlScheme::Create(index);
        // The schemes all start inactive; a view activates the one it uses.
        m_schemes[static_cast<size_t>(index)]->Activate(false);
    }
    // The pause and scores buttons start without a place of their own; BuildHud binds them to the
    // HUD's buttons once those exist.
    m_pauseButton = std::make_unique<CHudButton>(0, 0, 0);
    m_scoreboardButton = std::make_unique<CHudButton>(0, 0, 0);
    m_scoreboardButton->SetEnabled(GameMpManager::IsMultiplayerGame());
    m_continueButton =
        std::make_unique<CButtonSpr>(0, 0, kChatboardSprite, kMessageButtonFrame, kMessageButtonPressedFrame);
    // The continue button skips the current popup; the level shows it for the popups that may be skipped.
    m_continueButton->SetEnabled(false);
    m_skipButton =
        std::make_unique<CButtonSpr>(0, 0, kChatboardSprite, kMessageButtonFrame, kMessageButtonPressedFrame);
    m_skipButton->SetEnabled(false);
    // Both message buttons must exist by now, because the layout moves them without a null test.
    LayoutMessageButtons();
    if (GameMpManager::IsMultiplayerGame()) {
        // The horizontal scale is used for both coordinates: at scale 2 the tab lands at x -9 and
        // y 297. Outside a session no tab is made, so its uses test for null.
        const float scale = GetLayoutScaleX();
        m_chatTab = std::make_unique<CSideTabButton>(
            static_cast<int32_t>(scale * kChatTabX), static_cast<int32_t>(scale * kChatTabY),
            FindSprite(kChatboardSprite), kChatTabFrame, kChatTabPressedFrame, CSideTabButton::kNoLabel, 0);
    }
}

// Defined here, where the types behind the unique_ptr members are complete.
CLevelUi::~CLevelUi() = default;

std::unique_ptr<ILevelUi> CLevelUi::Create(CLevel& level) {
    return std::make_unique<CLevelUi>(level);
}

// The list keeps the schemes in index order, so a position in it is the scheme's number. Ownership
// stays with m_schemes.
std::vector<CControlScheme*> CLevelUi::SchemeList() const {
    std::vector<CControlScheme*> list;
    for (const auto& scheme : m_schemes) {
        list.push_back(scheme.get());
    }
    return list;
}

// The order here is also the order of the buttons' layout records, so changing it would make saved
// layouts load into the wrong buttons.
std::array<CButton*, 4> CLevelUi::Buttons() const {
    return {m_pauseButton.get(), m_scoreboardButton.get(), m_continueButton.get(), m_skipButton.get()};
}

CControlScheme* CLevelUi::GetScheme(int32_t index) const {
    // An index outside the range gives null instead of reaching past the array.
    return index >= 0 && index < CControlScheme::kSchemeCount ? m_schemes[static_cast<size_t>(index)].get() : nullptr;
}

void CLevelUi::CreateViews() {
    // A second call must not build new views: m_current may point at the existing normal view and
    // would be left dangling.
    if (m_normal != nullptr) {
        return;
    }
    m_normal = std::make_unique<CLevelInterfaceNormal>(&m_level, SchemeList(), &m_hud);
    m_reduced = std::make_unique<CLevelInterfaceReduced>(&m_level, SchemeList(), &m_hud, false);
    m_normal->SetActive(false);
    m_reduced->SetActive(false);
    // This comes after the views are made, because it ends by laying out the normal view over the
    // HUD.
    BuildHud();
}

void CLevelUi::BuildHud() {
    CGameObjectManager* library = m_level.GetObjectManager();
    if (library == nullptr) {
        return;
    }
    // The frost is built before the template test, so it is there even in a level without the HUD
    // template. In that case the return below leaves the pause and scores buttons unbound.
    m_hud.GetFrost().Build(library);
    if (library->GetTemplate(CHud::kHudTemplateId) == nullptr) {
        return;
    }
    std::unique_ptr<CGameObject> hudObject(library->CreateObject(CHud::kHudTemplateId, nullptr, nullptr));
    std::unique_ptr<CGameObject> tutorialObject;
    const CComponentLevelProperties* properties = m_level.GetLevelProperties();
    // The tutorial object is made only when one of the two level flags is set and its template
    // exists; otherwise the HUD is handed a null one.
    if (properties != nullptr && (properties->tutorialFlagA || properties->tutorialFlagB) &&
        library->GetTemplate(CHud::kTutorialTemplateId) != nullptr) {
        tutorialObject.reset(library->CreateObject(CHud::kTutorialTemplateId, nullptr, nullptr));
    }
    // Ownership of both created objects passes to the HUD here. The bindings below come after it,
    // since they refer to the HUD's own buttons.
    m_hud.Build(*library, std::move(hudObject), std::move(tutorialObject));
    // The pause and scores controls lie over their HUD buttons, and so do the normal view's selectors.
    m_hud.BindButton(*m_pauseButton, CHud::kPauseButtonKind);
    m_hud.BindButton(*m_scoreboardButton, CHud::kScoresButtonKind);
    if (m_normal != nullptr) {
        m_normal->Relayout();
    }
}

void CLevelUi::ShowNormalView() {
    if (m_normal == nullptr) {
        return;
    }
    m_current = m_normal.get();
    m_current->SetActive(true);
}

// Mode 1 only switches the normal view off; any other value switches the reduced view off and the
// normal one on. The activity tests keep a repeated call from activating a view twice. In mode 1
// m_current is not cleared, so Update still runs the view it points at.
void CLevelUi::SetInterfaceMode(int32_t mode) {
    if (mode == 1) {
        if (m_normal != nullptr && m_normal->IsActive()) {
            m_normal->SetActive(false);
        }
        return;
    }
    if (m_reduced != nullptr && m_reduced->IsActive()) {
        m_reduced->SetActive(false);
    }
    if (m_normal != nullptr && !m_normal->IsActive()) {
        ShowNormalView();
    }
}

void CLevelUi::ResetViews() {
    if (m_current != nullptr) {
        m_current->ShowUseButton(false);
    }
    // The reduced view is switched off before the normal one is switched on. Both drive the same
    // HUD, and the reduced view's SetActive(false) hides it, so the other order would leave the
    // normal view without its HUD.
    if (m_reduced != nullptr) {
        m_reduced->Reset();
        m_reduced->SetActive(false);
    }
    if (m_normal != nullptr) {
        m_normal->Reset();
        m_normal->SetActive(true);
    }
}

void CLevelUi::MarkConsumablesChanged() {
    if (m_normal != nullptr) {
        m_normal->MarkConsumablesChanged();
    }
}

void CLevelUi::AddKillFeedEntry(int32_t killerId, int32_t victimId, int32_t weaponId, int32_t sourceKind,
                                bool headShot) {
    CInGameInterface overlay = GetInGameInterface();
    overlay.AddKillMessage(killerId, victimId, weaponId, sourceKind, headShot, 0);
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // The signature is for the local player's own death at another player's hands: a self-kill,
    // with equal ids, and a killer without a name are left out.
    if (session != nullptr && victimId == session->GetMyPlayerId() && killerId != victimId &&
        session->GetPlayerNameForPlayer(killerId) != nullptr) {
        overlay.AddKillSignature(killerId);
    }
}

void CLevelUi::OpenScoreScreen() {
    ILevelHost* host = GetLevelHost();
    if (host == nullptr) {
        return;
    }
    // The pause sound only when the screen comes straight over the level being played.
    const bool playing = host->IsTopStateOfKind(kLevelUiPlayingStateKind);
    // The state on top is read before this push; afterwards the score state could be on top and
    // the test would no longer describe what the player was doing.
    host->PushScoreState();
    if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && playing) {
        sound->PlaySoundByName("sfx_menu_pause.wav", -1, 0);
    }
}

void CLevelUi::Update(int32_t elapsedMs) {
    if (m_current != nullptr) {
        m_current->Update(elapsedMs);
    }
    // The HUD's pause button opens the pause screen; in a session the scores button opens the match's score
    // screen.
    m_pauseButton->Update();
    m_scoreboardButton->Update();
    if (m_chatTab != nullptr) {
        m_chatTab->Update();
    }
    // At most one press is acted on per frame: pause comes before the scores, and the scores
    // before the chat tab.
    if (m_pauseButton->IsActivated()) {
        m_level.OpenPauseMenu();
    } else if (GameMpManager::IsMultiplayerGame() && m_scoreboardButton->IsActivated()) {
        OpenScoreScreen();
    } else if (ILevelHost* host = GetLevelHost(); host != nullptr && m_chatTab != nullptr && m_chatTab->IsActivated()) {
        host->PushChatBoardState();
    }
    m_dialogue.Update(elapsedMs);
    // The dialogue is updated first so that the flag is current. The view has already had its
    // update by now, so it acts on the flag from the next frame.
    if (m_normal != nullptr) {
        m_normal->SetDialogueOpen(m_dialogue.IsConversationShown());
    }
    m_messageLines.Update(elapsedMs);
    m_hud.Update(elapsedMs);
    // The overlay's messages and the radar age (and show) only in a multiplayer game.
    if (GameMpManager::IsMultiplayerGame()) {
        GetInGameInterface().UpdateMessages(elapsedMs);
        GetInGameInterface().UpdateRadarFades(elapsedMs);
        GetInGameInterface().UpdateStatusIcons();
    }
}

void CLevelUi::ShowControls(bool shown) {
    if (m_current != nullptr) {
        m_current->SetActive(shown);
    }
}

void CLevelUi::PushControlsState() {
    if (m_current != nullptr) {
        m_current->PushState();
    }
}

void CLevelUi::PopControlsState() {
    if (m_current != nullptr) {
        m_current->PopState();
    }
}

void CLevelUi::EnableControl(EControlRole role, bool enabled) {
    if (CControlScheme* scheme = m_current != nullptr ? m_current->GetControlScheme() : nullptr) {
        // The cast relies on both enums numbering their roles alike. The assertion above checks
        // CONTROL_MOVE and CONTROL_POWERS, so a role added or moved between them has to be changed
        // in both.
        scheme->EnableControl(static_cast<CControlScheme::ERole>(role), enabled);
    }
}

bool CLevelUi::GetMoveSteeringFlag(int32_t which) const {
    const CControlScheme* scheme = m_current != nullptr ? m_current->GetControlScheme() : nullptr;
    // Without a current view or scheme the flag reads as false.
    return scheme != nullptr && scheme->GetMoveSteeringFlag(which);
}

void CLevelUi::SetMoveSteeringFlag(int32_t which, bool on) {
    // Without a scheme the value is dropped, not kept for later.
    if (CControlScheme* scheme = m_current != nullptr ? m_current->GetControlScheme() : nullptr) {
        scheme->SetMoveSteeringFlag(which, on);
    }
}

void CLevelUi::EnableItemsControl(bool enabled) {
    if (m_normal != nullptr) {
        m_normal->EnableItemsControl(enabled);
    }
    // The HUD is told even when the views do not exist yet, unlike the normal view.
    m_hud.ShowGrenadeButton(enabled);
}

void CLevelUi::EnableWeaponsControl(bool enabled) {
    if (m_normal != nullptr) {
        m_normal->EnableWeaponsControl(enabled);
    }
    m_hud.ShowWeapons(enabled);
}

std::unique_ptr<ILevelPopup> CLevelUi::MakeTutorialStep(int32_t kind) {
    return MakeTutorialStepPopup(kind, &m_level);
}

void CLevelUi::ShowUseButton(bool shown) {
    if (m_current != nullptr) {
        m_current->ShowUseButton(shown);
    }
}

float CLevelUi::GetControlsSpriteScale() const {
    const CSprite* controls = FindSprite(CControlScheme::kSpriteFile);
    // Without the sheet the scale is 1, which leaves sizes as they are.
    return controls != nullptr ? controls->GetUniformScale() : 1.0f;
}

// Puts the sheets' scale and the control positions back to a known start. The reduced view needs
// no call of its own: its reset would only reset its scheme, which the loop already covers. The
// four buttons from Buttons() are not reset here.
void CLevelUi::BeginLayoutLoad(float spriteScale) {
    for (const char* name : {CControlScheme::kSpriteFile, kTutorialSprite}) {
        if (CSprite* sprite = FindSprite(name)) {
            sprite->SetScale(spriteScale, spriteScale);
        }
    }
    for (const auto& scheme : m_schemes) {
        scheme->ResetLayout();
    }
    if (m_normal != nullptr) {
        m_normal->ResetControlPositions();
    }
}

// The records go out in a fixed order: the four buttons, the normal view, the reduced view, then
// the schemes by index. LoadLayoutRecords reads in the same order, so both must change together. A
// view that does not exist writes nothing, so the same views have to exist on loading. The first
// failure ends the writing, with the earlier records already in the file.
bool CLevelUi::SaveLayoutRecords(vantor::io::IWriteFile& file) {
    for (const CButton* button : Buttons()) {
        if (!button->SaveLayout(file)) {
            return false;
        }
    }
    if ((m_normal != nullptr && !m_normal->SaveLayout(file)) ||
        (m_reduced != nullptr && !m_reduced->SaveLayout(file))) {
        return false;
    }
    return std::all_of(m_schemes.begin(), m_schemes.end(),
                       [&file](const std::unique_ptr<CControlScheme>& scheme) { return scheme->SaveLayout(file); });
}

// Reading stops at the first record that fails, and what was loaded before it stays applied; there
// is no roll-back. A caller that gets false therefore has to expect a partly changed layout.
bool CLevelUi::LoadLayoutRecords(vantor::io::IReadFile& file) {
    for (CButton* button : Buttons()) {
        if (!button->LoadLayout(file)) {
            return false;
        }
    }
    if ((m_normal != nullptr && !m_normal->LoadLayout(file)) ||
        (m_reduced != nullptr && !m_reduced->LoadLayout(file))) {
        return false;
    }
    for (const auto& scheme : m_schemes) {
        scheme->UpdateTouchRects();
        if (!scheme->LoadLayout(file)) {
            return false;
        }
    }
    return true;
}

void CLevelUi::ApplyControlsSide() {
    const bool leftHanded = LeftHandedSetting();
    for (const auto& scheme : m_schemes) {
        scheme->SetLeftHanded(leftHanded);
    }
    if (m_reduced != nullptr) {
        m_reduced->SetControlsSide(leftHanded);
    }
    // The normal view is told only about a real change of side, while the schemes and the reduced
    // view are told on each call. The remembered side must be updated after this test, or the
    // change would never be seen.
    if (m_normal != nullptr && leftHanded != m_leftHanded) {
        m_normal->SetControlsSide(leftHanded);
    }
    m_leftHanded = leftHanded;
}

void CLevelUi::LayoutMessageButtons() {
    const CSprite* chatboard = FindSprite(kChatboardSprite);
    // A missing sheet gives size 0, so the buttons are then placed by their margins alone.
    const float w = chatboard != nullptr ? static_cast<float>(chatboard->GetFrameWidth(kMessageButtonPressedFrame)) : 0;
    const float h =
        chatboard != nullptr ? static_cast<float>(chatboard->GetFrameHeight(kMessageButtonPressedFrame)) : 0;
    // The smaller of the two scales is used, so the margins do not outgrow the tighter axis.
    const float s = std::min(GetLayoutScaleX(), GetLayoutScaleY());
    // On a 480-wide screen at scale 1, with a frame 60 wide and 40 high, x is 480 - 30 - 45 = 405.
    // The continue button's y is 20 + 80 - 30 = 70 and the skip button's is 20 + 45 - 30 = 35, so
    // the two share a column 35 apart.
    const auto x = static_cast<int32_t>(static_cast<float>(ScreenWidth) - w / 2.0f - 45.0f * s);
    m_continueButton->SetX(x);
    m_continueButton->SetY(static_cast<int32_t>(h / 2.0f + 80.0f * s - w / 2.0f));
    m_skipButton->SetX(x);
    m_skipButton->SetY(static_cast<int32_t>(h / 2.0f + 45.0f * s - w / 2.0f));
    if (m_current != nullptr) {
        m_current->Relayout();
    }
}

void CLevelUi::MeasureHudDigits(const char* digits, int32_t& width, int32_t& height) const {
    const CSprite* sprite = FindSprite(kDigitsSprite);
    // The leading :: reaches the free function; without it the name would find this member.
    // Without the sheet the size is that of a default SHudDigitsSize.
    const SHudDigitsSize size = sprite != nullptr ? ::MeasureHudDigits(*sprite, digits) : SHudDigitsSize{};
    width = size.width;
    height = size.height;
}

int32_t CLevelUi::DrawHudDigits(const char* digits, int32_t x, int32_t y, uint8_t alignment) {
    CSprite* sprite = FindSprite(kDigitsSprite);
    // A result of -1 means that the sheet was not found and nothing was drawn.
    return sprite != nullptr ? ::DrawHudDigits(*sprite, digits, x, y, alignment) : -1;
}

bool CLevelUi::ShowDialogue(const std::vector<int32_t>& textIds, const std::vector<CLevel::SDialogName>& speakers,
                            int32_t holdMs) {
    // An empty list is turned away before the view is told, so a dialogue already showing is not
    // disturbed.
    if (textIds.empty()) {
        return false;
    }
    if (m_normal != nullptr) {
        m_normal->OnDialogueShown();
    }
    return m_dialogue.Show(textIds, speakers, holdMs);
}

void CLevelUi::HideMessages() {
    m_dialogue.Hide();
    m_messageLines.Clear();
}

void CLevelUi::AddMessageLine(int32_t textId, int32_t durationMs, int32_t wrapWidth, int32_t fontKind) {
    m_messageLines.Add(textId, durationMs, wrapWidth, fontKind);
}

void CLevelUi::SetInterfaceActive(bool active) {
    // Of the buttons held here only the skip button follows this switch; pause, scores and
    // continue keep their state.
    m_skipButton->SetActive(active);
    if (m_current != nullptr) {
        m_current->SetActive(active);
    }
}

void CLevelUi::SetControlSchemeFlag(bool flag) {
    if (CControlScheme* scheme = m_current != nullptr ? m_current->GetControlScheme() : nullptr) {
        scheme->SetFlag(flag);
    }
}

// The two directions are not mirror images: showing the pause button also switches the skip button
// off, but hiding it does not switch the skip button on. That is left to ShowSkipButton.
void CLevelUi::SetPauseButtonHidden(bool hidden) {
    if (hidden) {
        if (m_pauseButton->IsEnabled()) {
            m_pauseButton->SetEnabled(false);
        }
        return;
    }
    if (m_skipButton->IsEnabled()) {
        m_skipButton->SetEnabled(false);
    }
    if (!m_pauseButton->IsEnabled()) {
        m_pauseButton->SetEnabled(true);
    }
}

int32_t CLevelUi::GetInterfacePanelState() const {
    return m_normal != nullptr ? m_normal->GetPanelState() : 0;
}

void CLevelUi::ShowPopupSkipButton(bool shown) {
    // Nothing happens when the button already has the wanted state, so this can be called
    // repeatedly.
    if (m_continueButton->IsEnabled() != shown) {
        m_continueButton->SetEnabled(shown);
        m_continueButton->SetShown(shown);
    }
}

bool CLevelUi::TakePopupSkip() {
    if (!m_continueButton->IsEnabled()) {
        return false;
    }
    // Update does not run this button, so it is run here. Call this once per frame while the popup
    // is up, since each call moves the button on by one update.
    m_continueButton->Update();
    return m_continueButton->IsActivated();
}

void CLevelUi::ShowSkipButton(bool shown) {
    m_skipButton->SetEnabled(shown);
    m_skipButton->SetShown(shown);
}

void CLevelUi::ShowSelectedPower(int32_t slot) {
    if (m_normal != nullptr) {
        m_normal->SelectPower(slot);
    }
}

void CLevelUi::ShowSelectedItem(int32_t slot) {
    if (m_normal != nullptr) {
        m_normal->SelectThrowable(slot);
    }
}

void CLevelUi::RefreshPowers() {
    if (m_normal != nullptr) {
        m_normal->RebuildPowers();
    }
}

// The duration is ignored; the normal view shows each notice for its own kNoticeMs.
void CLevelUi::ShowTimedIcon(int32_t throwableType, int32_t weaponId, int32_t value, int32_t /*durationMs*/) {
    if (m_normal == nullptr) {
        return;
    }
    // A throwable shows its item sprite, a weapon its picture (the first frame of its crosshair sheet, as the
    // weapon selector shows it); a weapon the player does not hold has none and the notice shows its count.
    PlayerComponent* player = m_level.GetPlayerComponent();
    CSprite* icon = nullptr;
    // A throwable type of 0 or more decides the icon and the weapon id is then not looked at; a
    // weapon needs a negative type.
    if (throwableType >= 0) {
        const CSpecialPowersComponent* powers = player != nullptr ? player->GetSpecialPowers() : nullptr;
        icon = powers != nullptr ? powers->GetItemSprite(powers->FindItemSlot(throwableType)) : nullptr;
    } else if (const CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr) {
        const int index = weapons->FindWeapon(weaponId);
        // A negative index means the weapon is not held, and it has to be caught before it is
        // turned into an unsigned position in the inventory.
        CWeaponComponent* weapon = index >= 0 ? weapons->GetInventory()[static_cast<size_t>(index)].weapon : nullptr;
        icon = weapon != nullptr ? weapon->GetCrosshairSprite() : nullptr;
    }
    m_normal->ShowTimedIcon(icon, value);
}

void CLevelUi::ShowCreditsNotice(int32_t value) {
    if (m_normal != nullptr) {
        m_normal->ShowTimedValue(value);
    }
}

void CLevelUi::SetTutorialAction(int32_t action) {
    // Actions can only be marked as done through here, not cleared.
    if (m_normal != nullptr) {
        m_normal->SetTutorialFlag(action, true);
    }
}

void CLevelUi::RebuildWeaponButtons() {
    if (m_normal != nullptr) {
        m_normal->RebuildWeapons();
    }
}

// On false the caller's value is left unwritten, so the result has to be tested before the value
// is used.
bool CLevelUi::OpenScopeOverlay(float minimum, float maximum, const float* start, float& value) {
    if (m_normal == nullptr) {
        return false;
    }
    value = m_normal->OpenScope(minimum, maximum, start);
    return true;
}

void CLevelUi::CloseScopeOverlay() {
    if (m_normal != nullptr) {
        m_normal->CloseScope();
    }
}

bool CLevelUi::GetScopeOverlayValue(float& value) const {
    // The slider is read only while the view's sniper state is pushed; at other times value stays
    // as the caller had it.
    if (m_normal == nullptr || !m_normal->IsSniperStatePushed()) {
        return false;
    }
    value = m_normal->GetZoomSlider()->GetSliderValue();
    return true;
}

void CLevelUi::SetHudShake(bool shaking, const vantor::core::vector3df& offset,
                           const vantor::core::quaternion& rotation) {
    // A shake sets a fresh pose on each call. When it ends the pose is cleared once, and further
    // calls without a shake leave the HUD alone.
    if (shaking) {
        m_hud.SetShakePose(offset, rotation);
    } else if (m_hud.IsShaking()) {
        m_hud.ClearShake();
    }
}
