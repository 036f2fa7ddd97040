#pragma once

#include "social/KelvoWebComponent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvo {

// The social client's user component: the game's trophy list (86), awarding trophies (85), the user's
// photo (71), and a value of the user's server-side store, read (65) and written (66). A refused
// request (no ids, no text, no key) is reported to the observer as a failure with kRefused.
class BKXPlayerUser : public BKXPlayerWebComponent {
public:
    BKXPlayerUser() : BKXPlayerUser("KELVO_RES", 899) {}
    ~BKXPlayerUser() override = default;

    // The game id the social views build their page addresses with: the "PRX" line of the bundle's
    // "oconf.bar" (0 when the file or the line is missing).
    int32_t gameId() const { return m_viewGameId; }

    // The numeric user id the service knows the signed-in user by (0 when none is set).
    void SetUserId(const char* text) { m_userId = text != nullptr ? text : ""; }
    int32_t GetUserId() const;

    int sendGetGameTrophyList(int32_t page);
    int sendAwardTrophy(const std::vector<int32_t>& ids);
    int sendUploadUserPhoto(const std::string& text);
    int sendGetUserStoreData(const std::string& key, const std::string& ownerName);
    int sendSetUserStoreData(const std::string& key, const std::string& data);

    // The last store-data reply (65): the owner it named and its data.
    const std::string& storeOwner() const { return m_storeOwner; }
    const std::string& storeData() const { return m_storeData; }

    int OnResponse(int function) override;
    int OnError(int function) override;

protected:
    BKXPlayerUser(const char* resourceFolder, std::size_t awardListLimit);

private:
    std::size_t m_awardListLimit;
    int32_t m_viewGameId = 0;
    std::string m_userId;
    std::string m_storeOwner;
    std::string m_storeData;
};

// The iPad build's user component: its settings from the iPad resource folder, a shorter award list.
class BKXPlayerUserIPad : public BKXPlayerUser {
public:
    BKXPlayerUserIPad() : BKXPlayerUser("KELVO_RES_IPAD", 255) {}
};

} // namespace kelvo
