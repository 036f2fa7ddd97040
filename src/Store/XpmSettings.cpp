/*
 * Each getter asks KelvoBundleSetting again on every call; no copy is kept here.
 */
#include "Store/XpmSettings.h"

#include "social/KelvoSettings.h"

std::string XpmAddress() {
    return KelvoBundleSetting("XpmAddress", "");
}

std::string XpmAutoLoginAddress() {
    return KelvoBundleSetting("XpmAutoLoginAddress", "");
}

std::string XpmQueryKey() {
    return KelvoBundleSetting("XpmQueryKey", "");
}
