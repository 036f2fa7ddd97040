#include "Multiplayer/COnlineHub.h"

COnlineHub* COnlineHub::s_instance = nullptr;

COnlineHub::COnlineHub() {
    s_instance = this;
}

COnlineHub::~COnlineHub() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
