#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <string>
#include <vector>

class CKelvo;
class CMatchWebComponent;
class CMenuTable;

namespace vantor::video {
class ITexture;
}

// The avatars of a ranking list (or of any list of player names), fetched through the account one entry after the
// other: the user record by name, then its avatar, whose picture becomes a texture named after the entry. The steps a
// reply advanced are taken in the same frame; a request that cannot go out counts as fetched without an avatar, one
// that never answers leaves the fetch waiting. The textures are held here until Release.
class CRankingAvatarFetch {
public:
    // Column 1's pictures: a finished fetch without an avatar, and the loading icon.
    static constexpr int32_t kNoAvatarFrame = 492;
    static constexpr int32_t kLoadingIcon = 286;

    explicit CRankingAvatarFetch(std::string texturePrefix) : m_texturePrefix(std::move(texturePrefix)) {}

    // A new list: the avatars of the old one are released and the fetch starts at the first entry.
    void Restart(CKelvo* account);
    // One frame of the fetch, while a list is there: the web component's ranking entries, or any list of names.
    void Step(CKelvo& account, const CMatchWebComponent& web);
    void Step(CKelvo& account, const std::vector<std::string>& names);
    // The texture fetched for the entry; null when it has none (yet).
    vantor::video::ITexture* GetAvatar(int32_t entry) const;
    bool IsDone() const { return m_done; }
    int32_t GetFetchedCount() const { return m_fetchedCount; }
    // The picture cell of the entry's row: its avatar, the no-avatar frame once fetched, else the loading icon.
    void ShowInCell(CMenuTable& table, int32_t row, int32_t column, int32_t entry) const;
    // The table's picture cells of that column let go of the textures, which then go.
    void Release(CMenuTable* table, int32_t column);

private:
    std::string m_texturePrefix;
    bool m_done = false;
    int32_t m_fetchedCount = 0;
    // By entry index; null for an entry without an avatar.
    std::vector<vantor::Ptr<vantor::video::ITexture>> m_avatars;
};
