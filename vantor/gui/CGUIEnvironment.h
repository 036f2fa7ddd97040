#pragma once

#include "vantor/GUIEvent.h"
#include "vantor/ISystemOperator.h"
#include "vantor/core/stringc.h"
#include "vantor/gui/IGUIElement.h"
#include "vantor/gui/IGUIElementFactory.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUISpriteBank.h"

#include <vector>

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::gui {

class CGUIBuiltInFont;
class CGUITTFace;

// The GUI environment, which is also the root element of its tree (type 23, the size of the render target,
// a tab group of its own). The engine device registers it for the framework's key and pointer events; it
// sends pointer events to the focused or hovered element and keys to the focused one, moves the focus with
// Tab, and passes GUI events that climb up to the root on to the application's event manager.
class CGUIEnvironment : public IGUIElement, public IGUIEnvironment {
public:
    static constexpr int32_t kTabKey = 53;
    // Modifier bits of key events: bit 0 moves between tab groups, bit 2 reverses the direction.
    static constexpr uint32_t kGroupModifier = 1;
    static constexpr uint32_t kReverseModifier = 4;
    static constexpr uint32_t kToolTipLaunchMs = 1000;
    static constexpr uint32_t kToolTipRelaunchMs = 500;
    // Layout elements nested deeper than this are skipped whole, so that a hostile file cannot exhaust the stack.
    static constexpr uint32_t kMaxLayoutDepth = 256;

    CGUIEnvironment(const Ptr<io::IFileSystem>& fileSystem, const Ptr<video::IVideoDriver>& driver,
                    const Ptr<ISystemOperator>& systemOperator);
    ~CGUIEnvironment() override;

    void drawElements() override;
    bool setFocus(const Ptr<IGUIElement>& element) override;
    Ptr<IGUIElement> getFocus() const override { return Focus; }
    bool removeFocus(const Ptr<IGUIElement>& element) override;
    bool hasFocus(const IGUIElement* element) const override { return Focus.get() == element; }
    video::IVideoDriver* getDriver() const override { return Driver.get(); }
    io::IFileSystem* getFileSystem() const override { return FileSystem.get(); }
    ISystemOperator* getOperator() const override { return Operator.get(); }
    void clear() override;
    Ptr<IGUIElement> findElementById(int32_t id, const Ptr<IGUIElement>& start) override;
    Ptr<IGUIElement> findElementByName(const char* name, const Ptr<IGUIElement>& start) override;
    Ptr<IGUISpriteBank> getSpriteBank(const char* name) override;
    Ptr<IGUISpriteBank> createSpriteBank(const char* name) override;
    Ptr<IGUIFont> getFont(const char* fileName) override;
    Ptr<IGUIFont> getDefaultFont() override;
    Ptr<IGUIFont> getTrueTypeFont(const char* fileName, uint32_t pixelSize) override;
    Ptr<IGUIFont> getTrueTypeFont(const Ptr<io::IReadFile>& file, uint32_t pixelSize) override;
    bool removeTrueTypeFont(const char* fileName, uint32_t pixelSize) override;
    bool removeTrueTypeFont(const Ptr<io::IReadFile>& file, uint32_t pixelSize) override;
    bool removeTrueTypeFace(const char* fileName) override;
    bool removeTrueTypeFace(const Ptr<io::IReadFile>& file) override;
    Ptr<IGUISkin> getSkin() const override { return Skin; }
    void setSkin(const Ptr<IGUISkin>& skin) override { Skin = skin; }
    Ptr<IGUISkin> createSkin(E_GUI_SKIN_TYPE type) override;
    Ptr<IGUIElement> getRoot() override { return this; }
    Ptr<IGUIElementFactory> getDefaultFactory() const override { return getFactory(0); }
    void addFactory(const Ptr<IGUIElementFactory>& factory) override;
    uint32_t getFactoryCount() const override { return static_cast<uint32_t>(Factories.size()); }
    Ptr<IGUIElementFactory> getFactory(uint32_t index) const override;
    Ptr<IGUIElement> addElement(const char* typeName, const Ptr<IGUIElement>& parent) override;
    Ptr<IGUIButton> addButton(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                              int32_t id = -1, const wchar_t* text = nullptr,
                              const wchar_t* toolTipText = nullptr) override;
    Ptr<IGUIScrollBar> addScrollBar(bool horizontal, const core::rect<int32_t>& rectangle,
                                    const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) override;
    Ptr<IGUICheckBox> addCheckBox(bool checked, const core::rect<int32_t>& rectangle,
                                  const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1,
                                  const wchar_t* text = nullptr) override;
    Ptr<IGUIEditBox> addEditBox(const wchar_t* text, const core::rect<int32_t>& rectangle, bool border = true,
                                const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) override;
    Ptr<IGUIListBox> addListBox(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                                int32_t id = -1, bool drawBackground = false) override;
    Ptr<IGUIContextMenu> addContextMenu(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                                        int32_t id = -1) override;
    Ptr<IGUIContextMenu> addMenu(const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) override;
    Ptr<IGUIComboBox> addComboBox(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                                  int32_t id = -1) override;
    Ptr<IGUIWindow> addWindow(const core::rect<int32_t>& rectangle, bool modal = false, const wchar_t* text = nullptr,
                              const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) override;
    Ptr<IGUIElement> addModalScreen(const Ptr<IGUIElement>& parent) override;
    Ptr<IGUIWindow> addMessageBox(const wchar_t* caption, const wchar_t* text = nullptr, bool modal = true,
                                  int32_t flags = 1, const Ptr<IGUIElement>& parent = nullptr,
                                  int32_t id = -1) override;
    Ptr<IGUIStaticText> addStaticText(const wchar_t* text, const core::rect<int32_t>& rectangle, bool border = false,
                                      bool wordWrap = true, const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1,
                                      bool fillBackground = false) override;
    Ptr<IGUIImage> addImage(const Ptr<video::ITexture>& image, const core::vector2d<int32_t>& position,
                            bool useAlphaChannel = true, const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1,
                            const wchar_t* text = nullptr) override;
    Ptr<IGUIImage> addImage(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                            int32_t id = -1, const wchar_t* text = nullptr) override;
    Ptr<IGUISpinBox> addSpinBox(const wchar_t* text, const core::rect<int32_t>& rectangle,
                                const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) override;
    Ptr<IGUIInOutFader> addInOutFader(const core::rect<int32_t>* rectangle = nullptr,
                                      const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) override;
    Ptr<IGUITabControl> addTabControl(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                                      bool fillBackground = false, bool border = true, int32_t id = -1) override;
    Ptr<IGUITab> addTab(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                        int32_t id = -1) override;
    Ptr<IGUIToolBar> addToolBar(const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) override;
    Ptr<IGUITable> addTable(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                            int32_t id = -1, bool drawBackground = false) override;
    Ptr<IGUIColorSelectDialog> addColorSelectDialog(const wchar_t* title = nullptr, bool modal = true,
                                                    const Ptr<IGUIElement>& parent = nullptr,
                                                    int32_t id = -1) override;
    Ptr<IGUIFileOpenDialog> addFileOpenDialog(const wchar_t* title = nullptr, bool modal = true,
                                              const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) override;
    Ptr<IGUIMeshViewer> addMeshViewer(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                                      int32_t id = -1, const wchar_t* text = nullptr) override;
    bool saveLayout(const char* fileName, const Ptr<IGUIElement>& start = nullptr) override;
    bool saveLayout(io::IWriteFile* file, const Ptr<IGUIElement>& start = nullptr) override;
    bool loadLayout(const char* fileName, const Ptr<IGUIElement>& parent = nullptr) override;
    bool loadLayout(io::IReadFile* file, const Ptr<IGUIElement>& parent = nullptr) override;
    void writeElement(io::IXMLWriter* writer, const Ptr<IGUIElement>& element) override;
    void readElement(io::IXMLReaderWide* reader, const Ptr<IGUIElement>& parent) override;

    // The root's attributes in a layout: the skin's type ("Skin") and values; reading them also resets the
    // root to the render target's size.
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // The framework's events and the GUI events that reach the root.
    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    // Passes the time to the tree.
    void postRender(uint32_t timeMs) override;

    // The built-in "#DefaultFont", loaded on the first call (with texture warm-up off) and entered in Fonts;
    // null, logged once, when it cannot load.
    Ptr<IGUIFont> getBuiltInFont();

    // The element under the pointer (the root over bare background); null outside the root.
    IGUIElement* getHovered() const { return HoveredElement; }
    // The tab stop Tab moves to: the next one (or previous with reverse) of the focus's tab group, or of
    // the tab groups with group; null when there is none.
    Ptr<IGUIElement> findNextFocus(bool reverse, bool group);

private:
    // The tables are kept ordered by name for binary searches.
    struct SFont {
        core::stringc Name;
        Ptr<IGUIFont> Font;
    };
    struct STTFont {
        core::stringc Name;
        uint32_t PixelSize = 0;
        Ptr<IGUIFont> Font;
    };
    struct SFace {
        core::stringc Name;
        Ptr<CGUITTFace> Face;
    };
    struct SSpriteBank {
        core::stringc Name;
        Ptr<IGUISpriteBank> Bank;
    };

    // The face and font of the lower-case name; the file, when given, is read in place of the name.
    Ptr<IGUIFont> getTrueTypeFont(const core::stringc& name, io::IReadFile* file, uint32_t pixelSize);
    bool removeTrueTypeFont(const core::stringc& name, uint32_t pixelSize);
    bool removeTrueTypeFace(const core::stringc& name);

    // Shows the hovered element's tool tip once the pointer rested long enough.
    void launchToolTip(uint32_t timeMs);
    // (0, 0) and the size of the driver's render target; empty without one.
    static core::rect<int32_t> renderTargetRect(const video::IVideoDriver* driver);
    // readElement at a nesting depth; false when the input ends inside the element.
    bool readElementAt(io::IXMLReaderWide& reader, IGUIElement* parent, uint32_t depth);

    // A bitmap font loaded from the file, as an XML description when it is one, else as a marked image.
    Ptr<IGUIFont> loadFont(const core::stringc& fileName);

    void updateHovered(const core::vector2d<int32_t>& position);
    // Hovering the root keeps no counted reference: the root is this environment.
    void setHovered(IGUIElement* element);
    bool routePointerEvent(bkf::CoreEvent::DataType& event);
    bool routeKeyEvent(bkf::CoreEvent::DataType& event);
    Ptr<IGUIElement> findInTree(const Ptr<IGUIElement>& start, bool (*matches)(const IGUIElement&, const void*),
                                const void* what);

    uint32_t ToolTipLastTime = 0;
    uint32_t ToolTipLaunchTime = kToolTipLaunchMs;
    Ptr<IGUIElement> ToolTipElement;
    std::vector<Ptr<IGUIElementFactory>> Factories;
    std::vector<SFont> Fonts;
    std::vector<STTFont> TTFonts;
    std::vector<SFace> Faces;
    std::vector<SSpriteBank> SpriteBanks;
    // Shared with the skins made here; the font in it is made on the first ask.
    Ptr<CGUIBuiltInFont> BuiltInFont;
    bool BuiltInFontTried = false;
    Ptr<IGUISkin> Skin;
    Ptr<video::IVideoDriver> Driver;
    IGUIElement* HoveredElement = nullptr;
    Ptr<IGUIElement> Hovered;
    Ptr<IGUIElement> Focus;
    core::vector2d<int32_t> LastHoveredPosition;
    Ptr<io::IFileSystem> FileSystem;
    Ptr<ISystemOperator> Operator;
    std::vector<const bkf::CoreEvent::DataType*> EventsInProgress;
};

} // namespace vantor::gui
