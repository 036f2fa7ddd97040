#pragma once

#include "Menu/CMenuContainer.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuScreen2d.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/IMenuObject.h"
#include "Menu/MenuObjectFactory.h"
#include "Menu/MenuTemplate.h"
#include "Objects/Records/CComponentMenuFonts.h"
#include "Objects/Records/CComponentMenuSprites.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace menutest {

// Kinds the recording objects are registered for (a text and a list).
constexpr int32_t kWidgetKind = 31013;
constexpr int32_t kGroupKind = 31010;

// What the recording objects did, in order: "<id> <what>".
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// A touch point as the notes show it: "x,y" in whole pixels.
inline std::string Point(float x, float y) {
    return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
}

inline void Note(const IMenuObject& object, const std::string& what) {
    Calls().push_back(std::to_string(object.GetId()) + " " + what);
}

// The record of the recording widget: a font list, the two sprite ids, the visible flag, id and parent.
struct CTemplateMenuRecording {
    CComponentMenuFonts fonts;
    CComponentMenuSprites sprites;
    bool visible = false;
    int32_t id = 0;
    int32_t parentId = 0;

    static constexpr auto Fields() {
        using T = CTemplateMenuRecording;
        return RecordFields<&T::fonts, &T::sprites, &T::visible, &T::id, &T::parentId>();
    }
};

// One finger step of a touch sequence: 'b' began, 'm' moved, 'e' ended, at (x, y).
struct TouchStep {
    char kind;
    float x;
    float y;
};

// Hands the steps to the object in order.
inline void PlayTouches(IMenuObject& object, const std::vector<TouchStep>& steps) {
    for (const TouchStep& step : steps) {
        if (step.kind == 'b') {
            object.OnTouchBegan(step.x, step.y);
        } else if (step.kind == 'm') {
            object.OnTouchMoved(step.x, step.y);
        } else {
            object.OnTouchEnded(step.x, step.y);
        }
    }
}

// Notes every touch the menu object hears.
template <class Base> class TouchNotes : public Base {
public:
    using Base::Base;

    void OnTouchBegan(float x, float y) override { Note(*this, "began " + Point(x, y)); }
    void OnTouchEnded(float x, float y) override { Note(*this, "ended " + Point(x, y)); }
    void OnTouchMoved(float x, float y) override { Note(*this, "moved " + Point(x, y)); }
    void OnTouchCancelled() override { Note(*this, "cancelled"); }
    void OnTwoTouchBegan(float x1, float y1, float x2, float y2) override {
        Note(*this, "two began " + Point(x1, y1) + " " + Point(x2, y2));
    }
    void OnTwoTouchEnded(float x1, float y1, float x2, float y2) override {
        Note(*this, "two ended " + Point(x1, y1) + " " + Point(x2, y2));
    }
    void OnTwoTouchMoved(float x1, float y1, float x2, float y2) override {
        Note(*this, "two moved " + Point(x1, y1) + " " + Point(x2, y2));
    }
};

// A plain widget that notes its updates, draws, commands and touches; a test may give it a hook run at
// each Update, as a script hook would be. Its visual is made on request.
class RecordingWidget : public TouchNotes<IMenuObject> {
public:
    static constexpr size_t kFontsNeeded = 2;

    explicit RecordingWidget(int32_t kind = kWidgetKind) : TouchNotes<IMenuObject>(kind) {}
    RecordingWidget(const RecordingWidget&) = default;

    bool Load(CDataStream& stream) override {
        CTemplateMenuRecording record;
        if (!ReadMenuTemplate(stream, record, "recording", kFontsNeeded)) {
            return false;
        }
        SetId(record.id);
        if (CMenuContainer* parent = FindGroupById(record.parentId)) {
            parent->AddChild(this);
        }
        SetVisible(record.visible);
        fonts = record.fonts.fonts.size();
        return true;
    }
    void Update(int dtMs) override {
        Note(*this, "update " + std::to_string(dtMs));
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    void Draw() override { Note(*this, "draw"); }
    void OnCommand(const std::string& command, int value) override {
        Note(*this, "command " + command + " " + std::to_string(value));
    }

    void MakeVisual() { SetVisual(std::make_unique<CMenuSpriteAnim>(this)); }
    using IMenuObject::GetHookRef;
    using IMenuObject::StartHook;

    std::function<void(RecordingWidget&)> onUpdate;
    size_t fonts = 0;
};

// A container that notes its own updates; a slide-like container (kind 118) also places its children's
// visuals.
class RecordingGroup : public CMenuContainer, public IMenuChildOrigin {
public:
    explicit RecordingGroup(int32_t kind = kGroupKind) : CMenuContainer(kind) {}
    RecordingGroup(const RecordingGroup&) = default;

    void Update(int dtMs) override {
        Note(*this, "group update");
        CMenuContainer::Update(dtMs);
    }
    float GetChildOriginX() const override { return originX; }
    float GetChildOriginY() const override { return originY; }
    uint8_t GetChildAlpha() const override { return alpha; }

    float originX = 0.0f;
    float originY = 0.0f;
    uint8_t alpha = 255;
};

// A screen that notes its updates (as a group does), its touches and its moves on the stack.
class RecordingScreen : public TouchNotes<CMenuScreen> {
public:
    void Update(int dtMs) override {
        Note(*this, "group update");
        TouchNotes<CMenuScreen>::Update(dtMs);
    }
    void OnPop() override { Note(*this, "pop"); }
};

// The recording classes registered with the factory, a manager, the clone counter at its start and an
// empty call list; afterwards the product's registrations again.
class MenuObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMenuObjectRegistrations();
        RegisterMenuObject<RecordingWidget>(kWidgetKind);
        RegisterMenuObject<RecordingGroup>(kGroupKind);
        IMenuObject::ResetCloneCounter();
        Calls().clear();
        manager = std::make_unique<CMenuManager>();
    }
    void TearDown() override {
        manager.reset();
        ClearMenuObjectRegistrations();
        Calls().clear();
    }

    // A widget with that id added to the group.
    static RecordingWidget* AddWidget(CMenuContainer& group, int32_t id) {
        auto* widget = new RecordingWidget;
        widget->SetId(id);
        group.AddChild(widget);
        return widget;
    }
    static RecordingGroup* AddGroup(CMenuContainer& group, int32_t id) {
        auto* child = new RecordingGroup;
        child->SetId(id);
        group.AddChild(child);
        return child;
    }
    // A screen with that id handed to the manager.
    RecordingScreen* AddScreen(int32_t id) {
        auto screen = std::make_unique<RecordingScreen>();
        screen->SetId(id);
        RecordingScreen* held = screen.get();
        manager->AddLoadedScreen(std::move(screen));
        return held;
    }

    std::unique_ptr<CMenuManager> manager;
};

} // namespace menutest
