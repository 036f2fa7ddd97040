/*
 * Queues the in-game messages (kills, kill signatures, chat, game actions and notices) and lets
 * them expire. The Add methods build an entry from texts, fonts, sprites and ids, give it a
 * lifetime with Timed and put it into one of four lists in m_state. Kills, signatures and chat are
 * appended in order of arrival, while the action list goes through InsertAction, which ranks by
 * kind. UpdateMessages then counts the entries down from the front of each list, faster the more
 * are waiting, so that a backlog clears itself.
 */
#include "HUD/CInGameInterface.h"

#include "Device/ScreenSize.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CheckedFormat.h"
#include "HUD/LayoutScale.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr const char* kChatboardSheet = "Chatboard.bsprite";
constexpr const char* kActionIconsSheet = "game_actions_icons.bsprite";
constexpr const char* kSignatureSheet = "kill_signature.bsprite";

constexpr int32_t kFontLarge = 0;
constexpr int32_t kFontMedium = 1;
constexpr int32_t kFontSmall = 2;

constexpr int32_t kSeparatorFrame = 244;
constexpr int32_t kSelfKillFrame = 180;
// The frame of a weapon's own sheet that is its icon.
constexpr int32_t kWeaponIconFrame = 0;
constexpr int32_t kAchievementFrame = 21;
constexpr int32_t kAchievementHeaderText = 1053;
// The chat head moves down by this many layout pixels while a second entry shows above it.
constexpr float kChatHeadDrop = 23.0f;
// Below this screen height the action list shares its place with the signature list.
constexpr int32_t kSharedAreaScreenHeight = 640;

std::string Text(int32_t stringId) {
    const ILevelHost* host = GetLevelHost();
    return host != nullptr ? host->GetText(stringId) : std::string();
}

// Texts and fonts are parallel lists: without a sprite manager a null font is stored, so the
// indices still match.
void AddText(SOverlayEntry& entry, std::string text, int32_t fontKind) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    entry.texts.push_back(std::move(text));
    entry.fonts.push_back(sprites != nullptr ? sprites->GetFont(fontKind) : nullptr);
}

// Frames and sprites are paired in the same way, with a null sprite when there is no sprite
// manager.
void AddFrame(SOverlayEntry& entry, const char* sheet, int32_t frame) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    entry.frames.push_back(frame);
    entry.sprites.push_back(sprites != nullptr ? sprites->GetSprite(sheet) : nullptr);
}

STimedOverlayEntry Timed(SOverlayEntry&& entry, int32_t lifetimeMs) {
    STimedOverlayEntry timed;
    timed.entry = std::move(entry);
    // The time left is counted down later, while the duration keeps the full lifetime for
    // comparison.
    timed.timeLeftMs = lifetimeMs;
    timed.durationMs = lifetimeMs;
    return timed;
}

// The kill icon's frame of the chat board for a kill without a special rule; -1 for none.
int32_t DamageKindFrame(int32_t damageKind) {
    switch (damageKind) {
    case 1: return 78;
    case 2: return 80;
    case 7: return 170;
    case 13: return 79;
    default: return -1; // an unknown kind has no icon
    }
}

// The game-action icon of the string id, -1 for none.
int32_t GameActionFrame(int32_t stringId, GameMpManager* session) {
    switch (stringId) {
    case 1492:
    case 1510: return 1;
    case 1493: return 0;
    case 1495:
    case 1496:
    case 1497: return 2;
    case 1498: return 3;
    case 1499: return 7;
    case 1505: return 6;
    case 1508: {
        const MpPlayer* me = session != nullptr ? session->GetMyMpPlayer() : nullptr;
        // Team 1 gets frame 24; another team, or no local player, gets 23.
        return me != nullptr && me->team == 1 ? 24 : 23;
    }
    case 1517: return 4;
    case 1518: return 22;
    default: return -1;
    }
}

} // namespace

void CInGameInterface::AddKillMessage(int32_t killerId, int32_t victimId, int32_t weaponId, int32_t damageKind,
                                      bool specialFlag, int32_t specialKind) {
    const GameMpManager* session = GameMpManager::Get();
    const char* killer = session != nullptr ? session->GetPlayerNameForPlayer(killerId) : nullptr;
    const char* victim = session != nullptr ? session->GetPlayerNameForPlayer(victimId) : nullptr;
    // Both names are needed: without a session, or with one player unknown to it, no message is
    // queued.
    if (killer == nullptr || victim == nullptr) {
        return;
    }
    SOverlayEntry entry;
    entry.kind = E_OVERLAY_KILL;
    AddText(entry, killer, kFontSmall);
    AddText(entry, victim, kFontSmall);
    // The ids stand in the same order as the two names, killer first.
    entry.values = {killerId, victimId};
    // The separator is frame 0 of the entry and the kill icon, if there is one, frame 1.
    AddFrame(entry, kChatboardSheet, kSeparatorFrame);

    int32_t icon = -1;
    // The first matching case wins, so the order is a ranking: a self-kill hides the weapon, and
    // weapon 3037 shows icon 177 even when specialKind is 2.
    if (killerId == victimId) {
        icon = kSelfKillFrame;
    } else if (weaponId == 3037 || weaponId == 23105) {
        icon = 177;
    } else if (weaponId == 23060) {
        icon = 178;
    } else if (specialKind == 2) {
        icon = 200;
    } else if (specialKind == 1) {
        icon = 182;
    } else if (specialFlag) {
        icon = 181;
    } else if (damageKind == 0) {
        // The weapon's own icon, found in the local player's inventory; a weapon the local player does not
        // hold shows the plain kill icon; without a local player, none.
        const CLevel* level = GetLevel();
        const PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
        const CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr;
        const int index = weapons != nullptr ? weapons->FindWeapon(weaponId) : -1;
        if (weapons != nullptr && index < 0) {
            icon = kSelfKillFrame;
        } else if (index >= 0) {
            CWeaponComponent* weapon = weapons->GetInventory()[static_cast<size_t>(index)].weapon;
            // This sprite belongs to the weapon and not to a named sheet, so both lists are filled
            // by hand. The icon stays -1, which keeps a second one from being added below.
            entry.frames.push_back(kWeaponIconFrame);
            entry.sprites.push_back(weapon != nullptr ? weapon->GetCrosshairSprite() : nullptr);
        }
    } else {
        icon = DamageKindFrame(damageKind);
    }
    // For -1 the entry keeps the separator alone, or the separator and the weapon's own icon.
    if (icon >= 0) {
        AddFrame(entry, kChatboardSheet, icon);
    }
    m_state.killFeed.push_back(Timed(std::move(entry), kKillLifetimeMs));
}

void CInGameInterface::AddKillSignature(int32_t killerId) {
    GameMpManager* session = GameMpManager::Get();
    if (session == nullptr) {
        return;
    }
    // The index comes from the killer's device: one outside the table names no signature.
    const int32_t index = session->GetSignatureFromPlayerDetails(killerId);
    const std::vector<GameMpManager::SKillSignature>& table = session->GetKillSignatures();
    const char* killer = session->GetPlayerNameForPlayer(killerId);
    // The negative test comes before the cast, which would turn -1 into a huge unsigned number.
    if (index < 0 || static_cast<size_t>(index) >= table.size() || killer == nullptr) {
        return;
    }
    const GameMpManager::SKillSignature& signature = table[static_cast<size_t>(index)];
    const ILevelHost* host = GetLevelHost();
    SOverlayEntry entry;
    entry.kind = E_OVERLAY_SIGNATURE;
    // The signature carries a text key, which is first turned into a string id and then into the
    // text. Without a host the text is empty but still takes its place, so the killer's name stays
    // the second text.
    AddText(entry, host != nullptr ? host->GetText(host->GetTextIdByKey(signature.nameKey.c_str())) : std::string(),
            kFontSmall);
    entry.values = {killerId};
    AddText(entry, killer, kFontMedium);
    AddFrame(entry, kSignatureSheet, 0);
    m_state.signatures.push_back(Timed(std::move(entry), kMessageLifetimeMs));
    // The voice is queued after all the checks, so a signature that is not shown is not heard
    // either.
    session->AddVoiceQueueEntry(signature.voiceId, 0);
}

void CInGameInterface::AddChatMessage(int32_t playerId, int32_t phraseStringId) {
    // The phrase is heard as it shows.
    const GameMpManager* session = GameMpManager::Get();
    const std::string voice = session != nullptr ? session->FindChatCompanionText(phraseStringId) : std::string();
    CSoundManager* sounds = CSoundManager::Get();
    // A phrase without a companion voice, or a game without sound, still shows its text.
    if (!voice.empty() && sounds != nullptr) {
        sounds->PlayStream(voice);
    }
    SOverlayEntry entry;
    entry.kind = E_OVERLAY_CHAT;
    AddText(entry, Text(phraseStringId), kFontMedium);
    AddFrame(entry, kChatboardSheet, kSeparatorFrame);
    entry.values = {playerId};
    m_state.chat.push_back(Timed(std::move(entry), kMessageLifetimeMs));
}

void CInGameInterface::AddGameAction(int32_t stringId, int32_t onlineValue, int32_t localValue,
                                     int32_t formatArgument) {
    GameMpManager* session = GameMpManager::Get();
    // Without a session the connection counts as not local, and the online value is used.
    const bool local = session != nullptr && session->IsLocalConnection();
    SOverlayEntry entry;
    entry.kind = E_OVERLAY_GAME_ACTION;
    std::string text = Text(stringId);
    // The number is filled in from 1 upwards; with 0 or less the text is shown as it is.
    AddText(entry, formatArgument >= 1 ? FormatWithNumber(text, formatArgument) : std::move(text), kFontLarge);
    entry.values = {local ? localValue : onlineValue};
    const int32_t icon = GameActionFrame(stringId, session);
    if (icon >= 0) {
        AddFrame(entry, kActionIconsSheet, icon);
    }
    InsertAction(Timed(std::move(entry), kMessageLifetimeMs));
}

void CInGameInterface::AddKillchainNotice(int32_t stringId, int32_t killchainIndex) {
    SOverlayEntry entry;
    entry.kind = E_OVERLAY_NOTICE;
    AddText(entry, Text(stringId), kFontLarge);
    // The icons run backwards: index 0 is frame 11 and index 3 is frame 8. Any other index shows
    // the text without an icon.
    if (killchainIndex >= 0 && killchainIndex <= 3) {
        AddFrame(entry, kActionIconsSheet, 11 - killchainIndex);
    }
    InsertAction(Timed(std::move(entry), kMessageLifetimeMs));
}

void CInGameInterface::AddNoticeText(std::string_view text) {
    SOverlayEntry entry;
    entry.kind = E_OVERLAY_NOTICE;
    AddText(entry, std::string(text), kFontLarge);
    InsertAction(Timed(std::move(entry), kMessageLifetimeMs));
}

void CInGameInterface::AddFormattedNotice(int32_t stringId, int32_t value) {
    SOverlayEntry entry;
    // InsertAction gives this kind no precedence, so it joins the end of the list.
    entry.kind = E_OVERLAY_TEXT;
    AddText(entry, FormatWithNumber(Text(stringId), value), kFontLarge);
    InsertAction(Timed(std::move(entry), kMessageLifetimeMs));
}

void CInGameInterface::AddAchievementNotice(int32_t stringId, int32_t value) {
    if (stringId == -1) {
        return;
    }
    SOverlayEntry entry;
    entry.kind = E_OVERLAY_ACHIEVEMENT;
    AddText(entry, Text(kAchievementHeaderText), kFontLarge);
    std::string text = Text(stringId);
    // Here -1 alone means no number, so unlike in AddGameAction a value of 0 is filled in.
    AddText(entry, value != -1 ? FormatWithNumber(text, value) : std::move(text), kFontMedium);
    AddFrame(entry, kActionIconsSheet, kAchievementFrame);
    InsertAction(Timed(std::move(entry), kMessageLifetimeMs));
}

// Notices go ahead of waiting game actions and achievements, and game actions ahead of
// achievements; other kinds go to the end. With a game action, another game action and an
// achievement queued, a notice becomes second and a new game action third. Entries of equal rank
// keep their order of arrival.
void CInGameInterface::InsertAction(STimedOverlayEntry&& entry) {
    OverlayEntryList& list = m_state.actions;
    const int32_t kind = entry.entry.kind;
    auto place = list.end();
    if (list.size() >= 2 && (kind == E_OVERLAY_GAME_ACTION || kind == E_OVERLAY_NOTICE)) {
        // The search starts at the second entry so that the head, whose time is already running,
        // is not pushed back. That is why two entries are needed first.
        place = std::find_if(std::next(list.begin()), list.end(), [kind](const STimedOverlayEntry& queued) {
            const int32_t other = queued.entry.kind;
            return other == E_OVERLAY_ACHIEVEMENT || (kind == E_OVERLAY_NOTICE && other == E_OVERLAY_GAME_ACTION);
        });
    }
    list.insert(place, std::move(entry));
}

void CInGameInterface::UpdateMessages(int32_t elapsedMs) {
    AgeEntryList(m_state.killFeed, elapsedMs, kKillArea);
    AgeEntryList(m_state.signatures, elapsedMs, kSignatureArea);
    AgeEntryList(m_state.chat, elapsedMs, kChatArea);
    // On a low screen the actions stand still while a signature is queued and lose no time.
    // Signatures are aged first, so the actions go on in the same update that removes the last
    // signature.
    if (m_state.signatures.empty() || ScreenHeight >= kSharedAreaScreenHeight) {
        AgeEntryList(m_state.actions, elapsedMs, kActionArea);
    }
}

void CInGameInterface::AgeEntryList(OverlayEntryList& list, int32_t elapsedMs, int32_t area) {
    if (list.empty()) {
        return;
    }
    // One entry ages at normal speed, three at 1.6 times: 16 ms then take 25.6 ms off, and 1000
    // becomes 974 after truncation. The empty list has to be ruled out before this, as the
    // unsigned size minus one would wrap round.
    const double factor = 1.0 + 0.3 * static_cast<double>(list.size() - 1);
    const auto age = [elapsedMs, factor](STimedOverlayEntry& entry) {
        entry.timeLeftMs = static_cast<int32_t>(entry.timeLeftMs - elapsedMs * factor);
    };
    STimedOverlayEntry& head = list.front();
    age(head);
    // Two chat entries show at once, so the second one ages along with the head and has less time
    // left when it moves up. In the other lists the entries behind the head keep their full time.
    if (area == kChatArea && list.size() >= 2) {
        age(*std::next(list.begin()));
        head.offsetY = kChatHeadDrop * GetLayoutScaleX();
    }
    // An entry with exactly 0 ms left stays for another update. One call removes at most one
    // entry, and the time by which it overran is not taken from the next.
    if (head.timeLeftMs < 0) {
        list.pop_front();
    }
}
