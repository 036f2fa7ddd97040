#include "Store/XpmSettings.h"

#include "social/KelvoSettings.h"

std::string XpmAddress() {
    return KelvoBundleSetting("XpmAddress", "https://xpm.vesk3.invalid");
}

std::string XpmAutoLoginAddress() {
    return KelvoBundleSetting("XpmAutoLoginAddress", "https://social.vesk3.invalid");
}

std::string XpmQueryKey() {
    return KelvoBundleSetting("XpmQueryKey", "VeskXpm7");
}
