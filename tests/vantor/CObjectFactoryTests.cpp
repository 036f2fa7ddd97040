/*
 * Checks which factory getObjectFactory answers and what a default factory makes. Constructing a
 * CObjectFactory changes that global answer and destroying it brings back the shared default, so
 * each test keeps its factories in a scope of its own. Products arrive through a Ptr passed by
 * reference or as a raw pointer that the caller must own.
 */
#include "vantor/CObjectFactory.h"

#include "vantor/collada/CTimelineController.h"
#include "vantor/collada/detail/CHardwareMatrixSkinTechnique.h"
#include "vantor/collada/detail/CSoftwareSkinTechnique.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace vantor;

TEST(CObjectFactory, WithoutAFactoryTheSameDefaultOneIsAnsweredEveryTime) {
    CObjectFactory* first = getObjectFactory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(getObjectFactory(), first);
}

TEST(CObjectFactory, TheLastFactoryConstructedIsCurrentUntilItIsDestroyed) {
    CObjectFactory* fallback = getObjectFactory();
    {
        CObjectFactory first;
        EXPECT_EQ(getObjectFactory(), &first);
        auto second = std::make_unique<CObjectFactory>();
        EXPECT_EQ(getObjectFactory(), second.get());
        second.reset();
        // Nothing answers a destroyed factory.
        EXPECT_NE(getObjectFactory(), static_cast<CObjectFactory*>(nullptr));
        // The factories do not form a stack: the first one is still alive, yet the default is
        // answered and not the first.
        EXPECT_EQ(getObjectFactory(), fallback);
    }
    EXPECT_EQ(getObjectFactory(), fallback);
}

TEST(CObjectFactory, DefaultProducts) {
    CObjectFactory factory;

    Ptr<scene::CSceneManager> sceneManager;
    factory.createSceneManager(nullptr, nullptr, sceneManager);
    ASSERT_NE(sceneManager, nullptr);
    ASSERT_NE(sceneManager->getCuller(), nullptr);
    EXPECT_EQ(sceneManager->getCuller()->getReferenceCount(), 1); // the scene manager's own reference

    Ptr<IReferenceCounted> first(new scene::CSceneGraphCuller);
    factory.createSceneManager(nullptr, nullptr, first.get(), nullptr, sceneManager);
    EXPECT_EQ(sceneManager->getCuller()->getReferenceCount(), 1);
    // One reference is the test's and one is kept on behalf of the new scene manager. The culler's
    // count of 1 above shows that this object did not become the culler, although it is of that
    // type.
    EXPECT_EQ(first->getReferenceCount(), 2);

    Ptr<IReferenceCounted> reserved(first);
    // Passed in non-null, so the null afterwards proves that the call clears it.
    factory.createReservedObject(reserved);
    EXPECT_EQ(reserved, nullptr);

    Ptr<collada::CTimelineController> timeline;
    factory.createTimelineController(timeline);
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->getSpeed(), 1.0f);
    EXPECT_TRUE(timeline->isLooping());

    std::unique_ptr<collada::detail::ISkinTechnique> software(factory.createSoftwareSkinTechnique(nullptr, nullptr));
    std::unique_ptr<collada::detail::ISkinTechnique> hardware(factory.createHardwareSkinTechnique(nullptr, nullptr));
    EXPECT_TRUE(software->isSoftware());
    EXPECT_FALSE(hardware->isSoftware());
}

} // namespace
