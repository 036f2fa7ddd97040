#pragma once

#include "BKOnline/BKonlineLib/src/APIBase.h"
#include "BKOnline/BKonlineLib/src/APIBaseEvent.h"
#include "tests/support/Eventually.h"

#include <string>
#include <vector>

namespace bkonline_tests {

// Keeps every event a service client delivers, as copies, with the data of a storage read or the
// encrypted token of an encrypt-token reply beside it (empty for other events).
struct Heard {
    explicit Heard(BKonlineLib::APIBase& client) {
        for (int32_t type = BKonlineLib::APIBaseEvent::EventSuccess; type <= BKonlineLib::APIBaseEvent::EventIoError;
             ++type) {
            client.AddListener(type, BKBaseLib::Delegate::ForMember(this, &Heard::Take));
        }
    }
    void Take(BKBaseLib::EventDispatcher&, BKBaseLib::BKXEvent& event) {
        events.emplace_back(event.GetType());
        events.back() = static_cast<BKonlineLib::APIBaseEvent&>(event);
        if (const auto* data = dynamic_cast<BKonlineLib::QuorraGetDataEvent*>(&event)) {
            extras.push_back(data->GetData());
        } else if (const auto* token = dynamic_cast<BKonlineLib::TollanEncryptTokenEvent*>(&event)) {
            extras.push_back(token->GetEncryptedToken());
        } else {
            extras.emplace_back();
        }
    }
    std::vector<BKonlineLib::APIBaseEvent> events;
    std::vector<std::string> extras;
};

inline bool UpdateUntilEvents(BKonlineLib::APIBase& client, const Heard& heard, size_t count) {
    return vesk::testing::eventually([&] {
        client.Update();
        return heard.events.size() >= count;
    });
}

} // namespace bkonline_tests
