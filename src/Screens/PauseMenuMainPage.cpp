// The pause screen's main page: the item drum with its buy button, the group tabs and arrows, the coins
// button and the list of pause commands.
#include "Screens/CPauseMenuState.h"

#include "Game/CGame.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CTextButton.h"
#include "HUD/CheckedFormat.h"
#include "HUD/SpriteClipRect.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Menu/CCircularSweep.h"
#include "Menu/CButtonList.h"
#include "Multiplayer/GameMpManager.h"
#include "Player/CWeaponUpgrades.h"
#include "Progress/CConsumableInventory.h"
#include "Screens/CConfirmDialogState.h"
#include "Screens/CGameSettings.h"
#include "Screens/CMatchMenuState.h"
#include "Screens/CheatsFlag.h"
#include "Screens/ChatboardDialog.h"

#include "bkot/TrackingManager.h"

#include <string>

namespace {

// Builds, updates and paints the main page out of members that CPauseMenuState keeps between
// calls. The drum's selected key ties the page together: in a session it is a consumable kind,
// otherwise an upgrade record index, and buying, pricing and the painted texts look their data up
// with it. UpdateMainPage refreshes the widgets first, lets the session or single player step
// handle purchases, then acts on tabs, arrows and command rows. The build functions must have run
// before any update or paint, since the drum, arrows, coins button and list are used unchecked,
// while the buy button and tabs may be null.
constexpr const char* kUpgradesSprite = "upgrades.bsprite";
constexpr int32_t kCarouselFrame = 191;
constexpr int32_t kUpgradeBadgeFrame = 192;
constexpr int32_t kConsumableBadgeFrame = 201;
constexpr int32_t kNumberFormat = 1731;
constexpr int32_t kBuyLabel = 1284;
constexpr int32_t kBoughtLabel = 1710;
constexpr int32_t kNoCoinsString = 1831;
constexpr int32_t kNoBuyButtonString = 1780;
constexpr int32_t kTitleString = 1729;
constexpr int32_t kNameFormat = 1730;
constexpr int32_t kCountFormat = 1779;
constexpr int32_t kGroupTabFrame = 189;
constexpr int32_t kGroupTabSelectedFrame = 190;
constexpr int32_t kGroupTabLabels[2] = {1726, 1727};
constexpr int32_t kCommandFrame = 187;
constexpr int32_t kCommandPressedFrame = 188;
constexpr int32_t kCommandSoundKind = 6;
// UpdateGroupTab indexes this with the group value itself, so the two group constants have to be 0
// and 1.
constexpr int32_t kGroupTracking[2] = {31416, 31417};
constexpr int32_t kTextWrapDesign = 400;
constexpr size_t kMainPageTextBytes = 1024;
// The confirmations of the commands that throw progress away: their message strings.
constexpr int32_t kRestartCheckpointMessage = 436;
constexpr int32_t kRestartLevelMessage = 799;
constexpr int32_t kQuitMessage = 434;

// A session's own connection over the local network sells nothing.
bool IsLocalSession() {
    // Without a multiplayer game the answer is false, so single player counts as able to buy and
    // gets its buy button.
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    return session != nullptr && session->IsLocalConnection();
}

void PushState(gxGameState* state) {
    if (CGame* game = GetGameIfCreated()) {
        game->GetStateStack().PushState(state);
    }
}

} // namespace

// Fills the drum with every consumable kind in a session, or with one group of upgrades otherwise.
// The session drum sits 60 design units higher (291 against 351), the same step by which
// BuildMainPageButtons raises the arrows (262 against 322), so the two places have to be changed
// together.
void CPauseMenuState::BuildCarousel() {
    const int32_t y = IsSession() ? 291 : 351;
    m_carousel = std::make_unique<CCircularSweep>(m_layout.X(252), m_layout.Y(y), m_chatboard, kCarouselFrame,
                                                  kCarouselFrame, 0);
    const CGame* game = GetGameIfCreated();
    m_carousel->textOffsetX = 0;
    // The offset follows the vertical scale: at a scale of 2 it is 50 pixels, and 25 when there is
    // no game to ask.
    m_carousel->textOffsetY = static_cast<int32_t>((game != nullptr ? game->GetScaleY() : 1.0f) * 25.0f);
    m_carousel->textAnchor = 2;
    if (IsSession()) {
        const CConsumableInventory* inventory = CConsumableInventory::Get();
        CSpriteManager* sprites = CSpriteManager::Get();
        for (int32_t kind = 0; inventory != nullptr && kind < CConsumableInventory::kKindCount; ++kind) {
            const char* icon = nullptr;
            int32_t frame = 0;
            // The icon starts as null and the frame as 0, so a kind for which no icon comes back
            // is still added, with a null sprite, and the drum keeps one item per kind.
            inventory->LookupDefinition(kind, &icon, &frame, true);
            CSprite* sprite = icon != nullptr && sprites != nullptr ? sprites->GetSprite(icon) : nullptr;
            // The kind is passed as the item's key; UpdateMainPageSession hands the selected key
            // straight back to the inventory as a kind. The definition value shown here is the one
            // it charges as the price.
            m_carousel->AddItem(sprite, frame, frame, kind, kNumberFormat, m_smallFont,
                                inventory->GetDefinitionValue(kind), kConsumableBadgeFrame);
        }
    } else {
        // Has to agree with BuildMainPageButtons, which gives the second tab the selected look.
        // Starting with the other group means changing both.
        m_group = GROUP_SECOND;
        FillCarousel(m_group);
    }
    // In single player record 0 may belong to the other group and be missing from the drum; the
    // selection then falls back to the first item.
    m_carousel->SelectKey(0);
    m_carousel->SetEnabled(true);
    m_carousel->SetSound("");
}

// Rebuilds the drum from the upgrade records of one group. The key is the record's index, not its
// place in the drum: if records 1 and 4 qualify, the keys are 1 and 4, and Buy or GetItemName can
// take them as they are. Nothing is selected here, so the caller has to call SelectKey afterwards.
void CPauseMenuState::FillCarousel(int32_t group) {
    m_carousel->Reset();
    m_carousel->RemoveAllItems();
    const CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
    CSpriteManager* sprites = CSpriteManager::Get();
    CSprite* sheet = sprites != nullptr ? sprites->GetSprite(kUpgradesSprite) : nullptr;
    // Without upgrade data the loop does not run and the drum stays empty.
    for (int i = 0; upgrades != nullptr && i < upgrades->GetItemCount(); ++i) {
        // The record's group flag is set for the first group.
        if (upgrades->IsItemHidden(i) != (group == GROUP_FIRST)) {
            // For the first group a flagged record compares true with true and stays; for the
            // second it compares true with false and is skipped. A record therefore lands in
            // exactly one of the two groups.
            continue;
        }
        m_carousel->AddItem(sheet, upgrades->GetItemIcon(i), upgrades->GetItemIcon(i), i, kNumberFormat, m_smallFont,
                            upgrades->GetItemPrice(i), kUpgradeBadgeFrame);
    }
}

// Creates a different set of widgets per mode, and the null pointers left behind carry meaning. A
// null buy button marks a local session, a null no-coins label marks single player or a local
// session, and null tabs mark a session. The update and paint functions test these pointers rather
// than asking for the mode again.
void CPauseMenuState::BuildMainPageButtons() {
    const std::string sheet = ChatboardDialog::kSprite;
    if (!IsLocalSession()) {
        m_buyButton = std::make_unique<CButtonSpr>(m_layout.X(89), m_layout.Y(511), sheet, 26, 27, kBuyLabel, 1);
        UseAccentText(*m_buyButton, true);
        if (IsSession()) {
            // The label is centred on the button's touch rectangle: x0 = 100 and x1 = 300 give
            // 200. The two share one spot, which works because UpdateMainPageSession enables
            // exactly one of them.
            const CTouchZone::Rect& rect = m_buyButton->GetTouchRect();
            m_noCoinsLabel = std::make_unique<CTextButton>((rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2,
                                                           kNoCoinsString, false, ChatboardDialog::kCentredAnchor);
            m_noCoinsLabel->SetTextColor(true, 0xFF0000FFu);
            m_noCoinsLabel->SetActive(false);
            // Starts disabled so that it is not painted over the button before the first update
            // has compared the price with the coins.
            m_noCoinsLabel->SetEnabled(false);
        }
    }
    if (!IsSession()) {
        m_groupTabA = std::make_unique<CButtonSpr>(m_layout.X(49), m_layout.Y(154), sheet, kGroupTabFrame,
                                                   kGroupTabSelectedFrame, kGroupTabLabels[0], 0);
        m_groupTabB = std::make_unique<CButtonSpr>(m_layout.X(267), m_layout.Y(154), sheet, kGroupTabFrame,
                                                   kGroupTabSelectedFrame, kGroupTabLabels[1], 0);
        // The selected tab shows its pressed frame and plain text.
        m_groupTabB->SetFrames(kGroupTabSelectedFrame, kGroupTabSelectedFrame);
        UseAccentText(*m_groupTabA, true);
        UseAccentText(*m_groupTabB, false);
    }
    const int32_t arrowY = IsSession() ? 262 : 322;
    m_arrowLeft = std::make_unique<CButtonSpr>(m_layout.X(39), m_layout.Y(arrowY), sheet, 193, 194, -1, 0);
    m_arrowRight = std::make_unique<CButtonSpr>(m_layout.X(442), m_layout.Y(arrowY), sheet, 195, 196, -1, 0);
    // The frames carry their own placement.
    if (IsSession()) {
        // In a session this is the balance readout, with one frame for both states and
        // deactivated. It still has to be created, because ShowBalance and UpdateMainPage use it
        // without a null check.
        m_coinsButton = std::make_unique<CButtonSpr>(0, 0, sheet, 229, 229, -1, 0);
        m_coinsButton->SetActive(false);
    } else {
        m_coinsButton = std::make_unique<CButtonSpr>(0, 0, sheet, 252, 253, -1, 0);
    }
}

// The accent colour is the same in both cases; the outline makes the difference. The unselected
// tab and the buy button pass true, the selected tab passes false.
void CPauseMenuState::UseAccentText(CButtonSpr& button, bool outlined) {
    button.SetTextColour(kAccentColour);
    button.SetOutlinedText(outlined, kRowColour);
}

// Relies on the sprite sheet keeping the pressed frame directly after the normal one: 187 is
// paired with 188 here, and the option pages' 29 with 30. The button is handed to the list, and
// the returned pointer is just a handle for polling it, to be used no longer than the list keeps
// the button.
CButtonSpr* CPauseMenuState::AddCommandButton(CButtonList& list, int32_t x, int32_t y, int32_t label, int32_t frame,
                                              int32_t soundKind) {
    auto* button = new CButtonSpr(x, y, ChatboardDialog::kSprite, frame, frame + 1, label, soundKind);
    button->SetTextAnchor(ChatboardDialog::kCentredAnchor);
    button->SetTextColour(kRowColour);
    list.AddButton(button);
    return button;
}

// Picks the rows for the mode and stacks them one rowStep apart: with a start of 300 and a step of
// 50 they land at 300, 350, 400. Rows are appended to m_commands without clearing it, so this is
// meant to run once per pause screen.
void CPauseMenuState::BuildMainList() {
    const SClipRect& clip = m_layout.mainClip;
    CButtonList* list = MakePageList(PAGE_MAIN, clip);
    std::vector<int32_t> rows;
    if (IsSession()) {
        rows = {COMMAND_MATCH_MENU, COMMAND_OPTIONS, COMMAND_QUIT};
    } else {
        rows = {COMMAND_MISSION, COMMAND_RESTART_CHECKPOINT, COMMAND_RESTART_LEVEL, COMMAND_OPTIONS, COMMAND_QUIT};
    }
    // The cheats row goes last, so the rows above it keep their positions whether or not it is
    // there.
    if (AreCheatsActivated()) {
        rows.push_back(COMMAND_CHEATS);
    }
    int32_t y = m_layout.mainListY;
    for (int32_t command : rows) {
        // The command value is also passed as the label, so the COMMAND_ constants double as
        // string ids and cannot be renumbered freely.
        CButtonSpr* button = AddCommandButton(*list, m_layout.mainListX, y, command, kCommandFrame, kCommandSoundKind);
        m_commands.push_back({command, button});
        y += m_layout.rowStep;
    }
}

// Returns null for a command that has no row in this mode, such as the mission row in a session.
// That lets UpdateMainPage walk one fixed command order for both modes.
CButtonSpr* CPauseMenuState::GetCommandButton(int32_t command) const {
    for (const SCommandRow& row : m_commands) {
        if (row.command == command) {
            return row.button;
        }
    }
    return nullptr;
}

// Mission, options and cheats switch the page inside this screen, while the others push a new
// state on top of it. Nothing is restarted or quit here: the dialog receives the message and the
// kind of action to confirm.
void CPauseMenuState::RunCommand(int32_t command) {
    switch (command) {
    case COMMAND_MISSION:
        SetPage(PAGE_MISSION);
        break;
    case COMMAND_RESTART_CHECKPOINT:
        PushState(new CConfirmDialogState(kRestartCheckpointMessage, CConfirmDialogState::KIND_RESTART_CHECKPOINT));
        break;
    case COMMAND_RESTART_LEVEL:
        PushState(new CConfirmDialogState(kRestartLevelMessage, CConfirmDialogState::KIND_RESTART_LEVEL));
        break;
    case COMMAND_MATCH_MENU:
        PushState(new CMatchMenuState());
        break;
    case COMMAND_OPTIONS:
        SetPage(PAGE_OPTIONS);
        break;
    case COMMAND_QUIT:
        PushState(new CConfirmDialogState(kQuitMessage, CConfirmDialogState::KIND_QUIT));
        break;
    case COMMAND_CHEATS:
        SetPage(PAGE_CHEATS);
        break;
    default:
        break;
    }
}

// The widgets are updated before their activation is read, so the checks below see this frame's
// input. Store, tab and command actions return at once, which keeps two of them from acting in the
// same frame.
void CPauseMenuState::UpdateMainPage() {
    // The resume button is shared with the other pages and has its own place on this one, so the
    // position is set again on each update.
    m_resumeButton->SetX(m_layout.resumeMainX);
    m_resumeButton->SetY(m_layout.resumeMainY);
    m_carousel->Update();
    // A disabled buy button is not updated, but the mode's step below still runs and enables it
    // again once the selected item can be bought.
    if (m_buyButton != nullptr && m_buyButton->IsEnabled()) {
        m_buyButton->Update();
    }
    for (CButtonSpr* control : {m_groupTabA.get(), m_groupTabB.get(), m_arrowLeft.get(), m_arrowRight.get(),
                                m_coinsButton.get()}) {
        // The group tabs are null in a session.
        if (control != nullptr) {
            control->Update();
        }
    }
    if (IsSession()) {
        UpdateMainPageSession();
    } else {
        UpdateMainPageSinglePlayer();
    }
    if (m_coinsButton->IsActivated()) {
        OpenStore();
        return;
    }
    // A switch to the first group ends the frame before the command list is updated. The second
    // tab is checked after the list, so a switch there leaves the list already updated.
    if (UpdateGroupTab(GROUP_FIRST)) {
        return;
    }
    GetPageList(PAGE_MAIN)->Update();
    if (UpdateGroupTab(GROUP_SECOND)) {
        return;
    }
    // Turning the drum does not return, so the command rows are still checked in the same frame.
    if (m_arrowLeft->IsActivated()) {
        m_carousel->Swing(false);
    } else if (m_arrowRight->IsActivated()) {
        m_carousel->Swing(true);
    }
    // The first activated row acts, in this order.
    for (int32_t command : {COMMAND_MATCH_MENU, COMMAND_MISSION, COMMAND_RESTART_CHECKPOINT, COMMAND_RESTART_LEVEL,
                            COMMAND_QUIT, COMMAND_OPTIONS, COMMAND_CHEATS}) {
        CButtonSpr* button = GetCommandButton(command);
        if (button != nullptr && button->IsActivated()) {
            RunCommand(command);
            return;
        }
    }
}

// Returns true only when the group really changed, which tells UpdateMainPage to stop for this
// frame. Tapping the group already shown does nothing, so the drum keeps its selection and no
// tracking event is sent. In a session the tab is null and the answer is false.
bool CPauseMenuState::UpdateGroupTab(int32_t group) {
    CButtonSpr* tab = GetGroupTab(group);
    if (tab == nullptr || !tab->IsActivated() || m_group == group) {
        return false;
    }
    m_group = group;
    // Using the selected frame for both states keeps the chosen tab looking the same while it is
    // pressed; the other tab gets its normal and pressed pair back.
    tab->SetFrames(kGroupTabSelectedFrame, kGroupTabSelectedFrame);
    UseAccentText(*tab, false);
    // Needs no null check, since the two tabs are created together.
    CButtonSpr* other = GetGroupTab(group == GROUP_FIRST ? GROUP_SECOND : GROUP_FIRST);
    other->SetFrames(kGroupTabFrame, kGroupTabSelectedFrame);
    UseAccentText(*other, true);
    FillCarousel(group);
    if (m_carousel->GetItemCount() > 0) {
        // The first record added; SelectKey falls back to the first item.
        m_carousel->SelectKey(-1);
    }
    TrackPauseMenuEvent(kGroupTracking[group]);
    return true;
}

// Buys first and reads the record's flag and the credits afterwards, so the button state and the
// balance already reflect a purchase made in this frame.
void CPauseMenuState::UpdateMainPageSinglePlayer() {
    CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
    if (m_buyButton == nullptr || upgrades == nullptr) {
        return;
    }
    const int32_t key = m_carousel->GetSelectedKey();
    if (m_buyButton->IsActivated() && key >= 0) {
        upgrades->Buy(key);
    }
    if (key >= 0 && upgrades->IsItemFlagSet(key)) {
        m_buyButton->SetEnabled(false);
        m_buyButton->SetTextId(kBoughtLabel);
    } else {
        // With an empty selection the key is negative; the test on the left then disables the
        // button and keeps CanBuy from being asked about record -1.
        m_buyButton->SetEnabled(key >= 0 && upgrades->CanBuy(key));
        m_buyButton->SetTextId(kBuyLabel);
    }
    ShowBalance(upgrades->GetCredits());
}

// Shared by both modes: a session passes the game's coins, single player the upgrade credits.
void CPauseMenuState::ShowBalance(int32_t balance) {
    m_coinsButton->SetOwnedText(FormatWithNumber(ChatboardDialog::LocalisedString(kNumberFormat), balance));
}

// The balance is written before the buy button is checked, so a local session, which has none,
// still shows its coins. A purchase made further down therefore appears in the balance at the next
// update.
void CPauseMenuState::UpdateMainPageSession() {
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return;
    }
    ShowBalance(game->GetCoinsCount());
    CConsumableInventory* inventory = CConsumableInventory::Get();
    if (m_buyButton == nullptr || inventory == nullptr) {
        return;
    }
    const int32_t key = m_carousel->GetSelectedKey();
    const int32_t price = inventory->GetDefinitionValue(key);
    // A price equal to the balance is affordable: 50 coins buy an item for 50, 49 do not.
    const bool affordable = price <= game->GetCoinsCount();
    // A tap counts only if the item selected now is affordable. The result is stored before the
    // button's state is changed below.
    const bool bought = affordable && m_buyButton->IsActivated();
    m_buyButton->SetEnabled(affordable);
    // Always the opposite of the button above, so exactly one of the two is painted. The label
    // exists whenever a session has a buy button.
    m_noCoinsLabel->SetEnabled(!affordable);
    if (!bought) {
        return;
    }
    inventory->SetCount(key, inventory->GetCount(key) + 1);
    inventory->Save();
    game->ModifyCoinsCount(-price);
    // Indexed by consumable kind, so the order has to follow the inventory's. A kind added without
    // a code here would be reported as 0, because missing array entries are zero.
    constexpr int32_t kItemCodes[CConsumableInventory::kKindCount] = {28241, 32208, 28242, 32209, 32210,
                                                                      32211, 32212, 32213, 32214};
    const int32_t itemCode = key >= 0 && key < CConsumableInventory::kKindCount ? kItemCodes[key] : 0;
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        tracker->AddEvent(23222, 0, {itemCode, 28704, 28572, price});
    }
    // The level's consumables bar shows the new item once play is back on top.
    if (CLevel* level = GetLevel(); level != nullptr && level->GetUi() != nullptr) {
        level->GetUi()->MarkConsumablesChanged();
    }
}

// Paints back to front: frames and title, texts, drum, buttons and finally the clipped command
// list. The shift is in pixels and is added after scaling, so the whole page moves as one; the
// widgets receive it through SetDrawOffsets and must get it before they paint.
void CPauseMenuState::PaintMainPage(int32_t shiftX, int32_t shiftY) {
    const auto at = [&](int32_t frame, int32_t designX, int32_t designY) {
        // With a scale of 0.5, no layout offset and a shift of 10, design position 47 becomes 23
        // (the fraction is cut) plus 10, so 33.
        DrawFrame(frame, m_layout.X(static_cast<float>(designX)) + shiftX,
                  m_layout.Y(static_cast<float>(designY)) + shiftY);
    };
    at(197, 25, 0);
    at(198, 25, 0);
    at(186, 47, 127);
    at(185, 47, 485);
    DrawFrame(186, m_layout.X(529) + shiftX, m_layout.pageClip.bottom + shiftY);
    const int32_t frameHeight = m_chatboard != nullptr ? m_chatboard->GetFrameHeight(186) : 0;
    // Lifted by the frame's own height from the top of the list area: with a top of 300 and a
    // height of 20 it is drawn at 280.
    DrawFrame(186, m_layout.X(529) + shiftX, m_layout.mainClip.top - frameHeight + shiftY);
    DrawText(m_mediumFont, ChatboardDialog::LocalisedString(kTitleString), m_layout.X(247) + shiftX,
             m_layout.Y(92) + shiftY, ChatboardDialog::kCentredAnchor);

    // One buffer serves all wrapped texts. Each is drawn right after wrapping, before the next can
    // overwrite it.
    char wrapped[kMainPageTextBytes] = {};
    const int wrapWidth = m_layout.Length(kTextWrapDesign);
    const int32_t key = m_carousel->GetSelectedKey();
    const auto text = [&](const std::string& value, int32_t designY) {
        DrawText(m_smallFont, value.c_str(), m_layout.X(253) + shiftX, m_layout.Y(static_cast<float>(designY)) + shiftY,
                 ChatboardDialog::kCentredAnchor);
    };
    const auto wrappedText = [&](const char* value, int32_t designY) {
        if (m_smallFont == nullptr || value == nullptr) {
            return;
        }
        m_smallFont->WrapText(value, wrapped, sizeof(wrapped), wrapWidth, ' ');
        text(wrapped, designY);
    };
    if (IsSession()) {
        const CConsumableInventory* inventory = CConsumableInventory::Get();
        // Name and owned count are left out when there is no buy button, as in a local session;
        // the description below does not depend on it.
        if (inventory != nullptr && m_buyButton != nullptr) {
            const char* name = inventory->GetDefinitionText6(key);
            text(FormatWithText(ChatboardDialog::LocalisedString(kNameFormat), name != nullptr ? name : ""), 150);
            text(FormatWithNumber(ChatboardDialog::LocalisedString(kCountFormat), inventory->GetCount(key)), 175);
        }
        if (inventory != nullptr) {
            wrappedText(inventory->GetDefinitionText7(key), 430);
        }
    } else if (const CWeaponUpgrades* upgrades = CWeaponUpgrades::Get(); upgrades != nullptr && key >= 0) {
        const CGame* game = GetGameIfCreated();
        // The record gives a string key, which the game turns into an id. A negative id, also used
        // when there is no game, leaves the line out.
        const int32_t nameId = game != nullptr ? game->GetStringByKey(upgrades->GetItemName(key).c_str()) : -1;
        const int32_t descriptionId =
            game != nullptr ? game->GetStringByKey(upgrades->GetItemDescription(key).c_str()) : -1;
        if (nameId >= 0) {
            text(FormatWithText(ChatboardDialog::LocalisedString(kNameFormat), ChatboardDialog::LocalisedString(nameId)),
                 230);
        }
        if (descriptionId >= 0) {
            wrappedText(ChatboardDialog::LocalisedString(descriptionId), 470);
        }
    }
    m_carousel->SetDrawOffsets(shiftX, shiftY);
    m_carousel->Paint(255);
    if (m_buyButton != nullptr) {
        // The casts give both pointers the common base type the list needs. Disabled controls are
        // skipped, which is what hides either the button or the no-coins label.
        for (CButton* control : {static_cast<CButton*>(m_buyButton.get()), static_cast<CButton*>(m_noCoinsLabel.get())}) {
            if (control != nullptr && control->IsEnabled()) {
                control->SetDrawOffsets(shiftX, shiftY);
                control->Paint(255);
            }
        }
    } else {
        wrappedText(ChatboardDialog::LocalisedString(kNoBuyButtonString), 541);
    }
    for (CButtonSpr* control : {m_groupTabA.get(), m_groupTabB.get(), m_arrowLeft.get(), m_arrowRight.get(),
                                m_coinsButton.get()}) {
        if (control != nullptr) {
            control->SetDrawOffsets(shiftX, shiftY);
            control->Paint(255);
        }
    }
    const SClipRect& clip = m_layout.mainClip;
    // The clip rectangle is global, so it is copied before the list narrows it and put back
    // afterwards; otherwise whatever is drawn next would be cut to the list area.
    const SClipRect saved = SpriteClipRect;
    ChatboardDialog::SetShiftedClip(clip, shiftX, shiftY);
    CButtonList* list = GetPageList(PAGE_MAIN);
    list->SetDrawOffsets(shiftX, shiftY);
    list->Paint(255);
    SetClipRectFrom(saved);
}
