/*
 * Draws a menu entry made of a sprite frame with colour frames, icons and texts laid over it,
 * placed by the modules of a layout sprite. PostLoad finds the parent slide show and passes its
 * visual to Setup, which clones it; texts and frames have to be added after that, because their
 * places are read from the layout at the time of adding. Those places are relative to m_x and m_y,
 * so SetPosition moves the slide as a whole. DrawSlide chooses frames from the selected, pressed
 * and disabled flags and paints layer by layer, putting back the sprite and font settings it
 * saved.
 */
#include "Menu/CMenuSlide.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameLanguages.h"
#include "HUD/CFont.h"
#include "HUD/SpriteClipRect.h"
#include "HUD/WrappedText.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuSpriteBlend.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstring>

namespace {

// The marquee speed of scrolling slide texts.
constexpr float kSlideMarqueeSpeed = -0.05f;

// Multiplies two alphas on the 0 to 255 scale and cuts off the fraction: 128 with 128 gives 64.25,
// so 64.
int ScaledAlpha(int alpha, uint8_t colourAlpha) {
    return static_cast<int>(static_cast<float>(alpha) * static_cast<float>(colourAlpha) / 255.0f);
}

// Replaces the fourth byte in memory order and keeps the other three. The alpha is clamped before
// it is narrowed, so 300 becomes 255 and does not wrap to 44.
uint32_t SlideColourWithAlpha(uint32_t word, int alpha) {
    std::array<uint8_t, 4> bytes{};
    static_assert(sizeof(bytes) == sizeof(word));
    std::memcpy(bytes.data(), &word, sizeof(word));
    bytes[3] = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    return menutext::ColourWord(bytes);
}

} // namespace

// Gives the slide a visual of its own from the start; Setup replaces it with a clone of the
// prototype.
CMenuSlide::CMenuSlide(int32_t kind) : CMenuContainer(kind) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

bool CMenuSlide::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuSlide>(stream, *this, "menu_slide", 0);
}

// The record is kept because PostLoad still needs its parent id, frames and texts.
void CMenuSlide::ApplyTemplate(const CTemplateMenuSlide& record) {
    m_template = record;
    JoinParentOfRecord(record.id, record.parentId);
}

// Completes what loading could not, since the slide show must be found by its id first. Setup has
// to come before the texts: AddTextBox measures modules in the layout of the cloned visual, for
// the frame Setup stores.
void CMenuSlide::PostLoad() {
    const CMenuContainer* show = FindGroupById(m_template.parentId);
    if (show == nullptr || show->GetVisual() == nullptr) {
        // Without its slide show there is no visual to copy: the slide stays empty.
        vantor::os::Printer::logf(vantor::ELL_WARNING, "menus: slide %d has no slide show %d to take its visual from\n",
                                  GetId(), m_template.parentId);
    } else {
        const auto& frames = m_template.slide.values;
        Setup(show->GetVisual(), frames[0], frames[1], frames[2], frames[3]);
        // Starting from an empty list keeps a repeated call from doubling the texts.
        m_texts.clear();
        for (const CContainerText& text : m_template.slide.texts) {
            // values: module, two unused, font, hAlign, vAlign.
            const int32_t module = text.values[0];
            // Three consecutive modules describe one text. Module 3 gives the anchor point, 4 the
            // left limit and 5 the right limit. Index 5 is passed before index 4 because the
            // function takes the vertical alignment first.
            const int32_t index = AddTextBox(menutext::StringIdOfKey(text.text.c_str()), module, module + 1,
                                             module + 2, text.values[3], text.values[5], text.values[4], 1.0f);
            SetTextColor(index, text.bytes1);
            SetTextSecondColor(index, text.bytes2);
            SetTextTwoColour(index, text.flag);
        }
    }
    // Runs for an empty slide too, so the container's own step is not skipped when the slide show
    // is missing.
    CMenuContainer::PostLoad();
}

void CMenuSlide::Update(int dtMs) {
    CMenuContainer::Update(dtMs);
    if (CMenuSpriteAnim* visual = GetVisual()) {
        visual->Update(dtMs);
    }
}

// Takes over a visual and the four state frames, then measures the slide from the normal frame. A
// null prototype leaves everything as it was. The position is reset to 0 without the paint offset,
// so SetPosition must be called afterwards to place the slide.
void CMenuSlide::Setup(const CMenuSpriteAnim* visualPrototype, int32_t frame, int32_t selectedFrame,
                       int32_t disabledFrame, int32_t disabledSelectedFrame) {
    if (visualPrototype == nullptr) {
        return;
    }
    SetVisual(visualPrototype->Clone(this));
    m_sprite = visualPrototype->GetAnimSprite();
    m_frame = frame;
    m_selectedFrame = selectedFrame;
    m_disabledFrame = disabledFrame;
    m_disabledSelectedFrame = disabledSelectedFrame;
    m_x = 0.0f;
    m_y = 0.0f;
    m_width = m_sprite != nullptr ? m_sprite->GetFrameWidth(frame) : 0;
    m_height = m_sprite != nullptr ? m_sprite->GetFrameHeight(frame) : 0;
    m_touchRect = {};
    // The touch area spans two modules: the top left corner of module 0 and the bottom right
    // corner of module 1. If module 0 starts at (10, 5) and module 1 ends at (210, 65), it covers
    // x 10 to 210 and y 5 to 65, relative to the slide.
    if (const CSprite* layout = visualPrototype->GetLayoutSprite()) {
        SSpriteRect first;
        SSpriteRect second;
        layout->GetFModuleRect(first, frame, 0, 0, 0, 0);
        layout->GetFModuleRect(second, frame, 1, 0, 0, 0);
        m_touchRect = {first.left, first.top, second.right, second.bottom};
    }
    m_paintOffsetX = 0.0f;
    m_paintOffsetY = 0.0f;
    if (m_sprite != nullptr) {
        SSpriteRect bounds;
        m_sprite->GetFrameRect(bounds, frame, 0, 0, 0, 0, 0);
        // Cancels the frame's own offset from its origin. With bounds.left at -12 the offset is
        // 12, so SetPosition(100, y) stores m_x = 112 and the painted edge falls on 100.
        m_paintOffsetX = -static_cast<float>(bounds.left);
        m_paintOffsetY = -static_cast<float>(bounds.top);
    }
}

void CMenuSlide::SetPosition(float x, float y) {
    m_x = x + m_paintOffsetX;
    m_y = y + m_paintOffsetY;
}

// Compares in the slide's own coordinates, with all four edges included. The cast cuts towards
// zero, so a point half a pixel before the origin still counts as 0.
bool CMenuSlide::HitTest(float px, float py) const {
    const auto dx = static_cast<int32_t>(px - m_x);
    const auto dy = static_cast<int32_t>(py - m_y);
    return m_touchRect.left <= dx && dx <= m_touchRect.right && m_touchRect.top <= dy && dy <= m_touchRect.bottom;
}

// Packs both alignments into one word: vertical 0, 1, 2 become 16, 32, 64 and horizontal 0, 1, 2
// become 1, 2, 4. Vertical 1 with horizontal 2 gives 36. A value out of range adds no bit.
uint32_t CMenuSlide::AlignmentFlags(int32_t vAlign, int32_t hAlign) {
    uint32_t flags = 0;
    if (vAlign >= 0 && vAlign <= 2) {
        flags |= 16u << vAlign;
    }
    if (hAlign >= 0 && hAlign <= 2) {
        flags |= 1u << hAlign;
    }
    return flags;
}

// Returns null for an index out of range, which turns the setters below into no-ops. The pointer
// is good only until a text is added or removed, as the vector may move its entries.
SMenuSlideText* CMenuSlide::TextAt(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < m_texts.size() ? &m_texts[static_cast<size_t>(index)]
                                                                       : nullptr;
}

const SMenuSlideText* CMenuSlide::TextAt(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < m_texts.size() ? &m_texts[static_cast<size_t>(index)]
                                                                       : nullptr;
}

// Yields (0, 0) when there is no layout or the module is negative. Places come from the normal
// frame even if the slide is disabled or selected. Texts ask for unscaled places because DrawTexts
// applies the font's scale to them; colour frames ask for scaled ones, which are added to m_x and
// m_y directly.
void CMenuSlide::ModuleTopLeft(int32_t module, bool scaled, int32_t& x, int32_t& y) const {
    x = 0;
    y = 0;
    const CMenuSpriteAnim* visual = GetVisual();
    const CSprite* layout = visual != nullptr ? visual->GetLayoutSprite() : nullptr;
    if (layout == nullptr || module < 0) {
        return;
    }
    SSpriteRect rect;
    if (scaled) {
        layout->GetFModuleRect(rect, m_frame, module, 0, 0, 0);
    } else {
        layout->GetFModuleRectUnscaled(rect, m_frame, module, 0, 0, 0);
    }
    x = rect.left;
    y = rect.top;
}

// The shared end of the four functions that add texts. The new entry is last in the vector, which
// is why they fill in the rest through back().
int32_t CMenuSlide::AppendText(int32_t stringId, const std::string& text, int32_t module, int32_t font,
                               int32_t vAlign, int32_t hAlign, float scale) {
    SMenuSlideText entry;
    ModuleTopLeft(module, false, entry.x, entry.y);
    entry.font = font;
    entry.stringId = stringId;
    entry.text = text;
    entry.alignment = AlignmentFlags(vAlign, hAlign);
    entry.scale = scale;
    m_texts.push_back(std::move(entry));
    return static_cast<int32_t>(m_texts.size()) - 1;
}

// The width comes from the caller here, and the left and right limits are not measured as they are
// for a text box.
int32_t CMenuSlide::AddText(int32_t stringId, int32_t module, int32_t font, int32_t vAlign, int32_t hAlign,
                            float scale, int32_t boxWidth) {
    const int32_t index = AppendText(stringId, {}, module, font, vAlign, hAlign, scale);
    m_texts.back().boxWidth = boxWidth;
    return index;
}

int32_t CMenuSlide::AddCustomText(const std::string& text, int32_t module, int32_t font, int32_t vAlign,
                                  int32_t hAlign, float scale, int32_t boxWidth) {
    // String id -1 marks a text that is drawn from its own characters and not looked up.
    const int32_t index = AppendText(-1, text, module, font, vAlign, hAlign, scale);
    m_texts.back().boxWidth = boxWidth;
    return index;
}

int32_t CMenuSlide::AddTextBox(int32_t stringId, int32_t module, int32_t module1, int32_t module2, int32_t font,
                               int32_t vAlign, int32_t hAlign, float scale) {
    const int32_t index = AddCustomTextBox({}, module, module1, module2, font, vAlign, hAlign, scale);
    // Replaces the -1 that the custom version has just stored, so the text is looked up when
    // drawn.
    m_texts.back().stringId = stringId;
    return index;
}

int32_t CMenuSlide::AddCustomTextBox(const std::string& text, int32_t module, int32_t module1, int32_t module2,
                                     int32_t font, int32_t vAlign, int32_t hAlign, float scale) {
    const int32_t index = AppendText(-1, text, module, font, vAlign, hAlign, scale);
    SMenuSlideText& entry = m_texts.back();
    int32_t unusedY = 0;
    ModuleTopLeft(module1, false, entry.boxLeft, unusedY);
    ModuleTopLeft(module2, false, entry.boxRight, unusedY);
    // The width runs from the anchor, not from the left limit: an anchor at 20 and a right limit
    // at 180 give 160, wherever boxLeft lies.
    entry.boxWidth = entry.boxRight - entry.x;
    return index;
}

// Switches the entry to a looked-up string and drops its custom text; SetTextCustom does the
// opposite.
void CMenuSlide::SetTextStringId(int32_t index, int32_t stringId) {
    if (SMenuSlideText* text = TextAt(index)) {
        text->stringId = stringId;
        text->text.clear();
    }
}

void CMenuSlide::SetTextCustom(int32_t index, const std::string& text) {
    if (SMenuSlideText* entry = TextAt(index)) {
        entry->stringId = -1;
        entry->text = text;
    }
}

// Keeps the string id, unlike SetTextCustom. While that id is 0 or more, DrawTexts goes on showing
// the looked-up string, and the text stored here is seen only through GetTextCustom.
void CMenuSlide::SetTextString(int32_t index, const std::string& text) {
    if (SMenuSlideText* entry = TextAt(index)) {
        entry->text = text;
    }
}

void CMenuSlide::SetTextColor(int32_t index, const std::array<uint8_t, 4>& colour) {
    if (SMenuSlideText* text = TextAt(index)) {
        text->colour = colour;
    }
}

void CMenuSlide::SetTextSecondColor(int32_t index, const std::array<uint8_t, 4>& colour) {
    if (SMenuSlideText* text = TextAt(index)) {
        text->secondColour = colour;
    }
}

void CMenuSlide::SetTextTwoColour(int32_t index, bool gradient) {
    if (SMenuSlideText* text = TextAt(index)) {
        text->gradient = gradient;
    }
}

void CMenuSlide::SetTextOutline(int32_t index, bool outline, const std::array<uint8_t, 4>& colour) {
    if (SMenuSlideText* text = TextAt(index)) {
        text->outline = outline;
        text->outlineColour = colour;
    }
}

void CMenuSlide::SetTextVisible(int32_t index, bool visible) {
    if (SMenuSlideText* text = TextAt(index)) {
        text->visible = visible;
    }
}

// Both directions are replaced together; a value out of range clears the bit for that direction.
void CMenuSlide::SetTextAlignment(int32_t index, int32_t vAlign, int32_t hAlign) {
    if (SMenuSlideText* text = TextAt(index)) {
        text->alignment = AlignmentFlags(vAlign, hAlign);
    }
}

void CMenuSlide::SetTextScale(int32_t index, float scale) {
    if (SMenuSlideText* text = TextAt(index)) {
        text->scale = scale;
    }
}

// The result -1 stands for a custom text as well as for an index out of range.
int32_t CMenuSlide::GetTextStringId(int32_t index) const {
    const SMenuSlideText* text = TextAt(index);
    return text != nullptr ? text->stringId : -1;
}

std::string CMenuSlide::GetTextCustom(int32_t index) const {
    const SMenuSlideText* text = TextAt(index);
    return text != nullptr ? text->text : std::string();
}

// Later entries move down to fill the gaps, so indices handed out earlier may point to other
// texts. Passing -1 removes the custom texts.
void CMenuSlide::RemoveTextsByStringId(int32_t stringId) {
    std::erase_if(m_texts, [stringId](const SMenuSlideText& text) { return text.stringId == stringId; });
}

// The place is computed once, so a later Setup with another frame does not move it.
void CMenuSlide::AddColorFrame(int32_t frame, const std::array<uint8_t, 4>& colour, int32_t blendMode,
                               int32_t module) {
    SMenuSlideColorFrame entry{frame, colour, blendMode, 0, 0};
    ModuleTopLeft(module, true, entry.x, entry.y);
    m_colourFrames.push_back(entry);
}

void CMenuSlide::SetColorFrameColor(int32_t index, const std::array<uint8_t, 4>& colour) {
    if (index >= 0 && static_cast<size_t>(index) < m_colourFrames.size()) {
        m_colourFrames[static_cast<size_t>(index)].colour = colour;
    }
}

void CMenuSlide::AddIcon(int32_t frame, int32_t module, const std::array<uint8_t, 4>& colour) {
    SMenuSlideIcon icon{0, 0, frame, colour};
    ModuleTopLeft(module, false, icon.x, icon.y);
    m_icons.push_back(icon);
}

void CMenuSlide::SetIconColor(int32_t index, const std::array<uint8_t, 4>& colour) {
    if (index >= 0 && static_cast<size_t>(index) < m_icons.size()) {
        m_icons[static_cast<size_t>(index)].colour = colour;
    }
}

void CMenuSlide::SetIconFrame(int32_t index, int32_t frame) {
    if (index >= 0 && static_cast<size_t>(index) < m_icons.size()) {
        m_icons[static_cast<size_t>(index)].frame = frame;
    }
}

CFont* CMenuSlide::GetTextFont(int32_t index) const {
    const SMenuSlideText* text = TextAt(index);
    return text != nullptr ? CMenuManager::GetMenuFont(text->font) : nullptr;
}

void CMenuSlide::GetTextBoxLimits(int32_t index, int32_t& left, int32_t& right) const {
    const SMenuSlideText* text = TextAt(index);
    left = text != nullptr ? text->boxLeft : 0;
    right = text != nullptr ? text->boxRight : 0;
}

// A right limit lying left of the anchor makes the stored width negative; it is reported as 0,
// which FitTextToBox treats as no box.
int32_t CMenuSlide::GetTextBoxWidth(int32_t index) const {
    const SMenuSlideText* text = TextAt(index);
    return text != nullptr ? std::max(text->boxWidth, 0) : 0;
}

// Makes the same choice of font as DrawTexts, so widths measured with it match what is drawn. An
// index out of range gives null even when an override is set.
CFont* CMenuSlide::GetDrawFont(int32_t index) const {
    if (TextAt(index) == nullptr) {
        return nullptr;
    }
    return m_fontOverride != nullptr ? m_fontOverride : GetTextFont(index);
}

// Breaks the text into lines for the box and stores the result as custom text, so the entry loses
// its string id. Without a width or a font it returns false and changes nothing.
bool CMenuSlide::FitTextToBox(int32_t index, const std::string& text) {
    const int32_t width = GetTextBoxWidth(index);
    CFont* font = GetDrawFont(index);
    if (width <= 0 || font == nullptr) {
        return false;
    }
    SetTextCustom(index, WrapTextToWidth(*font, text, width));
    return true;
}

// Null children are skipped but still counted, so the index can be passed to GetChildAt.
int32_t CMenuSlide::IndexOfChildById(int32_t id) const {
    const std::vector<IMenuObject*>& children = GetChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] != nullptr && children[i]->GetId() == id) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

IMenuObject* CMenuSlide::GetChildAt(int32_t index) const {
    const std::vector<IMenuObject*>& children = GetChildren();
    return index >= 0 && static_cast<size_t>(index) < children.size() ? children[static_cast<size_t>(index)]
                                                                        : nullptr;
}

// A visual counts as animating while it is unfinished and either has an animation set or loops.
bool CMenuSlide::VisualIsAnimating() const {
    const CMenuSpriteAnim* visual = GetVisual();
    return visual != nullptr && !visual->IsFinished() && (visual->GetAnimation() >= 0 || visual->IsLooping());
}

// Paints from back to front: the base frame or animation, colour frames, icons, texts, overlay,
// then child widgets.
void CMenuSlide::DrawSlide(bool showEnabled) {
    const auto left = static_cast<int32_t>(m_x);
    const auto top = static_cast<int32_t>(m_y);
    const SClipRect& clip = SpriteClipRect;
    // Leaves early when the slide lies wholly outside the clip rectangle, which skips its children
    // too. Slides that merely touch an edge are out: with clip.right at 480, a slide whose left is
    // 480 is not drawn.
    if (!m_slideVisible || !(top < clip.bottom && clip.top < top + m_height && left < clip.right &&
                             clip.left < left + m_width)) {
        return;
    }
    // In a disabled show a fixed alpha takes the place of the slide's own; the two are not
    // multiplied.
    int alpha = showEnabled ? m_alpha : kDisabledShowAlpha;
    const bool lit = m_selected || m_pressed;
    // Lit and disabled together select one of four frames. An overlay exists only for a disabled
    // slide, and -1 means none.
    const int32_t frame = lit ? (m_disabled ? m_disabledSelectedFrame : m_selectedFrame)
                              : (m_disabled ? m_disabledFrame : m_frame);
    const int32_t overlay = !m_disabled ? -1 : (lit ? m_overlaySelectedFrame : m_overlayFrame);

    CMenuSpriteAnim* visual = GetVisual();
    // Being selected is required here, so a slide that is merely pressed shows its still frame.
    // The animation takes the place of that frame, with its own colour but the slide's alpha.
    if (m_selected && VisualIsAnimating()) {
        visual->SetColour(SlideColourWithAlpha(visual->GetColour(), alpha));
        visual->SetOffset(left, top);
        visual->Draw();
    } else if (m_sprite != nullptr) {
        m_sprite->PaintFrame(frame, m_x, m_y, 0, alpha);
    }
    if (m_sprite != nullptr) {
        // The colour is a setting of the sprite itself, so it is saved here and put back after the
        // icons.
        const uint32_t savedColour = m_sprite->color;
        for (const SMenuSlideColorFrame& colourFrame : m_colourFrames) {
            m_sprite->color = menutext::ColourWord(colourFrame.colour);
            // Each colour frame of a disabled slide dims it further, and what follows with it.
            if (m_disabled) {
                // From an alpha of 200, two colour frames are painted with 100 and 50, each scaled
                // by its own colour's alpha, and the icons and overlay continue from 50.
                alpha = static_cast<int>(static_cast<float>(alpha) * 0.5f);
            }
            // The scope object ends with each pass of the loop, so a blend mode covers one colour
            // frame.
            const MenuSpriteBlendScope blend(colourFrame.blendMode);
            m_sprite->PaintFrame(colourFrame.frame, m_x + static_cast<float>(colourFrame.x),
                                 m_y + static_cast<float>(colourFrame.y), 0, ScaledAlpha(alpha, colourFrame.colour[3]));
        }
        for (const SMenuSlideIcon& icon : m_icons) {
            m_sprite->color = menutext::ColourWord(icon.colour);
            m_sprite->PaintFrame(icon.frame, m_x + static_cast<float>(icon.x), m_y + static_cast<float>(icon.y), 0,
                                 ScaledAlpha(alpha, icon.colour[3]));
        }
        m_sprite->color = savedColour;
    }
    DrawTexts(alpha);
    if (overlay >= 0 && m_sprite != nullptr) {
        m_sprite->PaintFrame(overlay, m_x, m_y, 0, alpha);
    }
    CMenuContainer::Draw();
}

// Draws the visible texts in the order they were added, setting up the font anew for each one.
void CMenuSlide::DrawTexts(int alpha) {
    const CGame* game = GetGameIfCreated();
    for (const SMenuSlideText& text : m_texts) {
        if (!text.visible) {
            continue;
        }
        const char* shown = text.text.c_str();
        if (text.stringId >= 0) {
            // Without a game there is no string table, so shown becomes null and the text is
            // skipped below; custom texts are still drawn.
            shown = game != nullptr ? game->GetString(text.stringId) : nullptr;
        }
        CFont* font = m_fontOverride != nullptr ? m_fontOverride : CMenuManager::GetMenuFont(text.font);
        if (font == nullptr || shown == nullptr) {
            continue;
        }
        // Several texts may use the same font object, so these settings are read before the
        // changes and restored after drawing. Otherwise one text's scale would feed into the next
        // one's k.
        const uint32_t savedColour = font->GetColor();
        const uint8_t savedOutline = font->GetOutline();
        const float savedScaleX = font->GetScaleX();
        const float savedScaleY = font->GetScaleY();
        const int savedPalette = font->GetPalette();
        // The slide's own alpha fades the text; a disabled slide show's dimming does not reach it.
        std::array<uint8_t, 4> colour = text.colour;
        colour[3] = static_cast<uint8_t>(ScaledAlpha(m_alpha, text.colour[3]));
        font->SetColor(menutext::ColourWord(colour));
        font->SetGradientColor(menutext::ColourWord(text.secondColour));
        font->SetUseGradient(text.gradient ? 1 : 0);
        font->SetPalette(0);
        // Must be read before SetScale: the text's own scale then changes the size of its letters
        // but not its place. With k = 0.5, m_x = 100 and text.x = 40, the anchor is at 120.
        const float k = font->GetEffectiveScaleX();
        font->SetScale(text.scale, text.scale);
        if (text.outline) {
            font->SetOutlineColor(menutext::ColourWord(text.outlineColour));
        }
        font->SetOutline(text.outline ? 1 : 0);
        const int language = game != nullptr ? game->GetLanguage() : -1;
        // On screens at most 320 high, Korean and Chinese texts are raised by two pixels.
        const float yAdjust =
            ScreenHeight <= 320 && (language == kLanguageKorean || language == kLanguageChinese) ? -2.0f : 0.0f;
        const auto x = static_cast<int>(m_x + k * static_cast<float>(text.x));
        const auto y = static_cast<int>(m_y + k * static_cast<float>(text.y) + yAdjust);
        const auto anchor = static_cast<int>(text.alignment);
        if (m_scrollingTexts) {
            font->SetScrollSpeed(kSlideMarqueeSpeed);
            // The texts of one slide share its visual's clock. Without a visual the clock is 0 on
            // every draw.
            const int64_t clock = GetVisual() != nullptr ? GetVisual()->GetClock() : 0;
            // The limits are scaled by k just like the anchor, so the window keeps its position
            // relative to the text. The alpha argument is a full 255 here, leaving the fading to
            // the alpha in the font colour.
            font->DrawStringScrolling(
                shown, x, y, anchor, clock, static_cast<int>(m_x + k * static_cast<float>(text.boxLeft)),
                static_cast<int>(m_x + k * static_cast<float>(text.boxRight)), 255, 0, CFont::kWholeText, nullptr);
        } else {
            font->DrawString(shown, x, y, anchor, alpha, 0, CFont::kWholeText, nullptr, false);
        }
        font->SetOutline(savedOutline);
        font->SetScale(savedScaleX, savedScaleY);
        font->SetPalette(savedPalette);
        font->SetColor(savedColour);
    }
}
