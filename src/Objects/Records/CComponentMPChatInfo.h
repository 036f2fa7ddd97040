#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A quick-chat phrase.
struct CContainerChatMessage {
    vantor::core::stringc textKey;
    vantor::core::stringc companion;

    static constexpr auto Fields() {
        return RecordFields<&CContainerChatMessage::textKey, &CContainerChatMessage::companion>();
    }
};

// A quick-chat phrase.
struct CContainerChatMessage_ {
    vantor::core::stringc textKey;
    vantor::core::stringc companion;

    static constexpr auto Fields() {
        return RecordFields<&CContainerChatMessage_::textKey, &CContainerChatMessage_::companion>();
    }
};

// A quick-chat phrase.
struct CContainerChatMessage__ {
    vantor::core::stringc textKey;
    vantor::core::stringc companion;

    static constexpr auto Fields() {
        return RecordFields<&CContainerChatMessage__::textKey, &CContainerChatMessage__::companion>();
    }
};

// A quick-chat phrase.
struct CContainerChatMessage___ {
    vantor::core::stringc textKey;
    vantor::core::stringc companion;

    static constexpr auto Fields() {
        return RecordFields<&CContainerChatMessage___::textKey, &CContainerChatMessage___::companion>();
    }
};

// A quick-chat phrase.
struct CContainerChatMessage____ {
    vantor::core::stringc textKey;
    vantor::core::stringc companion;

    static constexpr auto Fields() {
        return RecordFields<&CContainerChatMessage____::textKey, &CContainerChatMessage____::companion>();
    }
};

// A quick-chat phrase.
struct CContainerChatMessage_____ {
    vantor::core::stringc textKey;
    vantor::core::stringc companion;

    static constexpr auto Fields() {
        return RecordFields<&CContainerChatMessage_____::textKey, &CContainerChatMessage_____::companion>();
    }
};

// Type id 119: the quick-chat phrases (template 6010), six lists.
class CComponentMPChatInfo : public TComponentData<CComponentMPChatInfo, 119> {
public:
    // Offered in game modes 1 and 6
    std::vector<CContainerChatMessage> mode1And6;
    // Offered in game mode 3
    std::vector<CContainerChatMessage_> mode3;
    // Offered in game mode 7
    std::vector<CContainerChatMessage__> mode7;
    // Offered in game mode 2
    std::vector<CContainerChatMessage___> mode2;
    // Offered in game mode 4
    std::vector<CContainerChatMessage____> mode4;
    // Offered in every game mode but 7
    std::vector<CContainerChatMessage_____> general;

    static constexpr auto Fields() {
        using C = CComponentMPChatInfo;
        return RecordFields<&C::mode1And6, &C::mode3, &C::mode7, &C::mode2, &C::mode4, &C::general>();
    }
};
