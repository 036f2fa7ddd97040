#pragma once

#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPChatInfo.h"
#include "tests/src/Level/NullLevelUi.h"
#include "tests/src/Level/QuietLevelHost.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tests {

// The level host of a chat test: the quick-chat phrases' text keys and their string ids, installed while it lives.
class ChatTextHost : public QuietLevelHost {
public:
    ChatTextHost() { SetLevelHost(this); }
    ~ChatTextHost() override { SetLevelHost(nullptr); }
    bool IsTopStateOfKind(int32_t /*kind*/) const override { return false; }
    int32_t GetTextIdByKey(const char* key) const override {
        const auto found = ids.find(key);
        return found != ids.end() ? found->second : -1;
    }
    std::map<std::string, int32_t> ids = {{"STR_CHAT_HELLO", 1600}, {"STR_CHAT_ATTACK", 1601}};
};

// The two general phrases, 1600 and 1601.
inline CComponentMPChatInfo ChatPhrases() {
    CComponentMPChatInfo chat;
    chat.general = {{"STR_CHAT_HELLO", "hello.wav"}, {"STR_CHAT_ATTACK", "attack.wav"}};
    return chat;
}

// The level's interface, keeping the chat board's lines {sender, chat number} in order.
class ChatBoardUi : public leveltest::NullLevelUi {
public:
    void AddAnnouncement(int32_t playerIndex, int32_t textId) override { lines.emplace_back(playerIndex, textId); }
    std::vector<std::pair<int32_t, int32_t>> lines;
};

} // namespace tests
