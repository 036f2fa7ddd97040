#pragma once

#include "bkf/App.h"
#include "tests/support/Recording2DDriver.h"
#include "vantor/GUIEvent.h"
#include "vantor/gui/CDefaultGUIElementFactory.h"
#include "vantor/gui/CGUIEnvironment.h"
#include "vantor/gui/IGUIElement.h"
#include "vantor/gui/IGUIFont.h"

#include <cwchar>
#include <functional>
#include <vector>

namespace tests::gui {

class GUITestApp : public bkf::App {
public:
    bool OnEvent(bkf::CoreEvent::DataType&) override { return false; }
};

// An element noting every GUI event kind it receives (with the caller) and every framework event type;
// answers can veto chosen kinds, and a hook runs inside OnEvent.
class RecordingElement : public vantor::gui::IGUIElement {
public:
    RecordingElement(vantor::gui::IGUIEnvironment* environment, vantor::gui::IGUIElement* parent,
                     const vantor::core::rect<int32_t>& rectangle, int32_t id = -1)
        : IGUIElement(vantor::gui::EGUIET_BUTTON, environment, parent, id, rectangle) {}

    struct SGUIEventSeen {
        int32_t kind;
        vantor::gui::IGUIElement* caller;
        vantor::gui::IGUIElement* element;
    };

    bool OnEvent(bkf::CoreEvent::DataType& event) override {
        vantor::GUIEvent gui;
        if (vantor::GUIEvent::fromRecord(event, gui)) {
            guiEvents.push_back({gui.EventType, gui.Caller, gui.Element});
            if (onEvent) {
                onEvent(*this);
            }
            for (const int32_t kind : vetoed) {
                if (kind == gui.EventType) {
                    return true;
                }
            }
            return IGUIElement::OnEvent(event); // on up the tree
        }
        frameworkEvents.push_back(event.type);
        if (onEvent) {
            onEvent(*this);
        }
        return consumesInput;
    }

    std::vector<int32_t> kinds() const {
        std::vector<int32_t> out;
        for (const SGUIEventSeen& seen : guiEvents) {
            out.push_back(seen.kind);
        }
        return out;
    }

    std::vector<SGUIEventSeen> guiEvents;
    std::vector<uint16_t> frameworkEvents;
    std::vector<int32_t> vetoed;
    bool consumesInput = false;
    std::function<void(RecordingElement&)> onEvent;
};

// Makes plain elements of every type name the engine knows, as the widgets' factory will: layouts of any type
// load through it.
class PlainElementFactory : public vantor::gui::IGUIElementFactory {
public:
    explicit PlainElementFactory(vantor::gui::IGUIEnvironment* environment) : m_environment(environment) {}
    vantor::Ptr<vantor::gui::IGUIElement> createElement(vantor::gui::E_GUI_ELEMENT_TYPE type,
                                                        const vantor::Ptr<vantor::gui::IGUIElement>& parent) override {
        if (type >= vantor::gui::EGUIET_COUNT) {
            return nullptr;
        }
        vantor::gui::IGUIElement* under = parent != nullptr ? parent.get() : m_environment->getRoot().get();
        return new vantor::gui::IGUIElement(type, m_environment, under, -1, {0, 0, 10, 10});
    }
    vantor::Ptr<vantor::gui::IGUIElement> createElement(const char* typeName,
                                                        const vantor::Ptr<vantor::gui::IGUIElement>& parent) override {
        return createElement(vantor::gui::CDefaultGUIElementFactory::typeOfName(typeName), parent);
    }
    int32_t getCreatableTypeCount() const override { return vantor::gui::EGUIET_COUNT; }
    vantor::gui::E_GUI_ELEMENT_TYPE getCreatableType(uint32_t index) const override {
        return static_cast<vantor::gui::E_GUI_ELEMENT_TYPE>(index);
    }
    const char* getCreatableTypeName(uint32_t index) const override {
        return index < vantor::gui::EGUIET_COUNT ? vantor::gui::GetGUIElementTypeNames()[index] : nullptr;
    }
    const char* getCreatableTypeName(vantor::gui::E_GUI_ELEMENT_TYPE type) const override {
        return getCreatableTypeName(static_cast<uint32_t>(type));
    }

private:
    vantor::gui::IGUIEnvironment* m_environment;
};

// A font whose every character is 10 pixels wide and every line 12 high; it draws nothing.
class FixedFont : public vantor::gui::IGUIFont {
public:
    static constexpr int32_t kCharWidth = 10;
    static constexpr int32_t kLineHeight = 12;
    void draw(const wchar_t*, const vantor::core::rect<int>&, vantor::video::SColor, bool, bool,
              const vantor::core::rect<int>*) override {}
    vantor::core::dimension2d<int32_t> getTextDimension(const wchar_t* text) const override {
        return {static_cast<int32_t>(std::wcslen(text)) * kCharWidth, kLineHeight};
    }
};

// A pointer or key record as the framework's input devices write them.
inline bkf::CoreEvent::DataType pointerEvent(uint16_t type, int16_t x, int16_t y, int32_t button = 0) {
    bkf::CoreEvent::DataType event;
    event.type = type;
    event.payload.input.index = button;
    event.payload.input.pointer.x = x;
    event.payload.input.pointer.y = y;
    return event;
}

inline bkf::CoreEvent::DataType keyEvent(uint16_t type, int32_t key, uint32_t modifiers = 0) {
    bkf::CoreEvent::DataType event;
    event.type = type;
    event.payload.input.key.key = key;
    event.payload.input.key.modifiers = modifiers;
    return event;
}

// A GUI environment over a device whose null driver (256 x 256) records its 2-D drawing.
struct GUITestEnvironment {
    // The operator gives the environment a clipboard; none by default.
    explicit GUITestEnvironment(const vantor::Ptr<vantor::ISystemOperator>& systemOperator = nullptr)
        : device(new tests::Recording2DDevice),
          environment(
              new vantor::gui::CGUIEnvironment(device->getFileSystem(), device->getVideoDriver(), systemOperator)) {
        device->recorder->allowAnyTextureSize();
    }
    ~GUITestEnvironment() { environment = nullptr; }

    RecordingElement* add(const vantor::core::rect<int32_t>& rectangle, vantor::gui::IGUIElement* parent = nullptr,
                          int32_t id = -1) {
        auto* element =
            new RecordingElement(environment.get(), parent != nullptr ? parent : environment.get(), rectangle, id);
        return element; // the parent's list holds it
    }

    GUITestApp app;
    vantor::Ptr<tests::Recording2DDevice> device;
    vantor::Ptr<vantor::gui::CGUIEnvironment> environment;
};

} // namespace tests::gui
