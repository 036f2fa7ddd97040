/*
 * Walks a list of names and collects one texture per name through a single CKelvo account. The
 * account's state records which request the current entry has reached, while m_fetchedCount is
 * both the index of that entry and the number already finished. Restart puts the account in the
 * wanted state, and repeated Step calls then move it along until m_done is set. ShowInCell turns
 * the progress into a table cell, and Release empties the cells before the references go.
 */
#include "Screens/RankingAvatarFetch.h"

#include "Menu/CMenuTable.h"
#include "Multiplayer/CKelvo.h"
#include "Multiplayer/CMatchWebComponent.h"
#include "Screens/OnlineAvatarPicture.h"

#include "vantor/video/ITexture.h"

void CRankingAvatarFetch::Restart(CKelvo* account) {
    m_avatars.clear();
    m_done = false;
    // Without an account the counters are still reset, but the account state from which Step
    // starts an entry is not set.
    if (account != nullptr) {
        account->SetState(CKelvo::kStateAvatarWanted, CKelvo::kStateIdle);
    }
    m_fetchedCount = 0;
}

void CRankingAvatarFetch::Step(CKelvo& account, const CMatchWebComponent& web) {
    // Checked here too, so a finished fetch doesn't copy the leaderboard's names on each call.
    if (m_done) {
        return;
    }
    std::vector<std::string> names;
    names.reserve(web.GetLeaderboard().size());
    for (const match_web::LeaderboardEntry& entry : web.GetLeaderboard()) {
        names.push_back(entry.name);
    }
    Step(account, names);
}

vantor::video::ITexture* CRankingAvatarFetch::GetAvatar(int32_t entry) const {
    return entry >= 0 && static_cast<size_t>(entry) < m_avatars.size() ? m_avatars[static_cast<size_t>(entry)].get()
                                                                       : nullptr;
}

void CRankingAvatarFetch::Step(CKelvo& account, const std::vector<std::string>& names) {
    if (m_done) {
        return;
    }
    const int32_t count = static_cast<int32_t>(names.size());
    // The last entry only raises the count; the call after it sets m_done. An empty list is done
    // on its first call.
    if (m_fetchedCount >= count) {
        m_done = true;
        return;
    }
    // Ends the current entry, with or without a picture, and readies the account for the next one.
    // Each use is the last act of its call, so one call finishes at most one entry.
    const auto fetched = [&] {
        account.SetState(CKelvo::kStateAvatarWanted, CKelvo::kStateIdle);
        ++m_fetchedCount;
    };
    if (account.state() == CKelvo::kStateAvatarWanted) {
        if (!account.RequestUserByName(names[static_cast<size_t>(m_fetchedCount)])) {
            fetched();
            return;
        }
        account.SetState(CKelvo::kStateUserRecordSent, CKelvo::kStateIdle);
    }
    if (account.state() == CKelvo::kStateUserRecordReceived) {
        if (!account.RequestUserAvatar(account.lastUserRecordId())) {
            fetched();
            return;
        }
        account.SetState(CKelvo::kStateAvatarSent, CKelvo::kStateIdle);
    }
    if (account.state() == CKelvo::kStateAvatarReceived) {
        const std::string reply = account.lastAvatarReply();
        if (!reply.empty()) {
            const std::string name = m_texturePrefix + std::to_string(m_fetchedCount);
            if (vantor::Ptr<vantor::video::ITexture> texture = MakeOnlineAvatarTexture(reply, name.c_str())) {
                // The vector grows only when a texture was made, so it can be shorter than
                // m_fetchedCount. If entries 0 and 1 had none and entry 2 has one, it grows to 3
                // with two null slots in front.
                if (m_avatars.size() <= static_cast<size_t>(m_fetchedCount)) {
                    m_avatars.resize(static_cast<size_t>(m_fetchedCount) + 1);
                }
                m_avatars[static_cast<size_t>(m_fetchedCount)] = texture;
            }
        }
        fetched();
    }
}

void CRankingAvatarFetch::ShowInCell(CMenuTable& table, int32_t row, int32_t column, int32_t entry) const {
    vantor::video::ITexture* avatar = GetAvatar(entry);
    // Every branch sets texture, overlay and frame, so a cell that showed another entry keeps
    // nothing of it. With three fetched, entry 2 without a texture gets the no-avatar frame and
    // entry 3 the loading icon.
    if (avatar != nullptr) {
        table.SetCellFrame(row, column, -1, false);
        table.SetCellOverlay(row, column, -1, false);
        table.SetCellTexture(row, column, avatar);
    } else if (m_fetchedCount > entry) {
        table.SetCellTexture(row, column, nullptr);
        table.SetCellOverlay(row, column, -1, false);
        table.SetCellFrame(row, column, kNoAvatarFrame, true);
    } else {
        table.SetCellFrame(row, column, -1, false);
        table.SetCellTexture(row, column, nullptr);
        table.SetCellOverlay(row, column, kLoadingIcon, true);
    }
}

void CRankingAvatarFetch::Release(CMenuTable* table, int32_t column) {
    // The count and m_done stay as they are, so fetched entries show the no-avatar frame until
    // Restart.
    if (table != nullptr) {
        for (int32_t row = 0; row < table->GetRowCount(); ++row) {
            table->SetCellTexture(row, column, nullptr);
        }
    }
    // Each dropped reference hands its texture back to the manager once only the manager holds it.
    m_avatars.clear();
}
