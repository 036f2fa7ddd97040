/*
 * Keeps a single unowned host pointer and forwards the progress calls to it, answering with fixed
 * fallbacks while none is installed.
 */
#include "Progress/IProgressHost.h"

namespace {

IProgressHost* s_host = nullptr;

} // namespace

IProgressHost* GetProgressHost() {
    return s_host;
}

void SetProgressHost(IProgressHost* host) {
    s_host = host;
}

int32_t ProgressStringByKey(const char* key) {
    return s_host != nullptr && key != nullptr ? s_host->GetStringByKey(key) : -1;
}

const char* ProgressString(int32_t stringId) {
    const char* text = s_host != nullptr ? s_host->GetString(stringId) : nullptr;
    return text != nullptr ? text : "";
}

int32_t ProgressCoins() {
    return s_host != nullptr ? s_host->GetCoinsCount() : 0;
}

void SetProgressCoins(int32_t coins) {
    if (s_host != nullptr) {
        s_host->SetCoinsCount(coins);
    }
}

void AddProgressCoins(int32_t delta) {
    // Unsigned addition avoids the undefined overflow of signed integers: 2147483647 plus 1
    // becomes -2147483648.
    SetProgressCoins(static_cast<int32_t>(static_cast<uint32_t>(ProgressCoins()) + static_cast<uint32_t>(delta)));
}
