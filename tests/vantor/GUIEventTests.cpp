#include "vantor/GUIEvent.h"

#include "bkf/App.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class GUIEventTestApp : public bkf::App {
public:
    bool OnEvent(bkf::CoreEvent::DataType&) override { return false; }
};

TEST(GUIEvent, TheTypeIsRegisteredOncePerEventManager) {
    for (int application = 0; application < 2; ++application) {
        GUIEventTestApp app;
        const vantor::GUIEvent first;
        const vantor::GUIEvent second;
        EXPECT_EQ(first.type, second.type);
        const bkf::EventManager::TypeInfo* info = app.GetEventManager().GetTypeInfo(first.type);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name, "vantor::GUIEvent");
        EXPECT_EQ(info->recordSize, 16);
        EXPECT_EQ(first.flags, 0);
        EXPECT_EQ(first.field0, 0);
        EXPECT_EQ(first.field1, 0);
        EXPECT_EQ(first.kind, -1);

        // The record travels through the framework's queue whole.
        bkf::CoreEvent::DataType event;
        std::memcpy(static_cast<void*>(&event), &first, sizeof first);
        app.GetEventManager().PostEvent(event);
        EXPECT_EQ(app.GetEventManager().GetQueuedCount(), 1u);
    }
}

} // namespace
