// The vehicle messages from arbitrary bytes: the first byte picks the type (89, 90, 147, 154 or 155), the rest is
// the message after its type byte. A host reads it whose world holds one listed jeep (its data, no chassis) with
// a remote driver (player 1, device 0, who sends the state) and a remote gunner (player 2, device 1, who sends
// the gun's angles), and its own player (0) with an impact behaviour and health, whom the driver may run over.
// Whatever it reads stays finite and the participant list unchanged.
#include "FuzzProperty.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Objects/Records/CComponentVehicleImpact.h"
#include "Physics/CVehicleCarComponent.h"
#include "Physics/CVehicleImpactComponent.h"
#include "Player/CHealthComponent.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class VehicleFuzzSession : public GameMpManager {
public:
    VehicleFuzzSession() {
        m_transport = std::make_unique<Comms>(true);
        m_myPlayerId = 0;
    }
};

bool IsFinite(const vantor::core::vector3df& v) {
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

} // namespace

int FuzzVehicleMessages(const uint8_t* data, std::size_t size) {
    if (size < 1 || size > 64) {
        return 0;
    }
    static constexpr uint8_t kTypes[] = {89, 90, 147, 154, 155};
    std::vector<uint8_t> message(data, data + size);
    message[0] = kTypes[data[0] % std::size(kTypes)];

    VehicleFuzzSession session;
    session.SetWorldBox(vantor::core::aabbox3df({-100.0f, -100.0f, -100.0f}, {100.0f, 100.0f, 100.0f}));
    CComponentVehicleCar carData;
    carData.maxSteering = 0.5f;
    CGameObject jeep(1);
    auto* car = new CVehicleCarComponent(&jeep);
    car->SetData(&carData);
    jeep.AddComponent(car);
    session.AddVehicle(&jeep);
    CComponentVehicleImpact impactData;
    impactData.capsules.push_back({2.0f, 0.5f});
    CGameObject player(2);
    auto* impact = new CVehicleImpactComponent(&player);
    impact->SetData(&impactData);
    player.AddComponent(impact);
    auto* health = new CHealthComponent(&player);
    health->SetMaxHealth(1000.0f);
    health->SetHealth(1000.0f);
    player.AddComponent(health);
    session.GetPlayer(0).gameObject = &player;
    CGameObject driver(3);
    CGameObject gunner(4);
    const uint8_t details[16] = {};
    session.AddPlayerDetails("driver", 0, 1, details);
    session.AddPlayerDetails("gunner", 1, 2, details);
    session.GetPlayer(1).gameObject = &driver;
    session.GetPlayer(2).gameObject = &gunner;
    car->SetDriver(&driver);
    car->SetGunner(&gunner);
    const size_t participants = session.GetPlayers().size();

    switch (message[0]) {
    case 89:
        session.HandleVehicleStateMessage(message.data(), message.size(), 0);
        break;
    case 90:
        session.HandleVehicleFullStateMessage(message.data(), message.size());
        break;
    case 147:
        session.HandleVehicleGunMessage(message.data(), message.size(), 1);
        break;
    case 154:
        session.HandleImpactVelocityMessage(message.data(), message.size());
        break;
    default:
        session.HandleRunOverDamageMessage(message.data(), message.size(), 0);
        break;
    }
    const SVehicleNetState& net = car->GetNetState();
    RequireProperty(std::isfinite(net.wheelSpin), "a received wheel spin is a number");
    RequireProperty(IsFinite(net.rotation) && IsFinite(net.gunAngles), "received angles are numbers");
    RequireProperty(std::isfinite(car->GetSteering()), "the steering is a number");
    RequireProperty(net.history.GetCount() <= 1, "one message adds at most one sample");
    RequireProperty(session.GetPlayers().size() == participants, "the participants stay as they were");
    RequireProperty(impact->GetKnockBackFrames() == 0, "a body never built takes no knock-back");
    return 0;
}
