#include "Multiplayer/GameMpManager.h"

#include "Level/ILevelHost.h"
#include "Objects/Records/CComponentMPChatInfo.h"

namespace {

// The phrase of the list whose text key has the string id: its companion, the voice file; false for none.
template <class TPhrase>
bool FindCompanion(const std::vector<TPhrase>& phrases, const ILevelHost& host, int32_t stringId, std::string& out) {
    for (const TPhrase& phrase : phrases) {
        if (host.GetTextIdByKey(phrase.textKey.c_str()) == stringId) {
            out = phrase.companion.c_str();
            return true;
        }
    }
    return false;
}

} // namespace

std::string GameMpManager::GetChatPhraseSound(int32_t phraseStringId) const {
    const auto* chat =
        dynamic_cast<const CComponentMPChatInfo*>(GetManagerData(kChatTemplateId, CComponentMPChatInfo::kTypeId));
    const ILevelHost* host = GetLevelHost();
    std::string sound;
    if (chat == nullptr || host == nullptr || phraseStringId < 0) {
        return sound;
    }
    // The general phrases first, then those of the modes: the order the chat board finds a phrase again in.
    if (FindCompanion(chat->general, *host, phraseStringId, sound) ||
        FindCompanion(chat->mode7, *host, phraseStringId, sound) ||
        FindCompanion(chat->mode1And6, *host, phraseStringId, sound) ||
        FindCompanion(chat->mode3, *host, phraseStringId, sound) ||
        FindCompanion(chat->mode2, *host, phraseStringId, sound) ||
        FindCompanion(chat->mode4, *host, phraseStringId, sound)) {
        return sound;
    }
    return sound;
}
