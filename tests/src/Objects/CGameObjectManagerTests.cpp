#include "Data/CDataStream.h"
#include "Device/DeviceOptions.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Objects/CBuiltinBoxComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentAlienCommanderAI_Config.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentBuiltinCover.h"
#include "Objects/Records/CComponentBuiltinEffect.h"
#include "Objects/Records/CComponentCinematic.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentDoorAI.h"
#include "Objects/Records/CComponentGroundNavigation.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentHealth_Config.h"
#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Objects/Records/CComponentLensFlareParams.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentNPC_Config.h"
#include "Objects/Records/CComponentPath.h"
#include "Objects/Records/CComponentPatrolPoint.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Objects/Records/CComponentSkin_Config.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentWaypoint.h"
#include "Objects/Records/CComponentZonesLink.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/RegisterObjectComponents.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "TestComponent.h"
#include "tests/support/TempSandbox.h"
#include "tests/vantor/CapturingLogSink.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a test behaviour keeps of the configuration records handed to it.
struct ConfigurationCapture {
    // Frees the record only when it was handed over as owned. A record used in place still belongs
    // to the library, which would otherwise free it a second time.
    virtual ~ConfigurationCapture() {
        if (configOwned) {
            delete config;
        }
    }
    // Keeps the pointer itself and copies nothing, so a test can compare its address with the
    // library's record and tell a shared record from a copy.
    void Capture(IComponentData* record, bool owned, CZone* zone) {
        config = record;
        configOwned = owned;
        configZone = zone;
    }

    // Stays null until SetConfiguration is called, which is how the tests show that an object was
    // given no configuration.
    IComponentData* config = nullptr;
    // True when this object has to delete the record; it decides what the destructor does.
    bool configOwned = false;
    // Null means either that no configuration came or that it came without a zone, so tests check
    // config before reading anything into it.
    CZone* configZone = nullptr;
};

// A behaviour that keeps the configuration records handed to it.
class ConfiguredComponent : public TestComponent, public ConfigurationCapture {
public:
    using TestComponent::TestComponent;
    void SetConfiguration(IComponentData* record, bool owned, CZone* zone) override { Capture(record, owned, zone); }
};

// The game object holds its health behaviour as a CHealthComponent, so the health stand-in is one.
class ConfiguredHealth : public CHealthComponent, public ConfigurationCapture {
public:
    using CHealthComponent::CHealthComponent;
    void SetConfiguration(IComponentData* record, bool owned, CZone* zone) override { Capture(record, owned, zone); }
};

// Gives each type id a plain function of its own, with the id fixed at compile time, since a maker
// receives only the owner. Id 17 has to give a CHealthComponent; the other ids share one class and
// pass their id to it.
template <int32_t Id> IComponent* MakeConfigured(CGameObject* owner) {
    if constexpr (Id == COMPONENT_HEALTH) {
        return new ConfiguredHealth(owner);
    } else {
        return new ConfiguredComponent(owner, Id);
    }
}

// Stand-in records for ids whose records come with later subsystems: empty ones, and a counted one
// that shows whether the library frees what it replaces.
template <int32_t Id> class FakeRecord : public TComponentData<FakeRecord<Id>, Id> {
public:
    // With no fields the record adds no data of its own. Only the presence of its type id in a
    // template matters to the tests.
    static constexpr auto Fields() { return RecordFields<>(); }
};
using FakeAnimated = FakeRecord<12>;

// Counts its live instances: each constructor adds one and the destructor takes one away, so a
// leaked record leaves the count above zero and a double delete takes it below.
class CountedRecord : public TComponentData<CountedRecord, 2> {
public:
    // Shared by every instance in the process, which is why the test using it first asserts that
    // it is 0.
    static inline int s_live = 0;
    CountedRecord() { ++s_live; }
    // Written out because an implicit copy constructor would not count the copy, while the
    // destructor would still subtract it, and the total would drift below zero.
    CountedRecord(const CountedRecord& other) : TComponentData(other), value(other.value) { ++s_live; }
    ~CountedRecord() override { --s_live; }

    int32_t value = 0;
    static constexpr auto Fields() { return RecordFields<&CountedRecord::value>(); }
};

// Sets up the registrations a library needs before it can load: record classes so that data can be
// parsed, and behaviour makers so that objects get components.
class CGameObjectManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearComponentRegistrations();
        RegisterComponentRecords();
        RegisterObjectComponents();
        RegisterComponent(17, MakeConfigured<17>);
        RegisterComponent(25, MakeConfigured<25>);
        RegisterComponent(29, MakeConfigured<29>);
        RegisterComponent(33, MakeConfigured<33>);
        RegisterComponent(75, MakeConfigured<75>);
    }
    void TearDown() override { ClearComponentRegistrations(); }

    // The stream needs a writable buffer, so the bytes are copied out of the const string. Buffer
    // and stream are both gone when this returns, so whatever the tests read from the library
    // later must have been copied out of them. The 1 is the kind that GetKind reports.
    static std::unique_ptr<CGameObjectManager> Load(const std::string& bytes) {
        std::vector<char> copy(bytes.begin(), bytes.end());
        CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
        return std::make_unique<CGameObjectManager>(1, stream);
    }

    // Only the id differs between callers. The tests use it to tell whether an object's base
    // record came from the template or from the level record.
    static CComponentBase Base(int32_t id) {
        CComponentBase base;
        base.id = id;
        base.position = {1, 2, 3};
        return base;
    }

    // A fixture member, so it outlives the objects, which are locals of the test bodies and may
    // still point to it when they are destroyed.
    CZone m_zone;
};

TEST_F(CGameObjectManagerTest, ABuiltLibraryRoundTrips) {
    // The writer has two layouts, and the same expectations have to hold for both.
    for (const bool dictionary : {true, false}) {
        SCOPED_TRACE(dictionary ? "dictionary" : "inline");
        CObjectLibraryWriter writer;
        CComponentWaypoint waypoint;
        waypoint.objectId = 77;
        waypoint.script = "print('hi')";
        CComponentPatrolPoint patrol;
        patrol.links = {{3}, {4}};
        // Templates are added as 300, 100, 200 so that the ascending visit checked at the end
        // cannot simply be the order of insertion. Each base id is a tenth of its template id, for
        // example 30 for template 300.
        writer.AddTemplate(300, "third").Add(Base(30), true).Add(patrol, false).list = {301, 302};
        writer.AddTemplate(100, "first").Add(Base(10), true).Add(waypoint, true);
        writer.AddTemplate(200, "second").Add(Base(20), false);

        const auto library = Load(writer.Build(dictionary));
        ASSERT_TRUE(library->IsLoaded());
        EXPECT_EQ(library->GetKind(), 1);
        const auto* readWaypoint = ComponentDataCast<CComponentWaypoint>(library->GetComponentData(100, 7));
        ASSERT_NE(readWaypoint, nullptr);
        EXPECT_EQ(readWaypoint->objectId, 77);
        EXPECT_EQ(readWaypoint->script, "print('hi')");
        const auto* readPatrol = ComponentDataCast<CComponentPatrolPoint>(library->GetComponentData(300, 9));
        ASSERT_NE(readPatrol, nullptr);
        ASSERT_EQ(readPatrol->links.size(), 2u);
        EXPECT_EQ(readPatrol->links[1].patrolPointId, 4);
        EXPECT_FALSE(library->GetTemplate(300)->at(9).shared);
        EXPECT_TRUE(library->GetTemplate(300)->at(0).shared);
        EXPECT_EQ(library->GetTemplateList(300), (std::vector<int32_t>{301, 302}));
        EXPECT_TRUE(library->GetTemplateList(100).empty());
        EXPECT_TRUE(library->GetTemplateList(999).empty());
        // An unknown template and a known template without that type both answer null, so callers
        // need not check for the template first.
        EXPECT_EQ(library->GetComponentData(999, 0), nullptr);
        EXPECT_EQ(library->GetComponentData(100, 9), nullptr);

        std::vector<int32_t> visited;
        library->ForEachTemplateWithComponent(0, [&](int32_t templateId, IComponentData* data) {
            visited.push_back(templateId);
            // Ties each record to its template: the visitor must get id 10 with template 100, not
            // just any base record.
            EXPECT_EQ(ComponentDataCast<CComponentBase>(data)->id, templateId / 10);
        });
        EXPECT_EQ(visited, (std::vector<int32_t>{100, 200, 300}));
    }
}

TEST_F(CGameObjectManagerTest, LoadsGolBinFromTheBundle) {
    tests::TempSandbox sandbox;
    CObjectLibraryWriter writer;
    writer.AddTemplate(5).Add(Base(1), true);
    sandbox.Write("Vesk3.app/gol.bin", writer.Build());

    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(sandbox.Bundle());
    // Constructed without a stream, the library looks for its file relative to the working
    // directory. It is therefore made once inside the bundle and once in the sandbox root, where
    // there is no such file.
    CGameObjectManager library(0);
    std::filesystem::current_path(sandbox.Root());
    CGameObjectManager missing(0);
    // The working directory belongs to the whole process, so it is put back as soon as both
    // libraries exist.
    std::filesystem::current_path(previous);

    EXPECT_TRUE(library.IsLoaded());
    EXPECT_NE(library.GetComponentData(5, 0), nullptr);
    EXPECT_FALSE(missing.IsLoaded());
}

// The ragdoll settings are reached through a static function, so all libraries share one pointer:
// a load that finds settings sets it, and destroying any library clears it, even one that never
// set it.
TEST_F(CGameObjectManagerTest, RagdollSettingsFollowTheLastLoadAndAnyClear) {
    CObjectLibraryWriter writer;
    CComponentRagdollsSettings ragdolls;
    ragdolls.deaths = {{7, 2}};
    writer.AddTemplate(4550).Add(ragdolls, true);
    const std::string bytes = writer.Build();

    auto library = Load(bytes);
    ASSERT_NE(CGameObjectManager::GetRagdollsSettings(), nullptr);
    EXPECT_EQ(CGameObjectManager::GetRagdollsSettings()->deaths.at(0).value, 2);

    std::string wrongMagic = bytes;
    // Byte 9 is the first byte of the magic, right after the 9-byte header.
    wrongMagic[9] = 'X';
    {
        const auto otherFormat = Load(wrongMagic); // loading another format leaves the pointer alone
        EXPECT_NE(CGameObjectManager::GetRagdollsSettings(), nullptr);
    } // but destroying that library clears it
    EXPECT_EQ(CGameObjectManager::GetRagdollsSettings(), nullptr);
    // The old library has to go before the new one loads. A plain assignment would run Load first
    // and destroy the old library afterwards, and that would clear the pointer just set.
    library.reset();
    library = Load(bytes);
    EXPECT_NE(CGameObjectManager::GetRagdollsSettings(), nullptr);

    CObjectLibraryWriter other;
    other.AddTemplate(1);
    // The returned library is a temporary, destroyed at the end of this statement. The pointer is
    // cleared although the library that set it is still alive.
    Load(other.Build()); // as does destroying one without ragdoll settings
    EXPECT_EQ(CGameObjectManager::GetRagdollsSettings(), nullptr);
}

// --- Creating objects ------------------------------------------------------------------------------

TEST_F(CGameObjectManagerTest, ALevelRecordHoldsThePrivateRecordsInAscendingTypeOrder) {
    CObjectLibraryWriter writer;
    CComponentCollision collision;
    collision.modelFile = "crate.bdae";
    // Added in descending type order, 29, 25, 0, while the level record below holds 0 and then 29.
    // Collision is shared, so the level record has nothing for it.
    writer.AddTemplate(40).Add(CComponentGroundNavigation{}, false).Add(collision, true).Add(Base(1), false);
    const auto library = Load(writer.Build());

    CDataStream level(128);
    Base(4242).Write(level);
    CComponentGroundNavigation navigation;
    navigation.rootMotionNode = "root";
    navigation.lookAhead = 6.5f;
    navigation.Write(level);
    // A marker right behind the record. Reading it back after the object is made proves that
    // exactly the private records were consumed, no more and no less.
    level.WriteInt(0x5EED);
    level.SetPosition(0);

    const std::unique_ptr<CGameObject> object(library->CreateObjectFromStream(40, level, &m_zone));
    EXPECT_EQ(level.ReadInt(), 0x5EED);
    EXPECT_EQ(object->GetId(), 4242);
    EXPECT_EQ(object->GetZone(), &m_zone);

    IComponent* collisionBehaviour = object->GetComponent(25);
    ASSERT_NE(collisionBehaviour, nullptr);
    // A shared record is used in place: the behaviour points to the library's own data. The
    // private one below is read into a new record that the behaviour owns.
    EXPECT_EQ(collisionBehaviour->GetData(), library->GetComponentData(40, 25));
    IComponent* navigationBehaviour = object->GetComponent(29);
    ASSERT_NE(navigationBehaviour, nullptr);
    EXPECT_TRUE(navigationBehaviour->OwnsData());
    const auto* own = ComponentDataCast<CComponentGroundNavigation>(navigationBehaviour->GetData());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->rootMotionNode, "root");
    EXPECT_EQ(own->lookAhead, 6.5f);
    // Components are added in ascending type id.
    ASSERT_EQ(object->GetComponents().size(), 2u);
    // The base record makes no component, so the two entries are collision (25) and navigation
    // (29).
    EXPECT_EQ(object->GetComponents()[0], collisionBehaviour);
}

TEST_F(CGameObjectManagerTest, ObjectsOfOneTemplateShareItsRecords) {
    CObjectLibraryWriter writer;
    writer.AddTemplate(41).Add(Base(1), true).Add(CComponentCollision{}, true);
    const auto library = Load(writer.Build());

    // Every record of template 41 is shared, so its level record is empty and the stream must not
    // move.
    CDataStream empty(4);
    const std::unique_ptr<CGameObject> first(library->CreateObjectFromStream(41, empty, nullptr));
    const std::unique_ptr<CGameObject> second(library->CreateObject(41, nullptr, nullptr));
    EXPECT_EQ(empty.GetPosition(), 0);
    // Equal addresses, not just equal values: both objects point to one record, which the library
    // must outlive them to keep valid. The library is declared first and so is destroyed last.
    EXPECT_EQ(first->GetComponent(25)->GetData(), second->GetComponent(25)->GetData());
    EXPECT_FALSE(first->GetComponent(25)->OwnsData());
    EXPECT_EQ(first->GetBaseRecord(), library->GetComponentData(41, 0));
}

TEST_F(CGameObjectManagerTest, HealthConfigurationComesFromTheLevelRecordOrAsACopyOfTheTemplates) {
    CObjectLibraryWriter writer;
    CComponentHealth_Config config;
    config.maxHealth = 50;
    config.powerUps = {{900, 1}};
    // The configuration is marked shared, yet the level record still carries one. The shared flag
    // does not decide this for every type.
    writer.AddTemplate(42).Add(CComponentHealth{}, true).Add(config, true);
    const auto library = Load(writer.Build());

    CDataStream level(64);
    CComponentHealth_Config levelConfig;
    levelConfig.maxHealth = 75;
    levelConfig.Write(level);
    level.SetPosition(0);
    const std::unique_ptr<CGameObject> placed(library->CreateObjectFromStream(42, level, nullptr));
    EXPECT_EQ(level.GetPosition(), level.GetSize());
    // The component and the capture are sibling bases of ConfiguredHealth, so only a dynamic_cast
    // gets from one to the other. A static_cast would not compile.
    auto* health = dynamic_cast<ConfigurationCapture*>(placed->GetComponent(17));
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(placed->GetComponent(17)->GetData(), library->GetComponentData(42, 17));
    ASSERT_NE(ComponentDataCast<CComponentHealth_Config>(health->config), nullptr);
    EXPECT_TRUE(health->configOwned);
    EXPECT_EQ(ComponentDataCast<CComponentHealth_Config>(health->config)->maxHealth, 75);

    const std::unique_ptr<CGameObject> spawned(library->CreateObject(42, nullptr, nullptr));
    auto* spawnedHealth = dynamic_cast<ConfigurationCapture*>(spawned->GetComponent(17));
    const auto* copy = ComponentDataCast<CComponentHealth_Config>(spawnedHealth->config);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(spawnedHealth->configOwned);
    // The spawned object owns its configuration and will free it, so it must be a copy. Handing
    // over the library's record 18 would end in a double delete.
    EXPECT_NE(spawnedHealth->config, library->GetComponentData(42, 18));
    EXPECT_EQ(copy->maxHealth, 50);
    EXPECT_EQ(copy->powerUps.at(0).templateId, 900);
}

TEST_F(CGameObjectManagerTest, ConfigurationsWithoutTheirBehaviourAreReadAndDropped) {
    // Drops every behaviour maker and brings back only the record classes, so the data can still
    // be parsed but no component can be made from it.
    ClearComponentRegistrations();
    RegisterComponentRecords();
    CObjectLibraryWriter writer;
    writer.AddTemplate(43).Add(CComponentNPC_Config{}, true).Add(CComponentHealth_Config{}, false);
    const auto library = Load(writer.Build());

    CDataStream level(64);
    CComponentHealth_Config{}.Write(level);
    CComponentNPC_Config{}.Write(level);
    level.SetPosition(0);
    const std::unique_ptr<CGameObject> object(library->CreateObjectFromStream(43, level, nullptr));
    // Both configurations were stepped over, the shared one and the private one. Leaving either
    // unread would shift everything that follows in a level stream.
    EXPECT_EQ(level.GetPosition(), 9 + 12);
    EXPECT_TRUE(object->GetComponents().empty());
}

TEST_F(CGameObjectManagerTest, OnlyTheZonedConfigurationsGetTheLevelRecordsZone) {
    // The templates need an entry for the behaviours 33 and 75 themselves, or there would be
    // nothing to hand the configurations to.
    RegisterComponentData<FakeRecord<33>>();
    RegisterComponentData<FakeRecord<75>>();
    CObjectLibraryWriter writer;
    writer.AddTemplate(44).Add(FakeRecord<33>{}, true).Add(CComponentAlienCommanderAI_Config{}, true);
    writer.AddTemplate(45).Add(FakeRecord<75>{}, true).Add(CComponentNPC_Config{}, true);
    const auto library = Load(writer.Build());

    CDataStream level(64);
    // The commander's configuration written by hand, two bytes, the first of which is
    // startsCloaked. The NPC configuration follows, so one stream holds the level records of two
    // objects and they must be created in this order.
    level.WriteByte(1);
    level.WriteByte(0);
    CComponentNPC_Config npcConfig;
    npcConfig.grenades = 8;
    npcConfig.Write(level);
    level.SetPosition(0);

    const std::unique_ptr<CGameObject> commander(library->CreateObjectFromStream(44, level, &m_zone));
    auto* commanderAI = static_cast<ConfiguredComponent*>(commander->GetComponent(33));
    const auto* commanderConfig = ComponentDataCast<CComponentAlienCommanderAI_Config>(commanderAI->config);
    ASSERT_NE(commanderConfig, nullptr);
    EXPECT_TRUE(commanderConfig->startsCloaked);
    EXPECT_EQ(commanderAI->configZone, &m_zone);

    const std::unique_ptr<CGameObject> npc(library->CreateObjectFromStream(45, level, &m_zone));
    auto* behaviour = static_cast<ConfiguredComponent*>(npc->GetComponent(75));
    ASSERT_NE(ComponentDataCast<CComponentNPC_Config>(behaviour->config), nullptr);
    EXPECT_EQ(ComponentDataCast<CComponentNPC_Config>(behaviour->config)->grenades, 8);
    // The zone was passed to CreateObjectFromStream just as for the commander, but the NPC
    // configuration is delivered without it.
    EXPECT_EQ(behaviour->configZone, nullptr);
    EXPECT_EQ(level.GetPosition(), level.GetSize());

    const std::unique_ptr<CGameObject> spawned(library->CreateObject(44, &m_zone, nullptr));
    // CreateObject was given the zone too, yet a configuration taken from the template comes
    // without one.
    EXPECT_EQ(static_cast<ConfiguredComponent*>(spawned->GetComponent(33))->configZone, nullptr);
}

TEST_F(CGameObjectManagerTest, TheCameraIsMadeOnlyFromALevelRecordOfTemplate6) {
    CObjectLibraryWriter writer;
    writer.AddTemplate(6).Add(Base(1), true);
    const auto library = Load(writer.Build());
    CDataStream level(4);
    // The template's only record is shared, so the 4-byte stream is not needed for data. What
    // makes the camera is the function called, together with template id 6.
    const std::unique_ptr<CGameObject> fromStream(library->CreateObjectFromStream(6, level, nullptr));
    const std::unique_ptr<CGameObject> fromTemplate(library->CreateObject(6, nullptr, nullptr));
    EXPECT_NE(dynamic_cast<CGameCamera*>(fromStream.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CGameCamera*>(fromTemplate.get()), nullptr);
    EXPECT_EQ(fromTemplate->GetTemplateId(), 6);
}

TEST_F(CGameObjectManagerTest, CreateObjectUsesTheTemplateAlone) {
    CObjectLibraryWriter writer;
    CComponentBuiltinBox box;
    box.sizeX = 2;
    CComponentBuiltinCover cover;
    cover.coverPoints.resize(2);
    // Base and box are marked private and cover shared, but CreateObject has no level record to
    // read from and so takes the template's values whatever the flag says.
    writer.AddTemplate(50).Add(Base(9), false).Add(box, false).Add(cover, true);
    const auto library = Load(writer.Build());

    // Template -1 gives no object at all, while an id that is merely unknown gives an object
    // without components. Callers must allow for null only in the first case.
    EXPECT_EQ(library->CreateObject(-1, nullptr, nullptr), nullptr);
    const std::unique_ptr<CGameObject> unknown(library->CreateObject(12345, nullptr, nullptr));
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->GetComponents().empty());

    const std::unique_ptr<CGameObject> object(library->CreateObject(50, &m_zone, nullptr));
    EXPECT_EQ(object->GetId(), 9);
    EXPECT_EQ(object->GetZone(), &m_zone);
    auto* shape = dynamic_cast<CBuiltinBoxComponent*>(object->GetComponent(166));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetRecord().sizeX, 2);
    EXPECT_TRUE(object->GetCoverPoints().empty()); // cover points come only with level records
    EXPECT_EQ(object->GetBatchingMode(), 0);
}

TEST_F(CGameObjectManagerTest, LevelRecordsCarryTheBuiltinRecordsTheObjectConsumes) {
    CObjectLibraryWriter writer;
    CComponentBuiltinCover cover;
    cover.coverPoints.resize(3);
    // Template 60 shares all its records, but the zone link and the effect are in the level record
    // anyway; only the cover is taken from the template. Template 61 keeps everything private, so
    // its cover comes from the stream.
    writer.AddTemplate(60).Add(CComponentZonesLink{}, true).Add(CComponentBuiltinEffect{}, true).Add(cover, true);
    writer.AddTemplate(61).Add(cover, false).Add(CComponentPath{}, false).Add(CComponentWaypoint{}, false);
    const auto library = Load(writer.Build());

    CDataStream level(256);
    CComponentZonesLink{}.Write(level);
    CComponentBuiltinEffect{}.Write(level);
    // The end of the first object's record. The two objects are read one after the other, so a
    // wrong length in the first would also spoil the second.
    const int sharedEnd = level.GetPosition();
    CComponentPath{}.Write(level); // the path behaviour's own record, read from the level record
    CComponentBuiltinCover{}.Write(level);
    const int privateEnd = level.GetPosition();
    level.SetPosition(0);

    const std::unique_ptr<CGameObject> shared(library->CreateObjectFromStream(60, level, nullptr));
    EXPECT_EQ(level.GetPosition(), sharedEnd);
    EXPECT_EQ(shared->GetCoverPoints().size(), 3u);

    // Waypoint (7) is data only: a private entry of it reads nothing.
    const std::unique_ptr<CGameObject> own(library->CreateObjectFromStream(61, level, nullptr));
    EXPECT_EQ(level.GetPosition(), privateEnd);
    // The level record's cover is empty and takes the place of the template's, so none of the
    // template's three points appear.
    EXPECT_TRUE(own->GetCoverPoints().empty());
}

TEST_F(CGameObjectManagerTest, LensFlaresLiveOutsideZones) {
    // Never passed to the library, which finds the current level by itself. Declared first so that
    // it outlives the object registered with its zone manager.
    CLevel level;
    CObjectLibraryWriter writer;
    writer.AddTemplate(70).Add(Base(1), true).Add(CComponentLensFlareParams{}, true);
    const auto library = Load(writer.Build());

    CDataStream stream(4);
    const std::unique_ptr<CGameObject> object(library->CreateObjectFromStream(70, stream, &m_zone));
    EXPECT_EQ(object->GetZone(), nullptr);
    ASSERT_EQ(level.GetZoneManager()->GetGlobalObjects().size(), 1u);
    EXPECT_EQ(level.GetZoneManager()->GetGlobalObjects()[0], object.get());
}

TEST_F(CGameObjectManagerTest, ADoorKeepsTheZoneLinkOfItsLevelRecordAndAPortalTakesItOutOfZones) {
    RegisterComponent(COMPONENT_DOOR_AI, MakeConfigured<COMPONENT_DOOR_AI>);
    CObjectLibraryWriter writer;
    writer.AddTemplate(80).Add(Base(1), true).Add(CComponentDoorAI{}, true).Add(CComponentZonesLink{}, true);
    writer.AddTemplate(81).Add(Base(2), true).Add(CComponentZonesLink{}, false);
    const auto library = Load(writer.Build());

    struct Case {
        int32_t templateId;
        int32_t firstZone;
        int32_t secondZone;
        bool outsideZones;
    };
    const Case cases[] = {
        {80, 3, 4, true},   // a portal between two zones
        {80, -1, 4, false}, // "any zone": no portal
        {80, 3, -1, false}, //
        {81, 3, 4, false},  // no door: read and dropped
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.templateId << ": " << test.firstZone << ", " << test.secondZone);
        // A new level for each case, so the count of global objects starts at zero and says
        // something about this object alone.
        CLevel level;
        CComponentZonesLink link;
        link.firstZoneId = test.firstZone;
        link.secondZoneId = test.secondZone;
        link.flag = true;
        CDataStream stream(64);
        link.Write(stream);
        // Bytes behind the link that must stay unread, so that reading too far shows up as a wrong
        // position rather than as the end of the stream.
        stream.WriteInt(0x5A5A5A5A);
        stream.SetPosition(0);

        const std::unique_ptr<CGameObject> object(library->CreateObjectFromStream(test.templateId, stream, &m_zone));
        // Two 4-byte zone ids and a 1-byte flag make 9. The link is read in every case, also for
        // template 81, which has no door to keep it.
        EXPECT_EQ(stream.GetPosition(), 9);
        EXPECT_EQ(object->GetZone(), test.outsideZones ? nullptr : &m_zone);
        EXPECT_EQ(level.GetZoneManager()->GetGlobalObjects().size(), test.outsideZones ? 1u : 0u);
        // Null for template 81, whose case ends here. The door keeps the link even when one side
        // is -1; only the move out of the zones depends on both ids.
        if (auto* door = static_cast<ConfiguredComponent*>(object->GetComponent(COMPONENT_DOOR_AI))) {
            const auto* kept = ComponentDataCast<CComponentZonesLink>(door->config);
            ASSERT_NE(kept, nullptr);
            EXPECT_TRUE(door->configOwned);
            EXPECT_EQ(kept->firstZoneId, test.firstZone);
            EXPECT_EQ(kept->secondZoneId, test.secondZone);
            EXPECT_TRUE(kept->flag);
        }
    }

    // An object made from the template alone gets no zone link.
    const std::unique_ptr<CGameObject> spawned(library->CreateObject(80, nullptr, nullptr));
    EXPECT_EQ(static_cast<ConfiguredComponent*>(spawned->GetComponent(COMPONENT_DOOR_AI))->config, nullptr);
}

TEST_F(CGameObjectManagerTest, ABuiltinEffectOfALevelRecordBecomesAnEffectsBehaviourOfItsOwn) {
    CObjectLibraryWriter writer;
    writer.AddTemplate(82).Add(Base(1), true).Add(CComponentBuiltinEffect{}, true);
    const auto library = Load(writer.Build());
    CComponentBuiltinEffect effect;
    effect.effect = "sparks";
    effect.value = 3;
    effect.node = "muzzle";
    effect.flag1 = true;
    CDataStream stream(64);
    effect.Write(stream);
    const int firstEnd = stream.GetPosition();
    // The same record twice, one for each of the two objects created below from a single stream.
    effect.Write(stream);
    stream.SetPosition(0);

    // Without an effects behaviour the record is read and dropped.
    RegisterComponent(COMPONENT_EFFECTS, nullptr);
    // Registering null for an id leaves it without a maker.
    const std::unique_ptr<CGameObject> plain(library->CreateObjectFromStream(82, stream, nullptr));
    EXPECT_EQ(stream.GetPosition(), firstEnd);
    EXPECT_TRUE(plain->GetComponents().empty());

    RegisterComponent(COMPONENT_EFFECTS, MakeConfigured<COMPONENT_EFFECTS>);
    const std::unique_ptr<CGameObject> placed(library->CreateObjectFromStream(82, stream, nullptr));
    // The second object started where the first one stopped, so the position is the length of two
    // records.
    EXPECT_EQ(stream.GetPosition(), 2 * firstEnd);
    auto* effects = static_cast<ConfiguredComponent*>(placed->GetComponent(COMPONENT_EFFECTS));
    ASSERT_NE(effects, nullptr);
    // The template has no effects entry, so the behaviour has no data record. The effect reaches
    // it as a configuration, which it owns.
    EXPECT_EQ(effects->GetData(), nullptr);
    EXPECT_TRUE(effects->configOwned);
    const auto* kept = ComponentDataCast<CComponentBuiltinEffect>(effects->config);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->effect, "sparks");
    EXPECT_EQ(kept->value, 3);
    EXPECT_EQ(kept->node, "muzzle");
    EXPECT_TRUE(kept->flag1);
    EXPECT_FALSE(kept->flag2);

    // Built from the template alone, the object gets no effect.
    const std::unique_ptr<CGameObject> spawned(library->CreateObject(82, nullptr, nullptr));
    EXPECT_EQ(spawned->GetComponent(COMPONENT_EFFECTS), nullptr);
}

TEST_F(CGameObjectManagerTest, BatchingModeOfLevelObjects) {
    RegisterComponentData<FakeAnimated>();
    CComponentStateSet flagged;
    flagged.states.resize(3);
    // A play flag on the first state is the only thing that matters in this set; templates 82 and
    // 83 differ from each other in this and in the animated record.
    flagged.states[0].playFlags = 0x40;
    CComponentStateSet plain;
    plain.states.resize(2);

    CObjectLibraryWriter writer;
    writer.AddTemplate(80).Add(CComponentMesh{}, true);
    writer.AddTemplate(81).Add(CComponentMesh{}, true).Add(FakeAnimated{}, true);
    writer.AddTemplate(82).Add(CComponentMesh{}, true).Add(FakeAnimated{}, true).Add(flagged, true);
    writer.AddTemplate(83).Add(CComponentMesh{}, true).Add(plain, true);
    const auto library = Load(writer.Build());

    struct Case {
        int32_t templateId;
        bool batching;
        int32_t mode;
    };
    // With batching on, a mesh without the animated record gives mode 1, with it mode 0, and with
    // it plus a flagged state mode 2. Template 83 shows that a state set alone does not change
    // mode 1. With batching off, templates that gave 1 and 2 both give 0.
    const Case cases[] = {{80, true, 1}, {81, true, 0}, {82, true, 2}, {83, true, 1}, {80, false, 0}, {82, false, 0}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.templateId);
        // Not passed to the library either: it must exist before the object is made, so that the
        // object is created under this case's options.
        DeviceOptions options;
        options.batching = test.batching;
        CDataStream level(4);
        const std::unique_ptr<CGameObject> object(library->CreateObjectFromStream(test.templateId, level, nullptr));
        EXPECT_EQ(object->GetBatchingMode(), test.mode);
    }
}

// --- Bad libraries ---------------------------------------------------------------------------------

std::string SampleLibrary() {
    // The tests below change this library at fixed byte positions, so its shape matters: two
    // templates, and two list values in the first one. Changing either moves the offsets they
    // calculate.
    CObjectLibraryWriter writer;
    CComponentPatrolPoint patrol;
    patrol.links.resize(4);
    writer.AddTemplate(1, "one").Add(CComponentBase{}, true).Add(patrol, false).list = {5, 6};
    writer.AddTemplate(2, "two").Add(CComponentWaypoint{}, true);
    return writer.Build();
}

void PutInt(std::string& bytes, size_t at, int32_t value) {
    // Writes the highest byte first, in place, so the length never changes. The cast to unsigned
    // keeps the shift well defined for negative values: -4 becomes FF FF FF FC. The caller must
    // leave room for four bytes from the given position.
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(value) >> (24 - 8 * i));
    }
}

TEST_F(CGameObjectManagerTest, OtherFormatsLeaveTheLibraryEmptyAndAnswerTheMismatch) {
    std::string bytes = SampleLibrary();
    // Bytes 9 and 10 hold the magic, highest byte first, so 0x12 and 0x34 are read as 0x1234.
    bytes[9] = 0x12;
    bytes[10] = 0x34;
    // The constructor cannot return the result of loading, so Load is called once more on the
    // library. It answers with the magic it found in place of the expected one.
    EXPECT_EQ(Load(bytes)->Load(*std::make_unique<CDataStream>(bytes.data(), static_cast<int>(bytes.size()), false)),
              0x1234);
    // Installed only now, so the messages checked below come from the next load and not from the
    // two above.
    vantor::testing::ScopedCapturingLogSink log;
    EXPECT_FALSE(Load(bytes)->IsLoaded());
    EXPECT_FALSE(log->messages.empty());

    bytes = SampleLibrary();
    // The low byte of the version, which follows the magic. The magic still matches here, so only
    // the version can cause the refusal.
    bytes[12] = 4;
    const auto wrongVersion = Load(bytes);
    EXPECT_FALSE(wrongVersion->IsLoaded());
    EXPECT_EQ(wrongVersion->GetComponentData(1, 0), nullptr);
}

TEST_F(CGameObjectManagerTest, ATruncatedLibraryIsEmptyAtEveryLength) {
    const std::string bytes = SampleLibrary();
    // Tries every proper prefix, from no bytes at all up to one byte short. A cut may fall inside
    // a count, an offset or a record, and none of these may leave a partly filled library.
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        const auto library = Load(bytes.substr(0, length));
        EXPECT_FALSE(library->IsLoaded());
        EXPECT_EQ(library->GetComponentData(1, 0), nullptr);
        EXPECT_EQ(library->GetComponentData(2, 7), nullptr);
    }
    // The uncut bytes load, so the failures above come from the missing bytes and not from the
    // sample.
    EXPECT_TRUE(Load(bytes)->IsLoaded());
}

TEST_F(CGameObjectManagerTest, CountsAndOffsetsThatDoNotFitTheFileAreRejected) {
    const std::string good = SampleLibrary();
    // 9 bytes of header, 2 of magic and 2 of version.
    const size_t entryCount = 13; // after the 9-byte header, the magic and the version
    const size_t firstOffset = entryCount + 4;
    // The count at 13 takes 4 bytes and the two offsets 8, so the first template starts at 13 + 4
    // + 8 = 25. The count of its list follows its 4-byte id, at 29.
    const size_t firstTemplate = 25; // two offsets follow the count
    struct Case {
        const char* name;
        size_t at;
        int32_t value;
    };
    // Each case damages one number. An offset equal to the file size is the smallest one past the
    // end, so that case tests the exact limit.
    const Case cases[] = {
        {"entry count beyond the file", entryCount, 0x3FFFFFFF},
        {"negative entry count", entryCount, -1},
        {"offset past the end", firstOffset, static_cast<int32_t>(good.size())},
        {"negative offset", firstOffset, -4},
        {"template list count beyond the file", firstTemplate + 4, 1000000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::string bytes = good;
        PutInt(bytes, test.at, test.value);
        const auto library = Load(bytes);
        EXPECT_FALSE(library->IsLoaded());
        // Template 2 was not touched in the template list case, and still it is gone: damage of
        // this kind rejects the whole library, not just one template.
        EXPECT_EQ(library->GetComponentData(2, 7), nullptr);
    }

    std::string negativeComponents = good;
    const size_t componentCount = firstTemplate + 4 + 4 + 8; // id, list count, two list values
    // Only the top byte of the component count changes, so 00 00 00 02 becomes FF 00 00 02, which
    // is negative as a signed number.
    negativeComponents[componentCount] = static_cast<char>(0xFF);
    EXPECT_FALSE(Load(negativeComponents)->IsLoaded());
}

TEST_F(CGameObjectManagerTest, ACinematicCountItsBytesCannotHoldRejectsTheLibraryWithALog) {
    CComponentCinematic cinematic;
    cinematic.duration = 0x0A0B0C0D; // found again in the bytes by this value
    // One script track, so that its event count is present in the bytes and can be damaged.
    cinematic.scriptTracks.resize(1);
    CObjectLibraryWriter writer;
    writer.AddTemplate(3, "cutscene").Add(CComponentBase{}, false).Add(cinematic, true);
    const std::string good = writer.Build();
    // The duration is the first field of the record, so the position of its four bytes, highest
    // first, is the start of the record.
    const size_t record = good.find("\x0A\x0B\x0C\x0D");
    ASSERT_NE(record, std::string::npos);
    ASSERT_TRUE(Load(good)->IsLoaded());
    // After the 18 bytes of settings: the counts of game, sound and script tracks, the script track's event
    // count, then the camera tracks' and the animated objects'.
    struct Case {
        const char* name;
        // Relative to the start of the record. The counts take 4 bytes each: game tracks at 18,
        // sound at 22, script at 26, the script track's events at 30, camera at 34 and animated
        // objects at 38.
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"negative game tracks", 18, -1},
        {"script tracks beyond the file", 26, 0x7FFFFFFF},
        {"negative script events", 30, -5},
        {"animated objects beyond the file", 38, 1000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::string bytes = good;
        PutInt(bytes, record + test.at, test.value);
        vantor::testing::ScopedCapturingLogSink log;
        const auto library = Load(bytes);
        EXPECT_FALSE(library->IsLoaded());
        EXPECT_EQ(library->GetComponentData(3, CComponentCinematic::kTypeId), nullptr);
        // An ASSERT, because the next line calls back(), which must not be done on an empty list.
        ASSERT_FALSE(log->messages.empty());
        EXPECT_NE(log->messages.back().text.find("damaged object library"), std::string::npos)
            << log->messages.back().text;
    }
}

TEST_F(CGameObjectManagerTest, RepeatedTypeIdsAndTemplatesFreeWhatTheyReplace) {
    RegisterComponentData<CountedRecord>();
    ASSERT_EQ(CountedRecord::s_live, 0);
    {
        CountedRecord first;
        first.value = 1;
        CountedRecord second;
        second.value = 2;
        CObjectLibraryWriter writer;
        // The same type id twice in one template: the second record replaces the first while the
        // template is being read.
        writer.AddTemplate(90).Add(first, true).Add(second, false);
        // Template 90 once more, which replaces the whole earlier template, including the record
        // that survived above.
        writer.AddTemplate(90).Add(first, true);
        writer.AddTemplate(91).Add(second, true);
        const std::string bytes = writer.Build();
        // The two locals, and any copies the writer holds, are counted as well. Only the
        // difference shows what the library itself keeps.
        const int before = CountedRecord::s_live;
        const auto library = Load(bytes);
        // Four records are read and two remain, one in template 90 and one in 91. Value 1 below
        // shows that the later copy of template 90 won.
        EXPECT_EQ(CountedRecord::s_live - before, 2);
        EXPECT_EQ(ComponentDataCast<CountedRecord>(library->GetComponentData(90, 2))->value, 1);
    }
    // Library, writer and locals are gone by now, so the count must be back where it started. This
    // is why they live in a block of their own.
    EXPECT_EQ(CountedRecord::s_live, 0);
}

TEST_F(CGameObjectManagerTest, ATemplateThatCannotBeReadWholeIsDroppedWholeAndRefusesItsLevelRecords) {
    // A type of the table whose record is not registered, so nothing after it in template 95 can be found (every
    // type of the table has a declared record: one is left out here).
    const int32_t undeclared = COMPONENT_REMOTE_PLAYER;
    ClearComponentRegistrations();
    // Puts back every record class but one. No behaviours are registered again, since this test
    // looks only at records, ids and streams.
    for (const SComponentRecordClass& recordClass : GetComponentRecordClasses()) {
        if (recordClass.typeId != undeclared) {
            RegisterComponentData(static_cast<uint32_t>(recordClass.typeId), recordClass.make);
        }
    }
    CObjectLibraryWriter writer;
    // The undeclared type stands between two good records. Its length is unknown, so where the
    // waypoint starts is unknown too, and the whole template is dropped, its list included.
    writer.AddTemplate(95).Add(Base(1), true).AddEmpty(undeclared, true).Add(CComponentWaypoint{}, true).list = {3};
    writer.AddTemplate(96).Add(Base(2), true).Add(CComponentWaypoint{}, true);
    const auto library = Load(writer.Build());
    // Unlike a bad count or offset, this costs only the one template; template 96 is still read.
    EXPECT_TRUE(library->IsLoaded());
    EXPECT_EQ(library->GetTemplate(95), nullptr);
    EXPECT_EQ(library->GetComponentData(95, 0), nullptr);
    EXPECT_TRUE(library->GetTemplateList(95).empty());
    std::vector<int32_t> withBase;
    library->ForEachTemplateWithComponent(0, [&](int32_t id, IComponentData*) { withBase.push_back(id); });
    EXPECT_EQ(withBase, std::vector<int32_t>{96});

    // A level record of the dropped template cannot be stepped over: the level stream is refused.
    CDataStream level(64);
    CComponentWaypoint{}.Write(level);
    level.SetPosition(0);
    EXPECT_EQ(library->CreateObjectFromStream(95, level, &m_zone), nullptr);
    // Nobody can tell how long the refused record is, so the stream is marked as overrun and moved
    // to its end. Reading on would take the middle of this record for the start of the next.
    EXPECT_TRUE(level.HasOverrun());
    EXPECT_EQ(level.GetPosition(), level.GetSize());

    // The other template is whole, and a template that was never in the file still makes a bare object.
    CDataStream other(4);
    const std::unique_ptr<CGameObject> placed(library->CreateObjectFromStream(96, other, nullptr));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetId(), 2);
    EXPECT_FALSE(other.HasOverrun());
    const std::unique_ptr<CGameObject> unknown(library->CreateObjectFromStream(12345, other, nullptr));
    // Unknown is not the same as dropped: an id that was never in the file gives a bare object and
    // leaves the stream usable.
    ASSERT_NE(unknown, nullptr);
    EXPECT_FALSE(other.HasOverrun());

    // A later copy of the template that reads whole replaces the dropped one.
    writer.AddTemplate(95).Add(Base(7), true);
    // The writer still holds the first template 95, so the new file contains both, the unreadable
    // one first and the whole one after it.
    const auto replaced = Load(writer.Build());
    CDataStream again(4);
    const std::unique_ptr<CGameObject> fromCopy(replaced->CreateObjectFromStream(95, again, nullptr));
    ASSERT_NE(fromCopy, nullptr);
    EXPECT_EQ(fromCopy->GetId(), 7);
}

TEST_F(CGameObjectManagerTest, RecordsAfterEveryDeclaredEmptyOrConfigurationRecordReadWhole) {
    // An empty record followed by a box once read as a 0 x 0 x 0 box: every id here must be declared,
    // and the box after it must keep its size.
    CComponentBuiltinBox box;
    box.sizeX = 2;
    box.sizeY = 3;
    box.height = 4;
    for (const uint32_t id : {45u, 56u, 64u, 69u, 137u, 139u, 152u}) {
        SCOPED_TRACE(id);
        const std::unique_ptr<IComponentData> record(CreateEmptyComponentData(id));
        ASSERT_NE(record, nullptr);
        CObjectLibraryWriter writer;
        // The record under test sits between the base and the box. If its type were not declared,
        // or were read with a wrong length, the box behind it would be lost or get wrong sizes.
        writer.AddTemplate(51).Add(Base(1), true).Add(*record, true).Add(box, true);
        const auto library = Load(writer.Build());
        ASSERT_NE(library->GetComponentData(51, static_cast<int32_t>(id)), nullptr);
        ASSERT_NE(library->GetComponentData(51, 166), nullptr);

        const std::unique_ptr<CGameObject> object(library->CreateObject(51, nullptr, nullptr));
        auto* shape = dynamic_cast<CBuiltinBoxComponent*>(object->GetComponent(166));
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetRecord().sizeX, 2);
        EXPECT_EQ(shape->GetRecord().sizeY, 3);
        EXPECT_EQ(shape->GetRecord().height, 4);
    }
}

TEST_F(CGameObjectManagerTest, SkinAndInteractiveConfigurationsAreTakenFromTheLevelRecord) {
    RegisterComponentData<FakeRecord<42>>();
    RegisterComponent(42, MakeConfigured<42>);
    RegisterComponent(68, MakeConfigured<68>);
    CComponentSkin_Config templateSkin;
    templateSkin.SkinName = "template";
    CComponentInteractive_Global templateInteractive;
    templateInteractive.useNode = "template";
    CObjectLibraryWriter writer;
    // 45 is in the level record even when shared; 69 only when not shared.
    writer.AddTemplate(40)
        .Add(FakeRecord<42>{}, true)
        .Add(templateSkin, true)
        .Add(CComponentInteractive{}, true)
        .Add(templateInteractive, false);
    writer.AddTemplate(41).Add(CComponentInteractive{}, true).Add(templateInteractive, true);
    const auto library = Load(writer.Build());
    ASSERT_NE(library->GetTemplate(40), nullptr);

    CComponentSkin_Config levelSkin;
    levelSkin.SkinName = "level";
    // Two list entries make the level skin longer than a default one, so stepping over it requires
    // reading the list and not a fixed size.
    levelSkin.SkinList.resize(2);
    CComponentInteractive_Global levelInteractive;
    levelInteractive.useNode = "level";
    levelInteractive.capsules.resize(1);
    levelInteractive.capsules[0].radius = 0.5f;
    levelInteractive.buttons.resize(2);
    levelInteractive.useOnEnter = true;
    CDataStream level(256);
    // The skin (45) comes before the interactive record (69), in ascending type order. Both go
    // into one stream, and end marks where reading has to stop.
    levelSkin.Write(level);
    levelInteractive.Write(level);
    const int end = level.GetPosition();
    level.SetPosition(0);

    const std::unique_ptr<CGameObject> placed(library->CreateObjectFromStream(40, level, nullptr));
    EXPECT_EQ(level.GetPosition(), end);
    EXPECT_FALSE(level.HasOverrun());
    // The level record's skin is read and not applied.
    EXPECT_EQ(static_cast<ConfiguredComponent*>(placed->GetComponent(42))->config, nullptr);
    auto* interactive = static_cast<ConfiguredComponent*>(placed->GetComponent(68));
    const auto* config = ComponentDataCast<CComponentInteractive_Global>(interactive->config);
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(interactive->configOwned);
    EXPECT_EQ(config->useNode, "level");
    ASSERT_EQ(config->capsules.size(), 1u);
    EXPECT_EQ(config->capsules[0].radius, 0.5f);
    EXPECT_EQ(config->buttons.size(), 2u);
    EXPECT_TRUE(config->useOnEnter);

    // A shared 69 is the template's own record, used in place; nothing is read.
    CDataStream empty(4);
    const std::unique_ptr<CGameObject> shared(library->CreateObjectFromStream(41, empty, nullptr));
    auto* sharedInteractive = static_cast<ConfiguredComponent*>(shared->GetComponent(68));
    // The same address as the library's record, so the behaviour must not free it; the owned flag
    // below is false for that reason. The private 69 above was read from the stream and is owned.
    EXPECT_EQ(sharedInteractive->config, library->GetComponentData(41, 69));
    EXPECT_FALSE(sharedInteractive->configOwned);
    EXPECT_EQ(empty.GetPosition(), 0);

    // Built from the template alone, the player gets a copy of the template's skin.
    const std::unique_ptr<CGameObject> spawned(library->CreateObject(40, nullptr, nullptr));
    auto* player = static_cast<ConfiguredComponent*>(spawned->GetComponent(42));
    const auto* skin = ComponentDataCast<CComponentSkin_Config>(player->config);
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(player->configOwned);
    EXPECT_EQ(skin->SkinName, "template");
}

TEST_F(CGameObjectManagerTest, TypeIdsBeyondTheTableHaveNoData) {
    CObjectLibraryWriter writer;
    // Id 500 lies outside the table of types and the entry has no data. The waypoint behind it
    // shows whether reading goes on at the right place.
    writer.AddTemplate(97).AddEmpty(500, true).Add(CComponentWaypoint{}, true);
    const auto library = Load(writer.Build());
    ASSERT_TRUE(library->IsLoaded());
    // The entry stays in the template and only its data is null, so finding a type id in a
    // template does not mean that there is a record for it.
    ASSERT_NE(library->GetTemplate(97)->count(500), 0u);
    EXPECT_EQ(library->GetComponentData(97, 500), nullptr);
    // The template is kept whole, unlike one with a type of the table whose record is not
    // registered.
    EXPECT_NE(library->GetComponentData(97, 7), nullptr);
    const std::unique_ptr<CGameObject> object(library->CreateObject(97, nullptr, nullptr));
    // Neither entry makes a component: 500 has no data, and a waypoint is data only.
    EXPECT_TRUE(object->GetComponents().empty());
}

} // namespace
