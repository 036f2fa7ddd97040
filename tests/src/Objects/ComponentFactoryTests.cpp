/*
 * Checks the path from a numeric component id to a live component and its data record. The type
 * table describes the ids, registrations supply the functions that make behaviours, and CreateData
 * then either reads a private record from a stream or keeps to the template's. Registrations are
 * shared by the whole process, so the fixture clears them around each test. A test may register
 * its own maker before it calls CreateComponent.
 */
#include "Data/CDataStream.h"
#include "Objects/CBuiltinBoxComponent.h"
#include "Objects/CBuiltinCylinderComponent.h"
#include "Objects/CBuiltinPlaneComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/ComponentTypeTable.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/RegisterObjectComponents.h"
#include "TestComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ComponentFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing first gives each test the same start, whatever was registered before the
        // fixture ran.
        ClearComponentRegistrations();
        RegisterComponentRecords();
        RegisterObjectComponents();
    }
    void TearDown() override { ClearComponentRegistrations(); }

    // Components keep a pointer to this owner. As a fixture member it outlives the components,
    // which are locals of the test bodies.
    CGameObject m_owner{1};
};

TEST_F(ComponentFactoryTest, TheTableNamesEveryIdAndItsBehaviours) {
    int behaviours = 0;
    int configurations = 0;
    for (uint32_t id = 0; id < 182; ++id) {
        const SComponentType* type = GetComponentType(id);
        ASSERT_NE(type, nullptr);
        behaviours += type->behaviourClass != nullptr ? 1 : 0;
        // A negative value means that the entry configures nothing. Such entries pass the check
        // below as well, because casting the id to int32_t keeps the comparison signed; compared
        // as unsigned, -1 would be the largest number.
        configurations += type->configures >= 0 ? 1 : 0;
        // A configured behaviour always has a smaller id, so it exists when its configuration comes.
        EXPECT_LT(type->configures, static_cast<int32_t>(id));
    }
    EXPECT_EQ(behaviours, 101);
    EXPECT_EQ(configurations, 11);
    EXPECT_EQ(GetComponentType(182), nullptr);
    EXPECT_STREQ(GetComponentType(6)->behaviourClass, "CTriggerComponent");
    EXPECT_STREQ(GetComponentType(181)->dataClass, "CComponentBuiltinGroup");
    EXPECT_EQ(GetComponentType(45)->configuresOtherwise, 44);
}

TEST_F(ComponentFactoryTest, CreateComponentGivesNullForIdsWithoutABehaviour) {
    RegisterComponent(6, [](CGameObject* owner) -> IComponent* { return new TestComponent(owner, 6); });
    // The last two ids lie past the end of the table, whose highest id is 181. They must give null
    // just as known ids without a behaviour do.
    for (const uint32_t id : {0u, 1u, 18u, 45u, 169u, 181u, 182u, 0xFFFFFFFFu}) {
        EXPECT_EQ(CreateComponent(id, &m_owner, nullptr), nullptr) << id;
    }
    CComponentBuiltinBox data;
    const std::unique_ptr<IComponent> trigger(CreateComponent(6, &m_owner, &data));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetTypeId(), 6);
    EXPECT_EQ(trigger->GetOwner(), &m_owner);
    EXPECT_EQ(trigger->GetData(), &data);
    // Without a CreateData call the component only borrows the record, so the local data object
    // stays the test's to destroy.
    EXPECT_FALSE(trigger->OwnsData());
}

TEST_F(ComponentFactoryTest, ABehaviourGivenAStreamReadsAndOwnsAPrivateRecord) {
    RegisterComponent(24, [](CGameObject* owner) -> IComponent* { return new TestComponent(owner, 24); });
    // A box record is no record of id 24. Finding type 24 after CreateData therefore shows that a
    // new record was made for the component's own id.
    CComponentBuiltinBox shared;
    CDataStream stream(16);
    stream.WriteInt(3);
    stream.WriteInt(4);
    stream.WriteFloat(2.5f);
    stream.SetPosition(0);

    const std::unique_ptr<IComponent> elevator(CreateComponent(24, &m_owner, &shared));
    elevator->CreateData(&stream);
    EXPECT_TRUE(elevator->OwnsData());
    EXPECT_NE(elevator->GetData(), &shared);
    ASSERT_EQ(elevator->GetData()->GetTypeId(), 24);
    // Two ints and one float of 4 bytes each: the whole record was consumed and nothing past it.
    EXPECT_EQ(stream.GetPosition(), 12);

    const std::unique_ptr<IComponent> sharing(CreateComponent(24, &m_owner, &shared));
    // With no stream there is nothing to read, so the component stays on the record it was given.
    sharing->CreateData(nullptr);
    EXPECT_EQ(sharing->GetData(), &shared);
}

// The three shapes, each made for its id, reading its record from a stream or copying the
// template's when it shares it.
TEST_F(ComponentFactoryTest, BuiltinShapesCarryTheirRecordFromStreamOrTemplate) {
    CComponentBuiltinBox box;
    box.sizeX = 2;
    box.sizeY = 4;
    box.height = 3;
    // Sets a byte deep inside the last face checked here, so a copy that only took the plain sizes
    // would be noticed.
    box.faces[5].bytes[3] = 9;

    const std::unique_ptr<IComponent> fromTemplate(CreateComponent(166, &m_owner, &box));
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_EQ(fromTemplate->GetTypeId(), 166);
    fromTemplate->CreateData(nullptr);
    const auto& copied = static_cast<CBuiltinBoxComponent&>(*fromTemplate).GetRecord();
    EXPECT_EQ(copied.sizeY, 4);
    EXPECT_EQ(copied.faces[5].bytes[3], 9);

    CDataStream stream(64);
    // Differs from the 2 used for the template above, so the value found below can only have come
    // from the stream.
    box.sizeX = 7;
    box.Write(stream);
    stream.SetPosition(0);
    const std::unique_ptr<IComponent> fromStream(CreateComponent(166, &m_owner, nullptr));
    fromStream->CreateData(&stream);
    EXPECT_EQ(static_cast<CBuiltinBoxComponent&>(*fromStream).GetRecord().sizeX, 7);
    EXPECT_EQ(stream.GetPosition(), 60);

    const std::unique_ptr<IComponent> plane(CreateComponent(167, &m_owner, nullptr));
    EXPECT_EQ(plane->GetTypeId(), 167);
    EXPECT_NE(dynamic_cast<CBuiltinPlaneComponent*>(plane.get()), nullptr);
    // A shared entry whose record is of another class leaves the shape at its defaults.
    const std::unique_ptr<IComponent> mismatched(CreateComponent(167, &m_owner, &box));
    // The cast of the box to the plane's record class has to fail quietly: the box holds sizeX 7
    // by now, and the plane must still show 0.
    mismatched->CreateData(nullptr);
    EXPECT_EQ(static_cast<CBuiltinPlaneComponent&>(*mismatched).GetRecord().sizeX, 0.0f);

    const std::unique_ptr<IComponent> cylinder(CreateComponent(168, &m_owner, nullptr));
    EXPECT_EQ(cylinder->GetTypeId(), 168);
    auto& shape = static_cast<CBuiltinCylinderComponent&>(*cylinder);
    EXPECT_FALSE(shape.IsInitialised());
    shape.Init();
    EXPECT_TRUE(shape.IsInitialised());
}

} // namespace
