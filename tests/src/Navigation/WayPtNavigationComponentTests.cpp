// The waypoint navigation on a loaded level: chains of points followed on the floor, through the doorway into the
// next zone and round a cycle; the crawl from the floor up the wall onto the ceiling with its surface messages and
// smooth turn; legs of no length; the four modes' motion sources and root-motion listening; the turn the short way
// round.
#include "Navigation/WayPtNavigationComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentWayPtNavigation.h"

#include "tests/src/Navigation/CrawlLevel.h"
#include "tests/support/MathExpectations.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;
using vesk::test::expectNear;

constexpr int32_t kCrawlerTemplate = 901;
constexpr int32_t kCrawlerId = 500;
// 2 units a second.
constexpr float kSpeed = 0.002f;

// Hears the navigation's messages: 5 the chain ended, 6 a new ground normal.
class WayPtListener : public IComponent {
public:
    explicit WayPtListener(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return 250; }
    void OnMessage(int message, void* parameter) override {
        messages.push_back(message);
        if (message == WayPtNavigationComponent::kMessageSurfaceChanged) {
            normals.push_back(*static_cast<const vector3df*>(parameter));
        }
        if (onMessage) {
            onMessage(message);
        }
    }
    int Count(int message) const {
        int count = 0;
        for (const int heard : messages) {
            count += heard == message ? 1 : 0;
        }
        return count;
    }

    std::vector<int> messages;
    std::vector<vector3df> normals;
    std::function<void(int)> onMessage;
};

class WayPtNavigationTest : public tests::CrawlLevelTest {
protected:
    void SetUp() override {
        CrawlLevelTest::SetUp();
        library.AddTemplate(kCrawlerTemplate)
            .Add(CComponentBase{}, false)
            .Add(CComponentWayPtNavigation{}, false);
    }

    // Loads the level with a crawler of the mode at the position in the hall; its navigation, with a listener.
    WayPtNavigationComponent& LoadWithCrawler(const std::vector<CNavPoints::SNavPoint>& hallPoints,
                                              const std::vector<CNavPoints::SNavPoint>& sidePoints,
                                              const vector3df& position, int32_t mode = 0) {
        CComponentWayPtNavigation data;
        data.mode = mode;
        Load(hallPoints, sidePoints, {{kCrawlerTemplate, kCrawlerId, position, {&data}}});
        crawler = Object(kCrawlerId);
        EXPECT_NE(crawler, nullptr);
        auto* navigation = static_cast<WayPtNavigationComponent*>(crawler->GetComponent(WayPtNavigationComponent::kTypeId));
        EXPECT_NE(navigation, nullptr);
        EXPECT_EQ(navigation->GetMode(), mode);
        listener = new WayPtListener(crawler);
        crawler->AddComponent(listener);
        navigation->AddListener(listener);
        return *navigation;
    }
    // Starts the crawler towards the point at 2 units a second.
    static void Start(WayPtNavigationComponent& navigation, int32_t firstPoint) {
        ASSERT_TRUE(navigation.SetCurrentWaypoint(firstPoint));
        navigation.SetSpeed(kSpeed);
        navigation.StartMotion();
        ASSERT_TRUE(navigation.IsActive());
    }

    WayPtNavigationComponent& AnimatedCrawler(int32_t mode, const vector3df& position);

    CGameObject* crawler = nullptr;
    WayPtListener* listener = nullptr;
    std::vector<std::unique_ptr<IComponentData>> records;
};

// Points 1, 2 and 3 on the floor are reached in turn at 0.066 units a frame (never leaving the floor); at 3 the
// chain ends with one message 5 and the crawler does not move in that frame nor after.
TEST_F(WayPtNavigationTest, AChainOnTheFloorIsFollowedPointByPointAndEndsOnce) {
    WayPtNavigationComponent& navigation =
        LoadWithCrawler({{1, {4, 2, 0}, false, 2}, {2, {4, 5, 0}, false, 3}, {3, {7, 5, 0}, false, -1}}, {}, {1, 2, 0});
    Start(navigation, 1);
    std::vector<int32_t> reached = {navigation.GetCurrentPoint().id};
    int frames = 0;
    while (listener->Count(WayPtNavigationComponent::kMessageChainEnded) == 0 && frames < 400) {
        const vector3df before = crawler->GetPosition();
        Frames(1, 33);
        ++frames;
        const vector3df after = crawler->GetPosition();
        if (navigation.GetCurrentPoint().id != reached.back()) {
            reached.push_back(navigation.GetCurrentPoint().id);
        }
        EXPECT_FLOAT_EQ(after.Z, 0.0f);
        if (listener->Count(WayPtNavigationComponent::kMessageChainEnded) == 0) {
            EXPECT_NEAR(after.getDistanceFrom(before), 0.066f, 1e-4f) << "frame " << frames;
        } else {
            EXPECT_EQ(after, before) << "no move in the frame the chain ends";
        }
    }
    EXPECT_EQ(reached, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_FALSE(navigation.IsActive());
    EXPECT_LT(crawler->GetPosition().getDistanceFrom({7, 5, 0}), 0.5f);
    const vector3df end = crawler->GetPosition();
    Frames(10, 33);
    EXPECT_EQ(crawler->GetPosition(), end);
    EXPECT_EQ(listener->Count(WayPtNavigationComponent::kMessageChainEnded), 1);
}

// A crawler 0.4 from a point that names no next one has arrived: the chain ends at once and it stays.
TEST_F(WayPtNavigationTest, AnAgentAtAPointWithoutANextOneStopsWithoutMoving) {
    WayPtNavigationComponent& navigation = LoadWithCrawler({{1, {4, 2, 0}, false, -1}}, {}, {4.4f, 2, 0});
    Start(navigation, 1);
    Frames(1, 33);
    EXPECT_EQ(crawler->GetPosition(), vector3df(4.4f, 2, 0));
    EXPECT_FALSE(navigation.IsActive());
    EXPECT_EQ(listener->messages, std::vector<int>{WayPtNavigationComponent::kMessageChainEnded});
}

// Point 1 of the hall names point 2, which lies beyond the doorway in the side room: the crawler finds it through
// the hall's portal, walks through the doorway into the side room and ends its chain there.
TEST_F(WayPtNavigationTest, ANextPointInTheNeighbouringZoneIsFoundThroughThePortal) {
    WayPtNavigationComponent& navigation =
        LoadWithCrawler({{1, {16, 2, 0}, false, 2}}, {{2, {23, 2, 0}, false, -1}}, {14, 2, 0});
    EXPECT_FALSE(navigation.SetCurrentWaypoint(2)) << "not a point of the crawler's own zone";
    Start(navigation, 1);
    Frames(40, 33);
    EXPECT_EQ(navigation.GetCurrentPoint().id, 2);
    EXPECT_EQ(crawler->GetZone(), Zone(kHallZone));
    Frames(150, 33);
    EXPECT_EQ(crawler->GetZone(), Zone(kSideZone));
    EXPECT_EQ(listener->Count(WayPtNavigationComponent::kMessageChainEnded), 1);
    EXPECT_LT(crawler->GetPosition().getDistanceFrom({23, 2, 0}), 0.5f);
}

// A chain that comes back to its start is a patrol: 1, 2, 3, 1, ... followed for three rounds with no end, one
// point taken at each arrival.
TEST_F(WayPtNavigationTest, ACyclicChainIsFollowedRoundAndRound) {
    WayPtNavigationComponent& navigation = LoadWithCrawler(
        {{1, {2, 2, 0}, false, 2}, {2, {5, 2, 0}, false, 3}, {3, {3.5f, 4, 0}, false, 1}}, {}, {2, 1, 0});
    Start(navigation, 1);
    std::vector<int32_t> reached = {navigation.GetCurrentPoint().id};
    for (int frame = 0; frame < 1000 && reached.size() < 10; ++frame) {
        Frames(1, 33);
        if (navigation.GetCurrentPoint().id != reached.back()) {
            reached.push_back(navigation.GetCurrentPoint().id);
        }
    }
    EXPECT_EQ(reached, (std::vector<int32_t>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1}));
    EXPECT_TRUE(navigation.IsActive());
    EXPECT_TRUE(listener->messages.empty());
}

// Mode 2 from the floor up the wall and onto the ceiling: at each new surface one message 6 with its normal, the
// up vector on that normal and the forward direction on along the crawl (up the wall, then along the ceiling).
TEST_F(WayPtNavigationTest, ACrawlerClimbsFromTheFloorUpTheWallOntoTheCeiling) {
    WayPtNavigationComponent& navigation = LoadWithCrawler(
        {{1, {2, kWallY, 0}, false, 2}, {2, {2, kWallY, kCeilingZ}, false, 3}, {3, {2, 4, kCeilingZ}, false, -1}}, {},
        {2, 1, 0}, 2);
    Start(navigation, 1);
    EXPECT_EQ(navigation.GetGoalKind(), WayPtNavigationComponent::kGoalClimb);
    const vector3df wall(0, -1, 0);
    const vector3df ceiling(0, 0, -1);
    std::vector<vector3df> ups;
    std::vector<vector3df> forwards;
    listener->onMessage = [&](int message) {
        if (message == WayPtNavigationComponent::kMessageSurfaceChanged) {
            ups.clear();
            forwards.clear();
        }
    };
    for (int frame = 0; frame < 400 && navigation.IsActive(); ++frame) {
        Frames(1, 33);
        ups.push_back(crawler->GetUpAxis());
        forwards.push_back(crawler->GetForwardAxis());
        if (listener->normals.size() == 1 && ups.size() == 1) {
            expectNear(ups.back(), wall);
            expectNear(forwards.back(), {0, 0, 1});
            EXPECT_NEAR(crawler->GetPosition().Y, kWallY, 1e-4f);
        }
    }
    ASSERT_EQ(listener->normals.size(), 2u);
    expectNear(listener->normals[0], wall);
    expectNear(listener->normals[1], ceiling);
    expectNear(crawler->GetUpAxis(), ceiling);
    expectNear(crawler->GetForwardAxis(), {0, -1, 0});
    EXPECT_NEAR(crawler->GetPosition().Z, kCeilingZ, 1e-4f);
    // It stops before the step that would cross the arrival plane through the last point.
    EXPECT_NEAR(crawler->GetPosition().Y, 4.0f, 0.066f);
    EXPECT_EQ(listener->Count(WayPtNavigationComponent::kMessageChainEnded), 1);
}

// Legs of no length, three crawlers side by side in one level: one standing on its last point, and two whose next
// point lies where they stand (crawling and straight). Goal planes face back along the crawler's forward direction
// and no direction is taken from a zero vector: each chain ends within two frames, and position, up and forward stay
// finite with the forward kept.
TEST_F(WayPtNavigationTest, LegsOfNoLengthKeepTheForwardDirection) {
    const struct {
        const char* name;
        int32_t id;
        int32_t mode;
        vector3df position;
        int32_t firstPoint;
    } crawlers[] = {
        {"crawl, on the last point", 501, 2, {4, 2, 0}, 1},
        {"crawl, next point on the same spot", 502, 2, {8, 2, 0}, 2},
        {"straight, next point on the same spot", 503, 0, {12, 2, 0}, 4},
    };
    std::vector<CComponentWayPtNavigation> records(std::size(crawlers));
    std::vector<SPlacement> placements;
    for (size_t i = 0; i < std::size(crawlers); ++i) {
        records[i].mode = crawlers[i].mode;
        placements.push_back({kCrawlerTemplate, crawlers[i].id, crawlers[i].position, {&records[i]}});
    }
    Load({{1, {4, 2, 0}, false, -1},
          {2, {8, 2, 0}, false, 3},
          {3, {8, 2, 0}, false, -1},
          {4, {12, 2, 0}, false, 5},
          {5, {12, 2, 0}, false, -1}},
         {}, placements);
    const auto finite = [](const vector3df& v) {
        return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
    };
    const auto navigationOf = [](CGameObject& object) -> WayPtNavigationComponent& {
        return *static_cast<WayPtNavigationComponent*>(object.GetComponent(WayPtNavigationComponent::kTypeId));
    };
    std::vector<WayPtListener*> listeners;
    for (const auto& leg : crawlers) {
        SCOPED_TRACE(leg.name);
        CGameObject* object = Object(leg.id);
        ASSERT_NE(object, nullptr);
        WayPtNavigationComponent& navigation = navigationOf(*object);
        listeners.push_back(new WayPtListener(object));
        object->AddComponent(listeners.back());
        navigation.AddListener(listeners.back());
        Start(navigation, leg.firstPoint);
        EXPECT_TRUE(finite(navigation.GetGoalPlane().normal));
        EXPECT_TRUE(finite(navigation.GetLegTarget()));
    }
    Frames(5, 33);
    for (size_t i = 0; i < std::size(crawlers); ++i) {
        const auto& leg = crawlers[i];
        SCOPED_TRACE(leg.name);
        CGameObject& object = *Object(leg.id);
        const WayPtNavigationComponent& navigation = navigationOf(object);
        EXPECT_FALSE(navigation.IsActive());
        EXPECT_EQ(listeners[i]->messages, std::vector<int>{WayPtNavigationComponent::kMessageChainEnded});
        EXPECT_TRUE(finite(object.GetPosition()));
        EXPECT_LE(object.GetPosition().getDistanceFrom(leg.position), 0.07f);
        expectNear(object.GetUpAxis(), {0, 0, 1});
        expectNear(object.GetForwardAxis(), {0, 1, 0});
        expectNear(navigation.GetForward(), {0, 1, 0});
        expectNear(navigation.GetGroundPlane().normal, {0, 0, 1});
    }
}

// A listener that asks for a turn of 500 ms onto the wall: with frames of 100 ms the up vector moves a fifth, a
// quarter, a third and a half of the way in the first four frames (the surface change's frame first) and lies on
// the wall's normal in the fifth.
TEST_F(WayPtNavigationTest, ATransitionOf500MsReachesTheNewNormalOnTheFifthFrame) {
    WayPtNavigationComponent& navigation = LoadWithCrawler(
        {{1, {2, kWallY, 0}, false, 2}, {2, {2, kWallY, 3}, false, -1}}, {}, {2, 1, 0}, 2);
    Start(navigation, 1);
    listener->onMessage = [&](int message) {
        if (message == WayPtNavigationComponent::kMessageSurfaceChanged) {
            navigation.SetTransitionTimeLeft(500);
        }
    };
    int frame = 0;
    while (listener->normals.empty() && frame++ < 100) {
        Frames(1, 100);
    }
    ASSERT_EQ(listener->normals.size(), 1u);
    const vector3df wall(0, -1, 0);
    const float expectedLeft[] = {400, 300, 200, 100, 0};
    for (int transition = 1; transition <= 5; ++transition) {
        SCOPED_TRACE(transition);
        if (transition > 1) {
            Frames(1, 100);
        }
        EXPECT_EQ(navigation.GetTransitionTimeLeft(), expectedLeft[transition - 1]);
        const float onNormal = crawler->GetUpAxis().dotProduct(wall);
        if (transition < 5) {
            EXPECT_LT(onNormal, 0.999f);
        } else {
            EXPECT_NEAR(onNormal, 1.0f, 1e-5f);
            EXPECT_NEAR(crawler->GetPosition().Y, kWallY, 1e-4f);
        }
    }
    EXPECT_EQ(listener->normals.size(), 1u);
}

// A crawler of the hall made here, whose animation has the root-motion node "root" under its scene node; its
// navigation in the mode.
WayPtNavigationComponent& WayPtNavigationTest::AnimatedCrawler(int32_t mode, const vector3df& position) {
    auto* object = new CGameObject(kCrawlerTemplate);
    const vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(-1));
    const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(-1));
    root->setName("root");
    node->addChild(root);
    object->AttachSceneNode(node);
    object->SetPosition(position);
    records.push_back(std::make_unique<CComponentAnimated>());
    auto* data = new CComponentWayPtNavigation;
    records.emplace_back(data);
    data->mode = mode;
    data->RootMotionNode = "root";
    for (IComponentData* record : {records[records.size() - 2].get(), records.back().get()}) {
        IComponent* component = CreateComponent(static_cast<uint32_t>(record->GetTypeId()), object, record);
        component->CreateData(nullptr);
        object->AddComponent(component);
    }
    object->Init(Zone(kHallZone));
    object->SetActive(true);
    object->LoadSceneNode();
    crawler = object;
    listener = new WayPtListener(crawler);
    crawler->AddComponent(listener);
    auto& navigation = *static_cast<WayPtNavigationComponent*>(object->GetComponent(WayPtNavigationComponent::kTypeId));
    navigation.AddListener(listener);
    return navigation;
}

// One table of the four modes, each given a frame of 33 ms and a root-motion message (translation (0.5, 0.25, 0.7),
// a quarter turn about z): modes 0 and 1 go straight for the point (+x) on the floor, by Speed x ms and by the
// message's y translation; modes 2 and 3 crawl along the agent's forward axis (+y), by Speed x ms and by the
// message's whole translation and (set free) its rotation. Each mode ignores the other motion source.
TEST_F(WayPtNavigationTest, EachModeMovesByItsOwnMotionSource) {
    Load({{1, {8, 2, 0}, false, -1}});
    const SRootMotionInfo motion{33, {0.5f, 0.25f, 0.7f}, vesk::test::axisAngle({0, 0, 1}, 90), {}};
    const struct {
        int32_t mode;
        vector3df moved;
        vector3df forward;
    } rows[] = {
        {0, {0.066f, 0, 0}, {0, 1, 0}},
        {1, {0.25f, 0, 0}, {0, 1, 0}},
        {2, {0, 0.066f, 0}, {0, 1, 0}},
        {3, {0.5f, 0.25f, 0.7f}, {-1, 0, 0}},
    };
    const vector3df start(2, 2, 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        WayPtNavigationComponent& navigation = AnimatedCrawler(row.mode, start);
        Start(navigation, 1);
        navigation.SetFreeRotation(true);
        navigation.Update(33);
        SRootMotionInfo message = motion;
        navigation.OnMessage(WayPtNavigationComponent::kMessageRootMotion, &message);
        expectNear(crawler->GetPosition() - start, row.moved);
        expectNear(crawler->GetForwardAxis(), row.forward);
    }
}

// The animation hears of the navigation as a root-motion listener exactly while it is in mode 1 or 3: entering
// mode 3 from 0 adds it once, 1 and 3 keep it, going back to 2 removes it; modes above 3 change nothing.
TEST_F(WayPtNavigationTest, RootMotionIsListenedToExactlyInModes1And3) {
    Load({{1, {8, 2, 0}, false, -1}});
    WayPtNavigationComponent& navigation = AnimatedCrawler(0, {2, 2, 0});
    const CListenerSet& listeners =
        static_cast<CAnimationComponent*>(crawler->GetComponent(COMPONENT_ANIMATED))->GetRootMotionListeners();
    const struct {
        int32_t mode;
        int listening;
    } steps[] = {{0, 0}, {3, 1}, {3, 1}, {1, 1}, {2, 0}, {5, 0}, {1, 0}, {0, 0}, {1, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        navigation.SetMode(step.mode);
        EXPECT_EQ(navigation.GetMode(), step.mode);
        ASSERT_EQ(listeners.GetCount(), step.listening);
        if (step.listening == 1) {
            EXPECT_EQ(listeners.Get(0), &navigation);
        }
    }
}

// Without an animation, mode 1 cannot move the agent: said once, and neither a frame nor a root-motion message
// moves it.
TEST_F(WayPtNavigationTest, ARootMotionModeWithoutAnAnimationSaysSoOnceAndStays) {
    WayPtNavigationComponent& navigation = LoadWithCrawler({{1, {8, 2, 0}, false, -1}}, {}, {2, 2, 0}, 1);
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    Start(navigation, 1);
    SRootMotionInfo motion{33, {0, 0.25f, 0}, {}, {}};
    for (int i = 0; i < 3; ++i) {
        navigation.OnMessage(WayPtNavigationComponent::kMessageRootMotion, &motion);
        Frames(1, 33);
    }
    navigation.StartMotion();
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    EXPECT_EQ(crawler->GetPosition(), vector3df(2, 2, 0));
    const std::string line = "[ai] object 500: waypoint mode 1 moves by root motion but the object has no animation";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
}

// A turn to 200 degrees about z from 0 is corrected once to -160 and runs the short way at 100 degrees a second,
// together with a turn of 30 degrees about x; it ends when all three axes are there.
TEST_F(WayPtNavigationTest, ATurnTargetHalfATurnAwayIsReachedTheShortWay) {
    WayPtNavigationComponent& navigation = LoadWithCrawler({{1, {8, 2, 0}, false, -1}}, {}, {2, 2, 0});
    navigation.TurnTo({30, 0, 200});
    Frames(1, 100);
    expectNear(navigation.GetTargetRotation(), {30, 0, -160});
    expectNear(crawler->GetRotation(), {10, 0, -10});
    Frames(14, 100);
    expectNear(crawler->GetRotation(), {30, 0, -150});
    EXPECT_TRUE(navigation.IsTurning());
    Frames(1, 100);
    expectNear(crawler->GetRotation(), {30, 0, -160});
    EXPECT_FALSE(navigation.IsTurning());
    // Corrected once only.
    expectNear(navigation.GetTargetRotation(), {30, 0, -160});
}

} // namespace
