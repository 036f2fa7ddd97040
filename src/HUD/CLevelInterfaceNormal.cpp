#include "HUD/CLevelInterfaceNormal.h"

#include "Device/ScreenSize.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CHud.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Screens/CGameSettings.h"

namespace {

// The saved-state bytes of this interface's own controls.
constexpr size_t kWeaponSelectorByte = 8;
constexpr size_t kGrenadeSelectorByte = 9;
constexpr size_t kSpecialPowerByte = 10;
constexpr size_t kUseButtonByte = 11;
constexpr size_t kConsumablesByte = 12;
constexpr size_t kReleaseButtonByte = 13;

int32_t ConsumablesX(bool leftHanded) {
    const auto x = static_cast<int32_t>(static_cast<float>(ScreenWidth) - 75.0f * GetLayoutScaleX());
    return leftHanded ? ScreenWidth - x : x;
}

int32_t ControlsRowY() {
    return static_cast<int32_t>(static_cast<float>(ScreenHeight) - 70.0f * GetLayoutScaleY());
}

int32_t SpecialPowerX() {
    return static_cast<int32_t>(static_cast<float>(ScreenWidth) - 50.0f * GetLayoutScaleX());
}

int32_t SpecialPowerY() {
    return static_cast<int32_t>(static_cast<float>(ScreenHeight) - 70.0f * GetLayoutScaleY() -
                                93.0f * GetLayoutScaleY());
}

// The width of a frame of the controls sheet; 0 before the sheet is read.
int32_t ControlsFrameWidth(int32_t frame) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    const CSprite* sheet = sprites != nullptr ? sprites->GetSprite(CControlScheme::kSpriteFile) : nullptr;
    return sheet != nullptr ? sheet->GetFrameWidth(frame) : 0;
}

// The player objects whose weapons the weapon selector offers.
bool HasWeaponSelector(const CLevel* level) {
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (player == nullptr) {
        return false;
    }
    const int32_t id = player->GetTemplateId();
    return id == 15 || id == 6001 || id == 1003;
}

} // namespace

CLevelInterfaceNormal::CLevelInterfaceNormal(CLevel* level, std::vector<CControlScheme*> schemes, CHud* hud)
    : CLevelInterface(level, std::move(schemes), hud) {
    const CGameSettings* settings = CGameSettings::Get();
    m_leftHanded = settings != nullptr && settings->leftHanded;
    m_consumablesSelector = std::make_unique<CButtonSpr>(ConsumablesX(m_leftHanded), ControlsRowY(),
                                                         CControlScheme::kSpriteFile, 3, 30, -1, 1);
    m_specialPowerButton =
        std::make_unique<CButtonSpr>(SpecialPowerX(), SpecialPowerY(), CControlScheme::kSpriteFile, 37, 38);
    m_useButton = std::make_unique<CButtonSpr>(ScreenWidth / 2 - ControlsFrameWidth(35) / 2, ScreenHeight / 2 + 100,
                                               CControlScheme::kSpriteFile, 35, 36);
    m_releaseButton = std::make_unique<CButtonSpr>(ControlsFrameWidth(52) / 2 + 20, ScreenHeight / 2 + 10,
                                                   CControlScheme::kSpriteFile, 51, 52);
    m_consumablesSelector->SetEnabled(false);
    m_specialPowerButton->SetEnabled(false);
    m_useButton->SetEnabled(false);
    m_releaseButton->SetEnabled(false);
    SetControlScheme(settings != nullptr ? settings->controlScheme : 0);
}

CLevelInterfaceNormal::~CLevelInterfaceNormal() = default;

void CLevelInterfaceNormal::Update(int32_t elapsedMs) {
    UpdateTimeCounter(elapsedMs);
    if (m_scheme != nullptr) {
        for (int32_t role = 0; role < CControlScheme::ROLE_COUNT; ++role) {
            CButton* control = m_scheme->GetRoleControl(static_cast<CControlScheme::ERole>(role));
            if (control != nullptr && control->IsEnabled()) {
                control->Update();
            }
        }
    }
    m_useButton->Update();
    m_specialPowerButton->Update();
    m_releaseButton->Update();
}

void CLevelInterfaceNormal::Draw() {
    constexpr int32_t kOpaque = 255;
    for (CButtonSpr* control : {m_specialPowerButton.get(), m_releaseButton.get(), m_useButton.get()}) {
        if (control->IsEnabled()) {
            control->Paint(kOpaque);
        }
    }
    if (m_scheme != nullptr) {
        m_scheme->Paint(kOpaque);
    }
}

void CLevelInterfaceNormal::SetActive(bool active) {
    m_active = active;
    const bool multiplayer = GameMpManager::IsMultiplayerGame();
    m_weaponSelectorEnabled = active && HasWeaponSelector(GetOwnerLevel());
    // The consumables list comes with the selectors; with no items the selector stays off.
    m_consumablesSelector->SetEnabled(false);
    m_grenadeSelectorEnabled = active;
    m_useButton->SetEnabled(active && m_useButtonWanted && !m_useButton->IsEditMode());
    if (m_scheme != nullptr) {
        m_scheme->Activate(active);
        if (multiplayer) {
            m_scheme->EnablePowersControl(false);
        }
    }
    m_specialPowerButton->SetEnabled(false);
    if (CHud* hud = GetHud()) {
        hud->ShowHud(active);
    }
    ShowHudParts();
}

void CLevelInterfaceNormal::ShowHudParts() {
    CHud* hud = GetHud();
    if (hud == nullptr) {
        return;
    }
    hud->ShowGrenadeButton(m_grenadeSelectorEnabled);
    hud->ShowWeapons(m_weaponSelectorEnabled);
}

void CLevelInterfaceNormal::ShowUseButton(bool shown) {
    m_useButtonWanted = shown;
    m_useButton->SetEnabled(shown);
    if (shown) {
        m_useButton->SetY(ScreenHeight / 2 + (m_dialogueOpen ? 20 : 100));
    }
}

void CLevelInterfaceNormal::OnDialogueShown() {
    m_dialogueOpen = true;
    if (m_useButtonWanted && m_useButton->IsEnabled()) {
        m_useButton->SetY(ScreenHeight / 2 + 20);
    }
}

void CLevelInterfaceNormal::SetLayoutEditing(bool on) {
    m_consumablesSelector->SetEditMode(on);
    m_useButton->SetEditMode(on);
    m_specialPowerButton->SetEditMode(on);
    if (m_scheme != nullptr) {
        m_scheme->SetEditMode(on);
    }
}

void CLevelInterfaceNormal::ResetControlPositions() {
    if (m_scheme != nullptr) {
        m_scheme->ResetLayout();
    }
    m_consumablesSelector->SetX(ConsumablesX(m_leftHanded));
    m_consumablesSelector->SetY(ControlsRowY());
    m_specialPowerButton->SetX(SpecialPowerX());
    m_specialPowerButton->SetY(SpecialPowerY());
}

bool CLevelInterfaceNormal::SaveLayout(vantor::io::IWriteFile& file) {
    return m_consumablesSelector->SaveLayout(file) && m_specialPowerButton->SaveLayout(file);
}

bool CLevelInterfaceNormal::LoadLayout(vantor::io::IReadFile& file) {
    return m_consumablesSelector->LoadLayout(file) && m_specialPowerButton->LoadLayout(file);
}

void CLevelInterfaceNormal::PushState() {
    CLevelInterface::PushState();
    LVIState& state = GetStates().back();
    state[kWeaponSelectorByte] = m_weaponSelectorEnabled ? 1 : 0;
    state[kGrenadeSelectorByte] = m_grenadeSelectorEnabled ? 1 : 0;
    state[kSpecialPowerByte] = m_specialPowerButton->IsEnabled() ? 1 : 0;
    state[kUseButtonByte] = m_useButton->IsEnabled() ? 1 : 0;
    state[kConsumablesByte] = m_consumablesSelector->IsEnabled() ? 1 : 0;
    state[kReleaseButtonByte] = m_releaseButton->IsEnabled() ? 1 : 0;
}

void CLevelInterfaceNormal::PopState() {
    if (GetStates().empty()) {
        return;
    }
    const LVIState& state = GetStates().back();
    m_weaponSelectorEnabled = state[kWeaponSelectorByte] != 0;
    m_grenadeSelectorEnabled = state[kGrenadeSelectorByte] != 0;
    m_specialPowerButton->SetEnabled(state[kSpecialPowerByte] != 0);
    m_useButton->SetEnabled(state[kUseButtonByte] != 0);
    m_consumablesSelector->SetEnabled(state[kConsumablesByte] != 0);
    m_releaseButton->SetEnabled(state[kReleaseButtonByte] != 0);
    CLevelInterface::PopState();
    if (CHud* hud = GetHud()) {
        hud->ShowHud(true);
    }
    ShowHudParts();
}

void CLevelInterfaceNormal::SetControlsSide(bool leftHanded) {
    if (leftHanded != m_leftHanded) {
        m_consumablesSelector->SetX(ScreenWidth - m_consumablesSelector->GetX());
        m_consumablesSelector->SetFlip(leftHanded);
    }
    m_leftHanded = leftHanded;
}

void CLevelInterfaceNormal::SetPowerButtonEnabled(bool enabled) {
    m_specialPowerButton->SetEnabled(enabled);
}
