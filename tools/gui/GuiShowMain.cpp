// guishow: plays a GUI layout of the bundle by scripted touches and typing on the engine device, headless on
// OpenGL ES (Mesa), writing each frame as a picture and logging every GUI event that reaches the root:
//   [gui] GUI_EVENT_BUTTON_CLICKED id 5
// (scroll bars add their value). A layout or script that cannot be read ends the run with status 1.
#include "bkf/App.h"
#include "bkf/CreationSettings.h"
#include "bkf/GenericGLView.h"
#include "bkf/Globals.h"
#include "bkf/input/Keyboard.h"
#include "platform/app/InputScript.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"
#include "tools/gui/GuiEventNames.h"
#include "tools/gui/GuiSampleLayout.h"
#include "tools/gui/GuiShowOptions.h"
#include "vantor/CBkfDevice.h"
#include "vantor/GUIEvent.h"
#include "vantor/gui/IGUIElement.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIScrollBar.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IXMLReader.h"
#include "vantor/os/Timer.h"
#include "vantor/video/IVideoDriver.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

using tools::gui::GuiSampleLayout;
using tools::gui::GuiShowOptions;

// The application: hears the GUI events that reach the environment's root and logs them.
class GuiShowApp : public bkf::App {
public:
    bool OnEvent(bkf::CoreEvent::DataType& event) override {
        vantor::GUIEvent gui;
        if (!vantor::GUIEvent::fromRecord(event, gui) || gui.Caller == nullptr) {
            return false;
        }
        if (gui.EventType == vantor::gui::GUI_EVENT_SCROLL_BAR_CHANGED &&
            gui.Caller->getType() == vantor::gui::EGUIET_SCROLL_BAR) {
            std::printf("[gui] %s id %d value %d\n", tools::gui::GuiEventName(gui.EventType), gui.Caller->getId(),
                        static_cast<vantor::gui::IGUIScrollBar*>(gui.Caller)->getValue());
        } else if (gui.EventType != vantor::gui::GUI_EVENT_HOVERED && gui.EventType != vantor::gui::GUI_EVENT_LEFT &&
                   gui.EventType != vantor::gui::GUI_EVENT_FOCUSED &&
                   gui.EventType != vantor::gui::GUI_EVENT_FOCUS_LOST) {
            std::printf("[gui] %s id %d\n", tools::gui::GuiEventName(gui.EventType), gui.Caller->getId());
        }
        std::fflush(stdout);
        return false;
    }
};

bkf::CoreEvent::DataType pointerEvent(uint16_t type, double x, double y) {
    bkf::CoreEvent::DataType event;
    event.type = type;
    event.payload.input.index = 0; // the primary button
    event.payload.input.pointer.x = static_cast<int16_t>(x);
    event.payload.input.pointer.y = static_cast<int16_t>(y);
    return event;
}

// The keyboard's key for a character (a letter's key for either case), 0 for one it has no key for; the record
// carries the character itself ahead of the key.
bkf::CoreEvent::DataType keyEvent(uint16_t type, char character) {
    int key = 0;
    for (int candidate = 0; candidate < bkf::Keyboard::kKeyCount; ++candidate) {
        if (bkf::Keyboard::GetKeyChar(candidate) == std::tolower(static_cast<unsigned char>(character))) {
            key = candidate;
            break;
        }
    }
    bkf::CoreEvent::DataType event;
    event.type = type;
    event.payload.input.index = static_cast<unsigned char>(character);
    event.payload.input.key.key = key;
    event.payload.input.key.modifiers = 0;
    return event;
}

// Hands the frame's steps to the environment: touches as the primary button at the same pixel, typing as a key
// press and release per character.
void playSteps(const std::vector<platform::app::InputStep>& steps, std::size_t& next, uint64_t frame,
               vantor::gui::IGUIEnvironment& environment) {
    using platform::app::InputAction;
    for (; next < steps.size() && steps[next].frame <= frame; ++next) {
        const platform::app::InputStep& step = steps[next];
        const auto send = [&](bkf::CoreEvent::DataType event) { environment.OnEvent(event); };
        switch (step.action) {
        case InputAction::TouchBegan:
            send(pointerEvent(bkf::CoreEvent::IET_MOUSE_BTN_DOWN, step.values[0], step.values[1]));
            break;
        case InputAction::TouchMoved:
            send(pointerEvent(bkf::CoreEvent::IET_MOUSE_MOVED, step.values[0], step.values[1]));
            break;
        case InputAction::TouchEnded:
        case InputAction::TouchCancelled:
            send(pointerEvent(bkf::CoreEvent::IET_MOUSE_BTN_UP, step.values[0], step.values[1]));
            break;
        case InputAction::Type:
            for (const char character : step.answer) {
                send(keyEvent(bkf::CoreEvent::IET_KEY_PRESSED, character));
                send(keyEvent(bkf::CoreEvent::IET_KEY_RELEASED, character));
            }
            break;
        default:
            break; // steps of the game (sensors, life cycle) mean nothing here
        }
    }
}

// Whether the layout file runs to the end of its root element. The environment keeps what a file cut short holds,
// which a run must not play as if it were the layout.
bool LayoutIsWhole(vantor::io::IFileSystem& files, const char* name) {
    const vantor::Ptr<vantor::io::IXMLReaderWide> reader = files.createWideXMLReader(name);
    if (reader == nullptr) {
        return false;
    }
    std::wstring lastEnd;
    while (reader->readNode()) {
        if (reader->getNodeKind() == vantor::io::EXNK_ELEMENT_END) {
            lastEnd = reader->getElementName();
        }
    }
    return lastEnd == L"vantor_gui";
}

int fail(const std::string& message) {
    std::fprintf(stderr, "guishow: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    GuiShowOptions options;
    std::string error;
    if (!tools::gui::ParseGuiShowOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "guishow: %s\n%s", error.c_str(), tools::gui::GuiShowUsage());
        return 1;
    }
    std::vector<platform::app::InputStep> steps;
    if (!options.input.empty() && !platform::app::LoadInputScript(options.input, steps, error)) {
        return fail(error);
    }
    const std::filesystem::path bundle = std::filesystem::absolute(options.sandbox) / "Vesk3.app";
    if (!std::filesystem::is_directory(bundle)) {
        return fail("no bundle at " + bundle.string());
    }

    GuiShowApp app;
    // This thread draws: GL names are made and deleted here at once.
    bkf::GetGlobals()->threadRegistry.SetRenderThread(pthread_self());
    app.GetFs().SetDataPath((bundle.string() + "/").c_str());
    bkf::CreationSettings settings;
    settings.width = GuiSampleLayout::kScreenWidth;
    settings.height = GuiSampleLayout::kScreenHeight;
    settings.driverMask = 2; // OpenGL ES 2.0
    settings.colorBits = 32;
    settings.depthBits = 24;
    std::shared_ptr<platform::gl::EAGLContext> context =
        platform::gl::EAGLContext::initWithAPI(platform::gl::EAGLRenderingAPI::OpenGLES2);
    if (context == nullptr) {
        return fail("no OpenGL ES 2.0 context on this machine");
    }
    const auto view = std::make_shared<bkf::GenericGLView>();
    view->setCreationSettings(&settings);
    view->setContext(context);
    view->initWithFrame(platform::app::CGRect{0, 0, static_cast<float>(settings.width),
                                              static_cast<float>(settings.height)});
    view->bind();
    app.GetCreationSettings() = settings;

    vantor::Ptr<vantor::CDevice> device = vantor::createDevice(app);
    if (device == nullptr || device->getGUIEnvironment() == nullptr) {
        return fail("the engine device could not be made");
    }
    vantor::video::IVideoDriver* driver = device->getVideoDriver();
    vantor::gui::IGUIEnvironment& environment = *device->getGUIEnvironment();
    if (!LayoutIsWhole(*device->getFileSystem(), options.layout.c_str()) ||
        !environment.loadLayout(options.layout.c_str())) {
        return fail("the layout " + options.layout + " cannot be read");
    }
    if (!options.frameOutput.empty()) {
        std::error_code made;
        std::filesystem::create_directories(options.frameOutput, made);
        view->eaglLayer()->setFrameOutputDirectory(std::filesystem::absolute(options.frameOutput).string());
    }

    std::size_t next = 0;
    for (uint64_t frame = 0; frame < options.frames; ++frame) {
        if (options.virtualTime) {
            vantor::os::Timer::setTime(static_cast<uint32_t>(frame * 1000 / 60));
        } else {
            vantor::os::Timer::tick();
        }
        playSteps(steps, next, frame, environment);
        view->bind();
        driver->beginScene(0);
        driver->setClearColor(vantor::video::SColor(40, 44, 52, 255));
        driver->clearBuffers(vantor::video::ECB_COLOR | vantor::video::ECB_DEPTH);
        driver->beginScene2D();
        environment.drawElements();
        driver->endScene2D();
        driver->endScene();
        view->flush();
    }
    device = nullptr;
    return 0;
}
