/*
 * Picks the level with the highest weight among those available for a game mode, or -1 if there is
 * none.
 */
#include "IO/Network/ConclaveManager/ConclaveManager.h"

#include "Menu/CMenuManager.h"
#include "Progress/CLevelCatalogue.h"

int32_t ConclaveManager::PickPreferredMap(const std::vector<int32_t>& weights, int32_t gameMode) {
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    const int32_t levels = catalogue != nullptr ? catalogue->GetLevelCount() : 0;
    int32_t best = -1;
    int32_t bestWeight = 0;
    for (int32_t level = 0; level < levels; ++level) {
        if (!CMenuManager::IsMPLevelAvailableForMode(level, gameMode)) {
            continue;
        }
        const int32_t weight = static_cast<size_t>(level) < weights.size() ? weights[static_cast<size_t>(level)] : 0;
        // The first available level wins at any weight, and ties keep the lower index: weights {0,
        // 5, 5} give level 1.
        if (best < 0 || weight > bestWeight) {
            best = level;
            bestWeight = weight;
        }
    }
    return best;
}
