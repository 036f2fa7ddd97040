/*
 * Checks that a GUIEvent registers its type with the application's event manager and survives the
 * trip into a generic event record and back. An application object has to exist before an event is
 * made, because the type id comes from its event manager.
 */
#include "vantor/GUIEvent.h"

#include "bkf/App.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class GUIEventTestApp : public bkf::App {
public:
    bool OnEvent(bkf::CoreEvent::DataType&) override { return false; }
};

TEST(GUIEvent, TheTypeIsRegisteredOncePerEventManager) {
    // The second pass has a new application and event manager, so an id remembered from the first
    // pass without registering again would fail the lookup.
    for (int application = 0; application < 2; ++application) {
        GUIEventTestApp app;
        const vantor::GUIEvent first;
        const vantor::GUIEvent second;
        EXPECT_EQ(first.type, second.type);
        const bkf::EventManager::TypeInfo* info = app.GetEventManager().GetTypeInfo(first.type);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name, "vantor::GUIEvent");
        EXPECT_EQ(info->recordSize, static_cast<int>(sizeof(vantor::GUIEvent)));
        EXPECT_EQ(first.flags, 0);
        EXPECT_EQ(first.Caller, nullptr);
        EXPECT_EQ(first.Element, nullptr);
        EXPECT_EQ(first.EventType, -1);
    }
}

TEST(GUIEvent, ARecordCarriesItsPointersAndOnlyGUIEventsReadBack) {
    GUIEventTestApp app;
    vantor::GUIEvent sent;
    // An invented address that is only compared, never dereferenced. It needs more than 32 bits,
    // so a truncated pointer would show.
    auto* caller = reinterpret_cast<vantor::gui::IGUIElement*>(uintptr_t{0x1234567890});
    sent.Caller = caller;
    sent.EventType = vantor::gui::GUI_EVENT_TAB_CHANGED;
    const bkf::CoreEvent::DataType record = sent.toRecord();
    vantor::GUIEvent read;
    ASSERT_TRUE(vantor::GUIEvent::fromRecord(record, read));
    EXPECT_EQ(read.Caller, caller);
    EXPECT_EQ(read.Element, nullptr);
    EXPECT_EQ(read.EventType, 17);

    const bkf::CoreEvent::DataType other = bkf::CoreEvent::MakeSystemEvent(1);
    EXPECT_FALSE(vantor::GUIEvent::fromRecord(other, read));
    EXPECT_EQ(read.Caller, caller) << "left untouched";
}

} // namespace
