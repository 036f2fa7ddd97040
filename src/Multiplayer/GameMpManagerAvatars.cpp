// The players' avatar pictures, fetched from the lobby service one player at a time: the user record by
// name, then its avatar, whose reply text is a mark and the Base64 of the picture.

#include "Multiplayer/GameMpManager.h"

#include "BKXPlayer/src/Online/Base64.h"
#include "GameThread/GameThreadState.h"
#include "Multiplayer/CKelvo.h"
#include "Multiplayer/COnlineHub.h"

#include "vantor/CDevice.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/memory/VantorAlloc.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/IVideoDriver.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The picture of a reply, as a texture of the name; null (with one log line) when the reply is not a
// picture. The bytes move into a block the memory file owns, so they live as long as the texture reads them.
vantor::Ptr<vantor::video::ITexture> AvatarTexture(const std::string& reply, int32_t playerId,
                                                   vantor::video::CTextureManager& textures) {
    if (reply.size() < 2 || reply.size() > GameMpManager::kMaxAvatarReply) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Avatar of player %d refused: a reply of %zu characters\n",
                                  playerId, reply.size());
        return nullptr;
    }
    std::vector<uint8_t> decoded;
    if (!Base64DecodePadded(std::string_view(reply).substr(1), decoded) || decoded.empty()) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Avatar of player %d refused: its text is not Base64\n",
                                  playerId);
        return nullptr;
    }
    const int decodedLength = static_cast<int>(decoded.size());
    void* block = VantorAlloc(decoded.size(), vantor::memory::EMH_DEFAULT);
    std::memcpy(block, decoded.data(), decoded.size());
    const std::string name = "avatar" + std::to_string(playerId);
    const vantor::Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(block, decodedLength, name.c_str(), true);
    vantor::Ptr<vantor::video::ITexture> texture = textures.loadTexture(file, name.c_str());
    if (texture == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Avatar of player %d refused: its picture does not load\n",
                                  playerId);
    }
    return texture;
}

} // namespace

void GameMpManager::UpdateAvatarDownloads() {
    // Only online players have lobby accounts to ask.
    if (IsLocalConnection()) {
        return;
    }
    COnlineHub* hub = COnlineHub::Get();
    CKelvo* account = hub != nullptr ? hub->GetKelvo() : nullptr;
    if (account == nullptr) {
        return;
    }
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    UpdateAvatarDownloads(*account, driver != nullptr ? driver->getTextureManager() : nullptr);
}

void GameMpManager::UpdateAvatarDownloads(CKelvo& account, vantor::video::CTextureManager* textures) {
    int32_t& current = m_matchResult.avatarPlayer;
    if (current < 0) {
        for (const MpPlayer& player : m_players) {
            if (player.active && !player.avatarFetched) {
                current = player.playerIndex;
                account.SetState(CKelvo::kStateAvatarWanted, account.nextState());
                return;
            }
        }
        return;
    }
    MpPlayer* player = FindPlayer(current);
    if (player == nullptr || !player->active) {
        current = -1;
        return;
    }
    // A request that cannot go out ends this player's fetch: a failed download is not tried again.
    const auto giveUp = [&] {
        player->avatarFetched = true;
        account.SetState(CKelvo::kStateAvatarWanted, account.nextState());
        current = -1;
    };
    switch (account.state()) {
    case CKelvo::kStateAvatarWanted: {
        const char* name = GetPlayerNameForPlayer(current);
        if (name == nullptr || !account.RequestUserByName(name)) {
            giveUp();
            return;
        }
        account.SetState(CKelvo::kStateUserRecordSent, account.nextState());
        return;
    }
    case CKelvo::kStateUserRecordReceived:
        if (!account.RequestUserAvatar(account.lastUserRecordId())) {
            giveUp();
            return;
        }
        account.SetState(CKelvo::kStateAvatarSent, account.nextState());
        return;
    case CKelvo::kStateAvatarReceived: {
        const std::string reply = account.lastAvatarReply();
        if (!reply.empty() && textures != nullptr) {
            if (vantor::Ptr<vantor::video::ITexture> texture = AvatarTexture(reply, current, *textures)) {
                player->avatarTexture = texture;
            }
        }
        giveUp();
        return;
    }
    default:
        return;
    }
}
