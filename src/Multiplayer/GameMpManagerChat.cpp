/*
 * Queues quick chat for every device, takes in received chat, and answers requests for voice chat
 * information. A chat line travels as a number, the string id of a phrase's text key, which is
 * looked up in the six phrase lists of the chat record. On receipt the sender's chat indicator is
 * set first, then the team filter decides whether the line is posted to the level.
 * HandleChatMessage checks the layout but not the number; IsKnownChatMessage is the separate test
 * for that.
 */
#include "Multiplayer/GameMpManager.h"

#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpDebugLog.h"
#include "Multiplayer/PacketBuffer.h"
#include "Objects/Records/CComponentMPChatInfo.h"

#include "vantor/os/Printer.h"

namespace {

// Type, team filter, sender and the 32-bit chat number.
constexpr size_t kChatMessageSize = 7;

// The phrase of the list whose text key has the string id: its companion, the voice file; false for none.
template <class TPhrase>
bool FindCompanion(const std::vector<TPhrase>& phrases, const ILevelHost& host, int32_t stringId, std::string& out) {
    // A linear search that resolves each key through the host again on every call. The first match
    // wins, and out stays untouched when there is none.
    for (const TPhrase& phrase : phrases) {
        if (host.GetTextIdByKey(phrase.textKey.c_str()) == stringId) {
            out = phrase.companion.c_str();
            return true;
        }
    }
    return false;
}

} // namespace

// The result is empty when the chat record or the level host is missing, when the id is negative,
// when no list has the phrase, and also when the phrase has an empty companion. IsKnownChatMessage
// tells the last case from the others.
std::string GameMpManager::FindChatCompanionText(int32_t phraseStringId) const {
    const auto* chat =
        dynamic_cast<const CComponentMPChatInfo*>(GetManagerData(kChatTemplateId, CComponentMPChatInfo::kTypeId));
    const ILevelHost* host = GetLevelHost();
    std::string sound;
    // With negative ids turned away here, a key that the host resolves to a negative id can never
    // count as a match.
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

void GameMpManager::MP_SendChatMessage(int32_t playerId, int32_t team, int32_t messageId) {
    if (m_transport == nullptr) {
        return;
    }
    // The team comes before the player, and each is cut to one byte. After the type byte these six
    // bytes land at offsets 1 to 6, so the word put at fields + 2 is the one HandleChatMessage
    // reads at message + 3.
    uint8_t fields[6] = {static_cast<uint8_t>(team), static_cast<uint8_t>(playerId)};
    message_words::PutWord(fields + 2, static_cast<uint32_t>(messageId));
    UDPPacket packet(MpMessageSizeTable[kMessageQuickChat]);
    packet.AddMessageHeader(kMessageQuickChat);
    packet.WriteBytes(fields, sizeof fields);
    packet.EndMessage();
    // An overflowed packet is never queued, because the test stops at the first true operand.
    // Either failure drops the line with a log entry; the caller is not told.
    if (packet.HasOverflow() ||
        m_transport->PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), Comms::kEveryDevice,
                                       true, false) < 0) {
        MpDebugLog(nullptr, MpLog::kWarning, "Comms: Send chat message failed\n");
    }
}

// Searches the same six lists as FindChatCompanionText but returns the match itself, so a phrase
// without a voice file still counts as known.
bool GameMpManager::IsKnownChatMessage(int32_t messageId) const {
    std::string unused;
    const auto* chat =
        dynamic_cast<const CComponentMPChatInfo*>(GetManagerData(kChatTemplateId, CComponentMPChatInfo::kTypeId));
    const ILevelHost* host = GetLevelHost();
    if (chat == nullptr || host == nullptr || messageId < 0) {
        return false;
    }
    return FindCompanion(chat->general, *host, messageId, unused) ||
           FindCompanion(chat->mode7, *host, messageId, unused) ||
           FindCompanion(chat->mode1And6, *host, messageId, unused) ||
           FindCompanion(chat->mode3, *host, messageId, unused) || FindCompanion(chat->mode2, *host, messageId, unused) ||
           FindCompanion(chat->mode4, *host, messageId, unused);
}

bool GameMpManager::HandleChatMessage(const uint8_t* message, size_t size) {
    // The size has to be tested before the bytes are read, and the sender's slot before it is used
    // for a lookup. The team byte may hold any value, as it is only compared.
    if (message == nullptr || size < kChatMessageSize || message[0] != kMessageQuickChat || message[2] >= kParticipantSlots) {
        vantor::os::Printer::log("MP_ReceiveChatMessage: message refused, cut short, of another type or no player\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const int32_t team = message[1];
    const int32_t sender = message[2];
    const auto number = static_cast<int32_t>(message_words::GetWord(message + 3));
    // The indicator is set before the team filter, so it also shows for a line whose text this
    // device does not post.
    if (MpPlayer* player = FindPlayer(sender)) {
        player->chatIndicatorMs = kChatIndicatorMs;
    }
    const MpPlayer* me = FindPlayer(GetMyPlayerId());
    // Team 0 addresses everyone. A line for team 2 is posted only where the device's own player
    // exists and is on team 2.
    if (team == 0 || (me != nullptr && me->team == team)) {
        if (CLevel* level = GetLevel()) {
            level->PostChatMessage(sender, number);
        }
    }
    // True means the message was well formed, even if the filter held the line back or no level is
    // loaded.
    return true;
}

void GameMpManager::MP_ServerSendVoicechatServerInfo(int32_t playerId) {
    if (m_transport == nullptr) {
        return;
    }
    UDPPacket packet(MpMessageSizeTable[kMessageVoiceChatInfo]);
    packet.AddMessageHeader(kMessageVoiceChatInfo);
    const uint8_t value[2] = {0, 0};
    packet.WriteBytes(value, sizeof value);
    packet.EndMessage();
    if (packet.HasOverflow()) {
        MpDebugLog(nullptr, MpLog::kError, "MP_ServerSendVoicechatServerInfo: packet memory overflow\n");
        return;
    }
    // Unlike chat, the answer goes only to the device of the player who asked.
    if (m_transport->PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()),
                                       GetDeviceIndexForPlayer(playerId), true, false) < 0) {
        MpDebugLog(nullptr, MpLog::kError, "MP_ServerSendVoicechatServerInfo: packet message failed\n");
    }
}

bool GameMpManager::HandleVoiceChatMessage(const uint8_t* message, size_t size) {
    // A request needs its type and a player byte, the host's information its type and two value
    // bytes. Checking both lengths first lets the code below read message[1] freely.
    if (message == nullptr || size < 2 || (message[0] == kMessageVoiceChatInfo && size < 3)) {
        return false;
    }
    if (message[0] == kMessageVoiceChatInfo) {
        // The host's information is always 0 and means nothing here.
        return true;
    }
    if (message[0] != kMessageVoiceChatRequest) {
        return false;
    }
    if (!IsServer()) {
        MpDebugLog(nullptr, MpLog::kWarning, "Received request voicechat server info on client\n");
        return false;
    }
    MP_ServerSendVoicechatServerInfo(message[1]);
    return true;
}
