#include "Multiplayer/COnlineHub.h"

#include "Game/GameDelegateServices.h"

#include <cstring>

COnlineHub* COnlineHub::s_instance = nullptr;

COnlineHub::COnlineHub() {
    s_instance = this;
}

COnlineHub::~COnlineHub() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void COnlineHub::LoadLoginInfo() {
    constexpr size_t kLoginFieldBytes = 16;
    char stored[2 * kLoginFieldBytes] = {};
    // The store copies at most the buffer's size; bytes it does not fill stay zero.
    KelvoReadUserInfo(stored, sizeof(stored));
    m_userName.assign(stored, strnlen(stored, kLoginFieldBytes));
    m_password.assign(stored + kLoginFieldBytes, strnlen(stored + kLoginFieldBytes, kLoginFieldBytes));
    m_rememberMe = !m_password.empty();
}
