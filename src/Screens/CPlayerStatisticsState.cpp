/*
 * Fills a menu screen with another player's online statistics and leaves it on the menu's PopState
 * command. Each Update first lets the base class run and stops there when the connection is lost.
 * Once the match web component reports the user stats as received and the back end holds a usable
 * record, Fill reads the values by index, turns experience into level, rank and next threshold
 * through GameMpManager, and writes the results into widgets looked up by id. The state keeps no
 * data of its own, so Fill repeats on every update while those conditions hold.
 */
#include "Screens/CPlayerStatisticsState.h"

#include "Game/CGame.h"
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Menu/CMenuFramePreview.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuText.h"
#include "Multiplayer/CMatchServices.h"
#include "Multiplayer/CMatchWebComponent.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"

#include "bkf/DataTextFormat.h"

#include <iterator>
#include <string>

namespace {

constexpr int32_t kInsigniaFrame = 3;
constexpr int32_t kRankPictureBase = 8;
constexpr int32_t kLevelFormat = 1635;
constexpr int32_t kXpToGoFormat = 1636;
// The profile's values in the order the service sends them: experience, evolve count, then the counters.
constexpr int kProfileXp = 0;
constexpr int kProfileEvolveCount = 1;
constexpr int kProfileFirstCounter = 2;
// Fill makes these widgets visible. They repeat the ids the class declares, so an id added there
// belongs here too, or its widget is written without being shown.
constexpr int32_t kStatisticsWidgets[] = {8035, 8059, 8070, 8072, 8073, 8076, 8075, 8078, 8080, 8082};

// Gives null without a menu manager, and also when the widget under the id is of another type,
// because the cast is dynamic; callers then skip that widget.
template <class Widget> Widget* FindStatisticsWidget(int32_t id) {
    const CMenuManager* menus = CMenuManager::Get();
    return menus != nullptr ? dynamic_cast<Widget*>(menus->FindWidget(id)) : nullptr;
}

void ShowStatisticsFrame(int32_t id, int32_t frame) {
    if (auto* picture = FindStatisticsWidget<CMenuFramePreview>(id)) {
        picture->SetDisplayFrame(frame);
    }
}

void ShowStatisticsText(int32_t id, const std::string& text) {
    if (auto* widget = FindStatisticsWidget<CMenuText>(id)) {
        widget->SetText(text);
    }
}

const char* StatisticsString(int32_t id) {
    const CGame* game = GetGameIfCreated();
    const char* text = game != nullptr ? game->GetString(id) : nullptr;
    return text != nullptr ? text : "";
}

// The back end's statistics record of the other player: read, and not a failure.
bool HasStatisticsRecord() {
    const ConclaveManager* backEnd = ConclaveManager::Get();
    const CQuorra* storage = backEnd != nullptr ? backEnd->GetStorage() : nullptr;
    // A missing storage object does not count as a failure; an empty text does count as a missing
    // record.
    return backEnd != nullptr && !(storage != nullptr && storage->IsLastFailed()) &&
           !backEnd->GetPlayerStatisticsText().empty();
}

} // namespace

void CPlayerStatisticsState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    COnlineHub* hub = COnlineHub::Get();
    CMatchServices* services = hub != nullptr ? hub->GetMatchServices() : nullptr;
    if (services != nullptr && services->matchWeb().GetRequestState() == CMatchWebComponent::kStateUserStatsReceived &&
        HasStatisticsRecord()) {
        Fill();
    }
    // Commands other than PopState are dropped. After the pop the method returns at once, so
    // nothing of this state is used any more.
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (std::string(command.c_str()) == "PopState") {
            if (CGame* game = GetGameIfCreated()) {
                game->GetStateStack().PopState();
            }
            return;
        }
    }
}

void CPlayerStatisticsState::Fill() {
    // The hub and its services are used unchecked here because Update has just tested them;
    // another caller would need the same test.
    const CMatchWebComponent& web = COnlineHub::Get()->GetMatchServices()->matchWeb();
    const GameMpManager* manager = GameMpManager::Get();
    for (const int32_t id : kStatisticsWidgets) {
        if (IMenuObject* widget = FindStatisticsWidget<IMenuObject>(id)) {
            widget->SetVisible(true);
        }
    }
    // Unknown values read as 0.
    const auto known = [&](int index) {
        // Negative values also become 0, so neither the level lookup nor the counters see one.
        const int32_t value = web.GetUserStat(index);
        return value == match_web::kUnknown || value < 0 ? 0 : value;
    };
    const int32_t xp = known(kProfileXp);
    const int32_t evolveCount = known(kProfileEvolveCount);
    const int32_t level = manager != nullptr ? manager->GetLevelForXp(xp) : 0;
    const int32_t rank = manager != nullptr ? manager->GetRankFrame(xp, evolveCount) : 0;
    // This is the total experience at which the next level starts, not the distance to it: with
    // 1200 now and 1500 here, the text below shows 300.
    const int32_t next = manager != nullptr ? manager->GetXpForNextLevel(xp) : 0;
    ShowStatisticsFrame(kInsigniaId, kInsigniaFrame);
    ShowStatisticsFrame(kRankPictureId, rank + kRankPictureBase);
    ShowStatisticsText(kNameId, web.GetUserStatsName());
    ShowStatisticsText(kLevelTextId, bkf::FormatDataText(StatisticsString(kLevelFormat), {level}));
    ShowStatisticsFrame(kLevelPictureId, rank);
    // The top level has no next threshold.
    ShowStatisticsText(kXpToGoTextId,
                       next > 0 ? bkf::FormatDataText(StatisticsString(kXpToGoFormat), {next - xp}) : std::string("-"));
    // At the top level the player's own experience is used instead, so the picture repeats the
    // current rank.
    ShowStatisticsFrame(kNextLevelPictureId,
                        manager != nullptr ? manager->GetRankFrame(next > 0 ? next : xp, evolveCount) : 0);
    // Profile values 2, 3 and 4 go to widgets 8078, 8080 and 8082, so the order of the ids
    // matters.
    for (size_t counter = 0; counter < std::size(kCounterIds); ++counter) {
        ShowStatisticsText(kCounterIds[counter],
                           std::to_string(known(kProfileFirstCounter + static_cast<int>(counter))));
    }
}
