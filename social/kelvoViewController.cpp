/*
 * Keeps the social feature's state in one shared object: start values, notified trophies and a
 * copy of the user data. Starting overwrites the start values, while quitting clears just the
 * running flag, so the rest stays readable until reset.
 */
#include "social/kelvoViewController.h"

#include "bkf/DebugOutput.h"

#include <algorithm>
#include <cstring>

kelvoViewController& kelvoViewController::sharedSingleton() {
    static kelvoViewController instance;
    return instance;
}

void kelvoViewController::startKELVO(int32_t mode, const void*, const void*, const std::string& deviceToken,
                                     bool flag) {
    m_startMode = mode;
    m_deviceToken = deviceToken;
    m_startFlag = flag;
    m_isInKelvo = true;
    bkf::Printf("kelvo: started in mode %d", mode);
}

void kelvoViewController::quitKELVO(int32_t) {
    m_isInKelvo = false;
}

void kelvoViewController::NotifyTrophy(int32_t trophyId) {
    m_trophies.push_back(trophyId);
}

void kelvoViewController::SaveUserInfo(bool remember, const void* data, std::size_t size) {
    m_rememberUser = remember;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Null data stores an empty block, whatever the size says.
    m_userInfo.assign(bytes, bytes + (data != nullptr ? size : 0));
}

std::size_t kelvoViewController::ReadUserInfo(void* buffer, std::size_t size) const {
    const std::size_t count = std::min(size, m_userInfo.size());
    // A null buffer copies nothing but still gets the count returned.
    if (buffer != nullptr && count > 0) {
        std::memcpy(buffer, m_userInfo.data(), count);
    }
    return count;
}

void kelvoViewController::reset() {
    *this = kelvoViewController();
}
