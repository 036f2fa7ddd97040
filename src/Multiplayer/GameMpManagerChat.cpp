#include "Multiplayer/GameMpManager.h"

#include "Level/ILevelHost.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpDebugLog.h"
#include "Multiplayer/PacketBuffer.h"
#include "Objects/Records/CComponentMPChatInfo.h"

namespace {

constexpr uint8_t kChatMessageQuickChat = 130;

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

std::string GameMpManager::FindChatCompanionText(int32_t phraseStringId) const {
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

void GameMpManager::SendChatMessage(int32_t playerId, int32_t team, int32_t messageId) {
    if (m_transport == nullptr) {
        return;
    }
    uint8_t fields[6] = {static_cast<uint8_t>(team), static_cast<uint8_t>(playerId)};
    message_words::PutWord(fields + 2, static_cast<uint32_t>(messageId));
    UDPPacket packet(MpMessageSizeTable[kChatMessageQuickChat]);
    packet.AddMessageHeader(kChatMessageQuickChat);
    packet.WriteBytes(fields, sizeof fields);
    packet.EndMessage();
    if (packet.HasOverflow() ||
        m_transport->PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), Comms::kEveryDevice,
                                       true, false) < 0) {
        MpDebugLog(nullptr, MpLog::kWarning, "Comms: Send chat message failed\n");
    }
}
