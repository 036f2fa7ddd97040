#include "Multiplayer/COnlineHub.h"

#include <algorithm>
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

void COnlineHub::LoadLoginInfo(const char* stored, size_t size) {
    char fields[2 * kLoginFieldBytes] = {};
    if (stored != nullptr) {
        std::memcpy(fields, stored, std::min(size, sizeof(fields)));
    }
    const char* password = fields + kLoginFieldBytes;
    m_userName.assign(fields, strnlen(fields, kLoginFieldBytes));
    m_password.assign(password, strnlen(password, kLoginFieldBytes));
    m_rememberMe = !m_password.empty();
}
