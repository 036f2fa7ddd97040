#pragma once

#include "bkf/EventReceiver.h"
#include "vantor/IReferenceCounted.h"
#include "vantor/core/rect.h"
#include "vantor/gui/EGUISkinTypes.h"

#include <cstdint>

namespace vantor {
class ISystemOperator;
}
namespace vantor::io {
class IFileSystem;
class IReadFile;
class IWriteFile;
class IXMLWriter;
template <class CharT> class IXMLReader;
using IXMLReaderWide = IXMLReader<wchar_t>;
} // namespace vantor::io
namespace vantor::video {
class ITexture;
class IVideoDriver;
}

namespace vantor::gui {

class IGUIElement;
class IGUIElementFactory;
class IGUIFont;
class IGUISkin;
class IGUISpriteBank;
class IGUIStaticText;
class IGUIButton;
class IGUICheckBox;
class IGUIEditBox;
class IGUIListBox;
class IGUIContextMenu;
class IGUIComboBox;
class IGUIWindow;
class IGUIScrollBar;
class IGUIColorSelectDialog;
class IGUIFileOpenDialog;
class IGUIImage;
class IGUIMeshViewer;
class IGUIInOutFader;
class IGUISpinBox;
class IGUITab;
class IGUITabControl;
class IGUITable;
class IGUIToolBar;

// The engine's retained GUI: the root of the element tree, the routing of the framework's pointer and key
// events, hover and keyboard focus, drawing, sprite banks by name and element factories. It is at the same
// time the tree's root element; both share one reference count and one framework receiver.
class IGUIEnvironment : public virtual IReferenceCounted, public virtual bkf::EventReceiver {
public:
    // Draws the whole tree for one frame, first taking up a changed render-target size.
    virtual void drawElements() = 0;
    // False when the element has the focus already or the old or new focus vetoes; the root means none.
    virtual bool setFocus(const Ptr<IGUIElement>& element) = 0;
    virtual Ptr<IGUIElement> getFocus() const = 0;
    // False only when the focus vetoes losing it.
    virtual bool removeFocus(const Ptr<IGUIElement>& element) = 0;
    virtual bool hasFocus(const IGUIElement* element) const = 0;
    virtual video::IVideoDriver* getDriver() const = 0;
    virtual io::IFileSystem* getFileSystem() const = 0;
    virtual ISystemOperator* getOperator() const = 0;
    // Forgets focus and hover and removes every element.
    virtual void clear() = 0;
    // Depth first from the start (the root when null); null when nothing matches.
    virtual Ptr<IGUIElement> findElementById(int32_t id, const Ptr<IGUIElement>& start) = 0;
    virtual Ptr<IGUIElement> findElementByName(const char* name, const Ptr<IGUIElement>& start) = 0;
    // The bank entered under the name in lower case; null when there is none.
    virtual Ptr<IGUISpriteBank> getSpriteBank(const char* name) = 0;
    // A new empty bank entered under the name in lower case; null when the name is taken.
    virtual Ptr<IGUISpriteBank> createSpriteBank(const char* name) = 0;
    // The bitmap font of the file (an XML description or a marked image), loaded once and cached under the
    // name in lower case; null when it cannot be loaded.
    virtual Ptr<IGUIFont> getFont(const char* fileName) = 0;
    // The first cached font: the built-in one "#DefaultFont" (loaded now when not yet asked for) when it loads.
    virtual Ptr<IGUIFont> getDefaultFont() = 0;
    // The TrueType font of the file (or of the read file, by its name) at the pixel size: one face per name
    // in lower case, one font per name and size; null when the face cannot be loaded.
    virtual Ptr<IGUIFont> getTrueTypeFont(const char* fileName, uint32_t pixelSize) = 0;
    virtual Ptr<IGUIFont> getTrueTypeFont(const Ptr<io::IReadFile>& file, uint32_t pixelSize) = 0;
    // Drops the cached size, then its face when no other size uses it; false when the size is not cached.
    virtual bool removeTrueTypeFont(const char* fileName, uint32_t pixelSize) = 0;
    virtual bool removeTrueTypeFont(const Ptr<io::IReadFile>& file, uint32_t pixelSize) = 0;
    // Drops the cached face; false when it is not cached or some cached size still uses it.
    virtual bool removeTrueTypeFace(const char* fileName) = 0;
    virtual bool removeTrueTypeFace(const Ptr<io::IReadFile>& file) = 0;
    // The current skin (null allowed); createSkin makes one without making it current.
    virtual Ptr<IGUISkin> getSkin() const = 0;
    virtual void setSkin(const Ptr<IGUISkin>& skin) = 0;
    virtual Ptr<IGUISkin> createSkin(E_GUI_SKIN_TYPE type) = 0;
    virtual Ptr<IGUIElement> getRoot() = 0;
    virtual Ptr<IGUIElementFactory> getDefaultFactory() const = 0;
    // Null is ignored.
    virtual void addFactory(const Ptr<IGUIElementFactory>& factory) = 0;
    virtual uint32_t getFactoryCount() const = 0;
    // Null when the index is out of range.
    virtual Ptr<IGUIElementFactory> getFactory(uint32_t index) const = 0;
    // A static text under the parent (the root when null), word-wrapped when asked.
    virtual Ptr<IGUIStaticText> addStaticText(const wchar_t* text, const core::rect<int32_t>& rectangle,
                                              bool border = false, bool wordWrap = true,
                                              const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1,
                                              bool fillBackground = false) = 0;
    // A button clipped to its parent, with its caption and tool tip when given.
    virtual Ptr<IGUIButton> addButton(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                                      int32_t id = -1, const wchar_t* text = nullptr,
                                      const wchar_t* toolTipText = nullptr) = 0;
    // A scroll bar clipped to its parent.
    virtual Ptr<IGUIScrollBar> addScrollBar(bool horizontal, const core::rect<int32_t>& rectangle,
                                            const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) = 0;
    // A check box with its caption when given.
    virtual Ptr<IGUICheckBox> addCheckBox(bool checked, const core::rect<int32_t>& rectangle,
                                          const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1,
                                          const wchar_t* text = nullptr) = 0;
    // An edit box holding the text (empty when null), with a sunken border when asked.
    virtual Ptr<IGUIEditBox> addEditBox(const wchar_t* text, const core::rect<int32_t>& rectangle, bool border = true,
                                        const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) = 0;
    // A list box clipped to its parent, its background filled when asked.
    virtual Ptr<IGUIListBox> addListBox(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                                        int32_t id = -1, bool drawBackground = false) = 0;
    // A context menu that takes the focus and removes itself when it loses it.
    virtual Ptr<IGUIContextMenu> addContextMenu(const core::rect<int32_t>& rectangle,
                                                const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) = 0;
    // A menu bar across the top of the parent (the root when null).
    virtual Ptr<IGUIContextMenu> addMenu(const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) = 0;
    virtual Ptr<IGUIComboBox> addComboBox(const core::rect<int32_t>& rectangle,
                                          const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) = 0;
    // A window with the caption when given; a modal one sits on a modal screen made under the parent first.
    virtual Ptr<IGUIWindow> addWindow(const core::rect<int32_t>& rectangle, bool modal = false,
                                      const wchar_t* text = nullptr, const Ptr<IGUIElement>& parent = nullptr,
                                      int32_t id = -1) = 0;
    // An invisible element over the parent that keeps the focus among its children.
    virtual Ptr<IGUIElement> addModalScreen(const Ptr<IGUIElement>& parent) = 0;
    // A message box of the skin's message-box size centred in the parent, with the buttons the flags
    // (E_GUI_MESSAGEBOX_FLAG) name; null without a skin.
    virtual Ptr<IGUIWindow> addMessageBox(const wchar_t* caption, const wchar_t* text = nullptr, bool modal = true,
                                          int32_t flags = 1, const Ptr<IGUIElement>& parent = nullptr,
                                          int32_t id = -1) = 0;
    // An image of the texture's size at the position (0 x 0 without a texture).
    virtual Ptr<IGUIImage> addImage(const Ptr<video::ITexture>& image, const core::vector2d<int32_t>& position,
                                    bool useAlphaChannel = true, const Ptr<IGUIElement>& parent = nullptr,
                                    int32_t id = -1, const wchar_t* text = nullptr) = 0;
    virtual Ptr<IGUIImage> addImage(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                                    int32_t id = -1, const wchar_t* text = nullptr) = 0;
    virtual Ptr<IGUISpinBox> addSpinBox(const wchar_t* text, const core::rect<int32_t>& rectangle,
                                        const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) = 0;
    // Over the rectangle, or over the whole render target when it is null.
    virtual Ptr<IGUIInOutFader> addInOutFader(const core::rect<int32_t>* rectangle = nullptr,
                                              const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) = 0;
    virtual Ptr<IGUITabControl> addTabControl(const core::rect<int32_t>& rectangle,
                                              const Ptr<IGUIElement>& parent = nullptr, bool fillBackground = false,
                                              bool border = true, int32_t id = -1) = 0;
    // A free tab (number -1); read under a tab control from a layout, it joins the control.
    virtual Ptr<IGUITab> addTab(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                                int32_t id = -1) = 0;
    // A tool bar across the parent's top, under its other full-width bars.
    virtual Ptr<IGUIToolBar> addToolBar(const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) = 0;
    virtual Ptr<IGUITable> addTable(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent = nullptr,
                                    int32_t id = -1, bool drawBackground = false) = 0;
    // Dialogs centred in the parent; modal ones under a modal screen of their own.
    virtual Ptr<IGUIColorSelectDialog> addColorSelectDialog(const wchar_t* title = nullptr, bool modal = true,
                                                            const Ptr<IGUIElement>& parent = nullptr,
                                                            int32_t id = -1) = 0;
    virtual Ptr<IGUIFileOpenDialog> addFileOpenDialog(const wchar_t* title = nullptr, bool modal = true,
                                                      const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1) = 0;
    virtual Ptr<IGUIMeshViewer> addMeshViewer(const core::rect<int32_t>& rectangle,
                                              const Ptr<IGUIElement>& parent = nullptr, int32_t id = -1,
                                              const wchar_t* text = nullptr) = 0;
    // The first element a factory makes of the type name, under the parent (the root when null).
    virtual Ptr<IGUIElement> addElement(const char* typeName, const Ptr<IGUIElement>& parent) = 0;

    // Writes the tree from the start element (the root when null) as an XML layout file with every element's
    // attributes; sub-elements are left to their owners. False when the file or its writer cannot be made.
    virtual bool saveLayout(const char* fileName, const Ptr<IGUIElement>& start = nullptr) = 0;
    virtual bool saveLayout(io::IWriteFile* file, const Ptr<IGUIElement>& start = nullptr) = 0;
    // Makes the layout file's elements under the parent (the root when null) through the factories; the root's
    // block sets the skin. False only when the file cannot be opened or read as XML.
    virtual bool loadLayout(const char* fileName, const Ptr<IGUIElement>& parent = nullptr) = 0;
    virtual bool loadLayout(io::IReadFile* file, const Ptr<IGUIElement>& parent = nullptr) = 0;
    // One element with its attributes and children; an element storing no attributes gets no tag.
    virtual void writeElement(io::IXMLWriter* writer, const Ptr<IGUIElement>& element) = 0;
    // The element the reader stands on, with everything up to its end, under the parent.
    virtual void readElement(io::IXMLReaderWide* reader, const Ptr<IGUIElement>& parent) = 0;
};

} // namespace vantor::gui
