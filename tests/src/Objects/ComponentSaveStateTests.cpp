// Every component type that saves state, made through the component factory's table: a state saved, read
// back twice and saved again gives the same bytes, and each read takes exactly the bytes written. A reader
// that appended to what it holds (a checkpoint read at every restart) would save its list twice.
#include "Data/CDataStream.h"
#include "Multiplayer/RegisterMultiplayerComponents.h"
#include "Objects/ComponentFactory.h"
#include "Objects/ComponentTypeTable.h"
#include "Physics/RegisterVehicleComponents.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/RegisterPlayerComponents.h"

#include "ZoneWorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class ComponentSaveStateTest : public tests::ZoneWorldTest {
protected:
    void SetUp() override {
        ZoneWorldTest::SetUp();
        RegisterPlayerComponents();
        RegisterVehicleComponents();
        RegisterMultiplayerComponents();
    }

    static std::string Saved(IComponent& component) {
        CDataStream stream(4096);
        component.SaveState(stream);
        return std::string(stream.GetData(), stream.GetData() + stream.GetSize());
    }
};

TEST_F(ComponentSaveStateTest, EverySavedStateReadTwiceSavesTheSameBytes) {
    // State given to a component before its first save where its start state (empty lists) would hide a reader
    // that appends.
    const std::map<int32_t, std::function<void(IComponent&)>> prepare = {
        {PlayerBaseComponent::kTypeId,
         [&](IComponent& component) {
             auto& base = static_cast<PlayerBaseComponent&>(component);
             AddWaypoint(30, {1.0f, 0.0f, 0.0f});
             base.AddObjective(&AddZoneObject(70), 5, true, "gate");
             base.AddObjective(&AddZoneObject(71), 6, false, "tower");
             base.EnablePath(30, 4, true);
         }},
    };
    std::vector<int32_t> saving;
    for (uint32_t typeId = 0; typeId < 182; ++typeId) {
        if (!IsComponentRegistered(typeId)) {
            continue;
        }
        CGameObject& object = MakeObject(static_cast<int32_t>(1000 + typeId));
        IComponentData* record = CreateEmptyComponentData(typeId);
        if (record != nullptr) {
            records.emplace_back(record);
        }
        IComponent* component = AddComponent(object, static_cast<int32_t>(typeId), record);
        ASSERT_NE(component, nullptr) << typeId;
        if (const auto preparer = prepare.find(static_cast<int32_t>(typeId)); preparer != prepare.end()) {
            preparer->second(*component);
        }
        // A type that saves state writes at least one byte.
        std::string first = Saved(*component);
        if (first.empty()) {
            continue;
        }
        saving.push_back(static_cast<int32_t>(typeId));
        const char* name = GetComponentType(typeId)->behaviourClass;
        for (int read = 1; read <= 2; ++read) {
            CDataStream stream(first.data(), static_cast<int>(first.size()), false);
            component->LoadState(stream);
            EXPECT_FALSE(stream.HasOverrun()) << name << ", read " << read;
            EXPECT_EQ(stream.GetPosition(), static_cast<int>(first.size())) << name << ", read " << read;
        }
        EXPECT_EQ(Saved(*component), first) << name << " (type " << typeId << ")";
    }
    // The walk reached the player's state and the level objects' states.
    for (const int32_t expected : {PlayerBaseComponent::kTypeId, 6, 17, 42}) {
        EXPECT_NE(std::find(saving.begin(), saving.end(), expected), saving.end()) << expected;
    }
}

} // namespace
