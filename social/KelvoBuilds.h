#pragma once

#include "social/KelvoBridge.h"

// What differs between the two builds of the social views: the device, the resource folder and the
// bridge. Everything else is one implementation (KelvoMainController).
struct KelvoPhoneBuild {
    using Bridge = KelvoStateKELVO;
    static constexpr bool kIsPad = false;
    static constexpr const char* kResourceFolder = "KELVO_RES";
};

struct KelvoPadBuild {
    using Bridge = KelvoStateKELVOIPAD;
    static constexpr bool kIsPad = true;
    static constexpr const char* kResourceFolder = "KELVO_RES_IPAD";
};
