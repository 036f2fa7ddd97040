/*
 * Runs a swipeable selector of multiplayer unlock options and draws it with clipping.
 * ApplyTemplate takes ownership of a record, and PostLoad then turns its keys into string ids and
 * its frame-modules into text positions, so it must come second. Touch handlers only record where
 * the finger has dragged to; Update turns that into m_offset, finishes slides after a release and
 * changes the option. Draw reads the same offsets to place the current option and the one
 * neighbour on the side being uncovered. The sign of m_offset carries the direction throughout:
 * positive brings in the previous option, negative the next.
 */
#include "Menu/CMenuSweep.h"

#include "Game/CGame.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/SpriteClipRect.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuFontScope.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"
#include "bkf/DataTextFormat.h"

#include <algorithm>

namespace {

constexpr int32_t kPerkCategory = 4;
constexpr int32_t kKillchainCategory = 5;
// Kill-chain captions are formats of one whole number, the kills of a chain.
constexpr int64_t kKillchainCaptionValue = 3;
constexpr int kAnchorTopLeft = 0x11;
constexpr int kAnchorTitle = 0x21;

// With no game created, or with a negative id (a key that was not resolved), the text is empty, so
// callers can draw or format the result without testing it.
const char* StringOf(int32_t stringId) {
    const CGame* game = GetGameIfCreated();
    return game != nullptr && stringId >= 0 ? game->GetString(stringId) : "";
}

// Undoes SetWindowClip. Draw has to end with this on every path that narrowed the clip, or
// whatever is drawn next would be cut to this widget's window.
void SetWholeScreenClip() {
    const CMenuManager* manager = CMenuManager::Get();
    if (manager != nullptr) {
        SetClipRect(0, 0, manager->GetMenuWidth(), manager->GetMenuHeight());
    } else {
        ResetClipRect();
    }
}

} // namespace

// Starts with a default record so that m_template is never null: Previous, Next and PictureOf read
// the picture list without checking the pointer.
CMenuSweep::CMenuSweep(int32_t kind) : IMenuObject(kind), m_template(std::make_unique<CTemplateMenuSweep>()) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

// The record is cloned because a unique_ptr cannot be shared, and the hook is looked up afresh
// instead of being copied. That lookup relies on the base being copied first, as the initialiser
// order ensures. Results of PostLoad, such as ids and text positions, are carried over as they
// are. A new field must be added to this list by hand.
CMenuSweep::CMenuSweep(const CMenuSweep& other)
    : IMenuObject(other), m_template(std::make_unique<CTemplateMenuSweep>(*other.m_template)), m_fontId(other.m_fontId),
      m_layoutSpriteId(other.m_layoutSpriteId), m_animSpriteId(other.m_animSpriteId), m_titleKey(other.m_titleKey),
      m_lockedKey(other.m_lockedKey), m_soundName(other.m_soundName), m_layoutFrame(other.m_layoutFrame),
      m_layoutModule(other.m_layoutModule), m_textFrame(other.m_textFrame), m_titleModule(other.m_titleModule),
      m_captionModule(other.m_captionModule), m_animation(other.m_animation), m_lockedFrame(other.m_lockedFrame),
      m_category(other.m_category), m_margin(other.m_margin), m_speed(other.m_speed), m_current(other.m_current),
      m_dragging(other.m_dragging), m_anchor(other.m_anchor), m_dragOffset(other.m_dragOffset),
      m_offset(other.m_offset), m_onSelChanged(GetHookRef("Obj%d_OnSelChanged")), m_sound(other.m_sound),
      m_titleId(other.m_titleId), m_lockedId(other.m_lockedId), m_titleX(other.m_titleX), m_titleY(other.m_titleY),
      m_captionX(other.m_captionX), m_captionY(other.m_captionY), m_captionIds(other.m_captionIds),
      m_marquee(other.m_marquee), m_marqueeRunning(other.m_marqueeRunning) {}

CMenuSweep::~CMenuSweep() = default;

bool CMenuSweep::Load(CDataStream& stream) {
    return LoadKeptMenuWidget<CTemplateMenuSweep>(stream, *this, "menu_sweep", 1);
}

void CMenuSweep::ApplyTemplate(std::unique_ptr<CTemplateMenuSweep> record) {
    // The record must not be null, since it is dereferenced at once. The reference below is taken
    // from the member after the move, because the parameter is empty by then.
    m_template = std::move(record);
    const CTemplateMenuSweep& t = *m_template;
    JoinParentOfRecord(t.id, t.parentId);
    m_fontId = t.fonts.fonts.empty() ? 0 : t.fonts.fonts[0].font;
    m_layoutSpriteId = t.sprites.value1;
    m_animSpriteId = t.sprites.value2;
    m_captionModule = t.captions.value;
    m_titleKey = t.titleKey.c_str();
    m_textFrame = t.textFrame;
    m_titleModule = t.titleModule;
    m_lockedKey = t.lockedKey.c_str();
    m_soundName = t.soundName.c_str();
    m_layoutFrame = t.layoutFrame;
    m_layoutModule = t.layoutModule;
    m_animation = t.animation;
    m_lockedFrame = t.lockedFrame;
    m_category = t.category;
    m_margin = t.margin;
    m_speed = t.speed;
    m_current = t.initialOption;
    CScriptManager* host = CScriptManager::GetInstance();
    if (host != nullptr && !t.script.empty()) {
        host->LoadChunk(t.script.c_str(), t.script.size(), "menu_button", true);
    }
    // Looked up after the chunk is loaded, so that a hook defined by that chunk can be found.
    m_onSelChanged = GetHookRef("Obj%d_OnSelChanged");
}

void CMenuSweep::PostLoad() {
    m_titleId = menutext::StringIdOfKey(m_titleKey);
    m_lockedId = menutext::StringIdOfKey(m_lockedKey);
    CSprite* layout = CMenuManager::GetMenuSprite(m_layoutSpriteId);
    // Setup gives the visual its sprites and its place in the layout, so it precedes the choice of
    // animation.
    GetVisual()->Setup(layout, CMenuManager::GetMenuSprite(m_animSpriteId), m_layoutFrame, m_layoutModule);
    GetVisual()->SetAnimation(m_animation, true);
    // Just the top left corner of each module is kept. Without a layout sprite the text positions
    // keep their earlier values, 0 in a new widget.
    if (layout != nullptr) {
        SSpriteRect title;
        SSpriteRect caption;
        layout->GetFModuleRect(title, m_textFrame, m_titleModule, 0, 0, 0);
        layout->GetFModuleRect(caption, m_textFrame, m_captionModule, 0, 0, 0);
        m_titleX = title.left;
        m_titleY = title.top;
        m_captionX = caption.left;
        m_captionY = caption.top;
    }
    CSoundManager* sound = CSoundManager::Get();
    m_sound = sound != nullptr ? sound->GetSoundId(m_soundName) : -1;
    m_dragging = false;
    // Cleared first, so that a second PostLoad does not append the ids again. Position in this
    // list is the option number, so a key that fails to resolve must still take up its place.
    m_captionIds.clear();
    for (const CContainerString& key : m_template->captions.strings) {
        m_captionIds.push_back(menutext::StringIdOfKey(key.text.c_str()));
    }
}

// --- Options --------------------------------------------------------------------------------------------

int32_t CMenuSweep::Previous(int32_t option) const {
    const auto count = static_cast<int32_t>(m_template->pictures.frames.size());
    // In a list of four, option 0 wraps to 3. With an empty list, option 0 gives -1, the value
    // that stands for no option.
    return option - 1 < 0 ? count - 1 : option - 1;
}

int32_t CMenuSweep::Next(int32_t option) const {
    const auto count = static_cast<int32_t>(m_template->pictures.frames.size());
    // In a list of four, option 3 wraps to 0. Any option past the end also returns to 0, and -1
    // leads to 0 as well.
    return option + 1 >= count ? 0 : option + 1;
}

int32_t CMenuSweep::PictureOf(int32_t option) const {
    const GameMpManager* multiplayer = GameMpManager::Get();
    // Without a multiplayer manager every option counts as locked. This test comes before the
    // range check, so a locked option gets the locked frame even when it has no picture.
    if (multiplayer == nullptr || !multiplayer->IsSelectionUnlocked(m_category, option)) {
        return m_lockedFrame;
    }
    const auto& pictures = m_template->pictures.frames;
    // An option past the pictures has none to show.
    return option >= 0 && static_cast<size_t>(option) < pictures.size() ? pictures[static_cast<size_t>(option)].frame
                                                                        : -1;
}

std::string CMenuSweep::CaptionOf(int32_t option) const {
    if (option < 0 || static_cast<size_t>(option) >= m_captionIds.size()) {
        return {};
    }
    const GameMpManager* multiplayer = GameMpManager::Get();
    // Caption texts come from the string table: they are formatted only through the checked formatter.
    std::string caption;
    // An unlocked option fills its own text according to the category: a fixed number for kill
    // chains, the perk's current value for perks, the plain text for categories 0 to 3. Any other
    // category leaves the caption empty.
    if (multiplayer != nullptr && multiplayer->IsSelectionUnlocked(m_category, option)) {
        const char* text = StringOf(m_captionIds[static_cast<size_t>(option)]);
        if (m_category == kKillchainCategory) {
            caption = bkf::FormatDataText(text, {kKillchainCaptionValue});
        } else if (m_category == kPerkCategory) {
            const CContainerPerk* perk = multiplayer->GetPerk(option);
            const float value = perk != nullptr ? multiplayer->GetPerkValue(perk->perkId) : 0.0f;
            caption = bkf::FormatDataTextNumber(text, static_cast<double>(value));
        } else if (m_category >= 0 && m_category <= 3) {
            caption = text;
        }
    } else {
        const int32_t perkCount = multiplayer != nullptr ? multiplayer->GetPerkCount() : 0;
        // With ten perks, options 0 to 6 name their unlock level, while 7, 8 and 9 show the fixed
        // text instead. Categories other than perks name the level for every locked option.
        if (m_category != kPerkCategory || option < perkCount - 3) {
            const int32_t level = multiplayer != nullptr ? multiplayer->GetSelectionUnlockLevel(m_category, option) : 0;
            caption = bkf::FormatDataText(StringOf(m_lockedId), {level});
        } else {
            caption = StringOf(kLockedLastPerksString);
        }
    }
    if (caption.size() > kCaptionLimit) {
        caption.resize(kCaptionLimit);
    }
    return caption;
}

void CMenuSweep::ChangeTo(int32_t option) {
    // Stored before the hook starts, so a script that asks for the current option gets the new
    // one. SetCurrent, by contrast, changes the option without running the hook.
    m_current = option;
    StartHook(m_onSelChanged);
}

// --- Motion and touches ---------------------------------------------------------------------------------

int32_t CMenuSweep::GetWindowWidth() const {
    const SSpriteRect window = GetVisual()->GetTouchRect();
    return window.right - window.left;
}

void CMenuSweep::Update(int dtMs) {
    GetVisual()->Update(dtMs);
    // Position only ever decreases, which moves the text left. At 16 ms a step is 0.4 pixels, so
    // the sum is kept as a double; whole pixels would lose it.
    if (m_marqueeRunning) {
        m_marquee += static_cast<double>(dtMs) * -kMarqueeSpeed;
    }
    const int32_t width = GetWindowWidth();
    const float travel = m_speed * static_cast<float>(dtMs);
    if (m_dragging) {
        // With no option chosen, a drag leaves m_offset where it was and changes nothing.
        if (m_current == -1) {
            return;
        }
        // A finger dragged more than a window width has reached the neighbour while still down.
        m_offset = m_dragOffset;
        // With a window 200 wide, a drag of 230 becomes an offset of 30 on the previous option.
        // The anchor moves by the same 200, so the next touch move also computes 30 and not 230
        // again. One width is folded per update, and any surplus waits for the next one.
        if (m_offset > width) {
            m_offset -= width;
            m_dragOffset -= width;
            m_anchor += width;
            ChangeTo(Previous(m_current));
        }
        // The mirror case: -230 becomes -30 on the next option, and the anchor moves back by 200.
        if (m_offset < -width) {
            m_offset += width;
            m_dragOffset += width;
            m_anchor -= width;
            ChangeTo(Next(m_current));
        }
    } else if (m_offset > 0) {
        // After a release the offset grows away from zero, whatever its size. At a speed of 0.5
        // and 16 ms it goes 1, 9, 17 and so on; once past the width the neighbour becomes current
        // and the offset returns to 0, which ends the slide.
        m_offset = static_cast<int32_t>(static_cast<float>(m_offset) + travel);
        if (m_offset > width) {
            ChangeTo(Previous(m_current));
            m_offset = 0;
        }
    } else if (m_offset < 0) {
        m_offset = static_cast<int32_t>(static_cast<float>(m_offset) - travel);
        if (m_offset < -width) {
            ChangeTo(Next(m_current));
            m_offset = 0;
        }
    }
}

void CMenuSweep::Rest() {
    GetVisual()->SetAnimation(m_animation, true);
    m_dragging = false;
}

void CMenuSweep::OnTouchBegan(float x, float y) {
    int32_t px = 0;
    int32_t py = 0;
    // A press that misses the window or cannot be mapped ends any drag, so later moves of that
    // touch are ignored.
    if (!MapTouchToPixels(x, y, px, py) || !IsPixelInside(GetVisual()->GetTouchRect(), px, py)) {
        Rest();
        return;
    }
    GetVisual()->SetAnimation(m_animation, false);
    m_dragging = true;
    // Subtracting the offset lets a finger catch a slide without a jump: a press at 150 with the
    // offset at 40 gives an anchor of 110, and a move at 150 yields 40 again.
    m_anchor = px - m_offset;
    m_dragOffset = m_offset;
    m_marqueeRunning = false;
}

void CMenuSweep::OnTouchMoved(float x, float y) {
    int32_t px = 0;
    int32_t py = 0;
    if (MapTouchToPixels(x, y, px, py) && m_dragging) {
        // Not limited to the window width here, as Update folds the excess and corrects the
        // anchor.
        m_dragOffset = px - m_anchor;
        return;
    }
    Rest();
}

void CMenuSweep::OnTouchEnded(float x, float y) {
    int32_t px = 0;
    int32_t py = 0;
    // Depends only on where the finger lifts, so it plays for a swipe as well as a tap, and also
    // when no drag is under way.
    if (MapTouchToPixels(x, y, px, py) && IsPixelInside(GetVisual()->GetTouchRect(), px, py)) {
        if (CSoundManager* sound = CSoundManager::Get()) {
            int32_t soundId = m_sound;
            sound->PlaySound(soundId, -1, 0, false);
        }
    }
    // m_dragOffset started from m_offset, so lifting the finger from a slide caught 40 pixels out
    // is no tap, and the slide simply resumes.
    if (m_dragging && m_dragOffset >= -kTapDistance && m_dragOffset <= kTapDistance) {
        // A tap right of the window's centre slides to the next option, left of it to the previous.
        const SSpriteRect window = GetVisual()->GetTouchRect();
        // One pixel is enough, since Update continues in the direction of the sign. In a window
        // from 100 to 300, an anchor of 250 gives -1 and so the next option.
        m_offset = m_anchor > (window.left + window.right) / 2 ? -1 : 1;
    }
    m_dragOffset = 0;
    m_marqueeRunning = true;
    // Clears m_dragging, which the tap test above still needs, so it comes last. From the next
    // update on the offset slides by itself.
    Rest();
}

void CMenuSweep::SetEnabled(bool enabled) {
    GetVisual()->SetColour(enabled ? menutext::ColourWord(menutext::kWhite) : menutext::ColourWord(menutext::kBlack));
    IMenuObject::SetEnabled(enabled);
}

// --- Drawing --------------------------------------------------------------------------------------------

void CMenuSweep::SetWindowClip() const {
    // The margin is taken off both sides. If twice the margin exceeds the window, the width
    // becomes 0 and not negative.
    const SSpriteRect window = GetVisual()->GetTouchRect();
    const int32_t width = window.right - window.left;
    SetClipRect(window.left + m_margin, window.top, std::max(0, width - 2 * m_margin), window.bottom - window.top);
}

void CMenuSweep::DrawCaption(const std::string& caption, int32_t x, int32_t y) const {
    if (CFont* font = CMenuManager::GetMenuFont(m_fontId)) {
        font->DrawString(caption.c_str(), x, y, kAnchorTopLeft, 255, 0, CFont::kWholeText, nullptr, false);
    }
}

void CMenuSweep::Draw() {
    if (!IsVisible()) {
        return;
    }
    CMenuSpriteAnim* visual = GetVisual();
    // Drawn before the clip is narrowed, so the widget's own sprite is not cut to the window
    // inside the margins.
    visual->Draw();
    SetWindowClip();
    const SSpriteRect window = visual->GetTouchRect();
    const int32_t width = window.right - window.left;
    const int32_t ox = visual->GetOffsetX();
    const int32_t oy = visual->GetOffsetY();
    CSprite* pictures = visual->GetAnimSprite();
    // Skips frame -1, which PictureOf returns for an unlocked option without a picture.
    const auto paint = [pictures, oy](int32_t frame, int32_t x) {
        if (pictures != nullptr && frame >= 0) {
            pictures->PaintFrame(frame, static_cast<float>(x), static_cast<float>(oy), 0, 255);
        }
    };
    if (m_current != -1) {
        paint(PictureOf(m_current), ox + (m_dragging ? m_dragOffset : m_offset));
        // The neighbour sits exactly one window width away. With a width of 200, an offset of 50
        // puts the previous picture at -150, and an offset of -50 puts the next one at 150.
        if (m_offset > 0) {
            paint(PictureOf(Previous(m_current)), ox + m_offset - width);
        } else if (m_offset < 0) {
            paint(PictureOf(Next(m_current)), ox + m_offset + width);
        }
    }
    CFont* font = CMenuManager::GetMenuFont(m_fontId);
    if (font == nullptr) {
        SetWholeScreenClip();
        return;
    }
    MenuFontScope scope(font, m_fontId);
    // The title may lie outside the window, so it is drawn with the whole screen open, and the
    // window clip is put back for the captions.
    if (m_titleId >= 0) {
        SetWholeScreenClip();
        font->DrawString(StringOf(m_titleId), ox + m_titleX, oy + m_titleY, kAnchorTitle, 255, 0, CFont::kWholeText,
                         nullptr, false);
        SetWindowClip();
    }
    // The range check also covers -1, so no option needs no test of its own. An id of 0 or less
    // counts as no caption.
    const auto hasCaption = [this](int32_t option) {
        return option >= 0 && static_cast<size_t>(option) < m_captionIds.size() &&
               m_captionIds[static_cast<size_t>(option)] > 0;
    };
    if (hasCaption(m_current)) {
        const std::string caption = CaptionOf(m_current);
        int textW = 0;
        int textH = 0;
        font->GetTextSize(caption.c_str(), textW, textH, nullptr);
        int32_t marquee = 0;
        // In a window 200 wide with a margin of 10, captions wider than 160 scroll. A text of 300
        // repeats every 320 pixels, so a position of -700 gives -60.
        if (textW > width - 2 * m_margin - kMarqueeGap) {
            // The remainder keeps the sign of the position: 0 or negative.
            marquee = static_cast<int32_t>(m_marquee) % (textW + kMarqueeGap);
            // While the options slide, a scrolling caption is clipped to its own moving part of
            // the window, or its repeats would run over the neighbour's caption. With a width of
            // 200, a margin of 10 and an offset of -50, the clip is 130 wide and ends 10 pixels
            // short of where the neighbour begins.
            if (marquee < 0 && m_offset < 0) {
                SetClipRect(window.left + m_margin, window.top, std::max(0, m_offset + width - 2 * m_margin),
                            window.bottom - window.top);
            } else if (marquee < 0 && m_offset > 0) {
                SetClipRect(window.left + m_offset + m_margin, window.top, std::max(0, width - m_offset - 2 * m_margin),
                            window.bottom - window.top);
            }
        }
        const int32_t x = ox + marquee + m_offset + m_captionX;
        const int32_t y = oy + m_captionY;
        DrawCaption(caption, x, y);
        if (marquee < 0) {
            // With the text at -60 and a period of 320, the repeat to the right starts at 260 and
            // fills the space left behind as the first one scrolls out.
            DrawCaption(caption, x + textW + kMarqueeGap, y);
            DrawCaption(caption, x - textW - kMarqueeGap, y);
        }
        SetWindowClip();
    }
    // The incoming caption stands still, without the marquee shift, and lies one width away like
    // its picture.
    if (m_current != -1 && m_offset > 0 && hasCaption(Previous(m_current))) {
        DrawCaption(CaptionOf(Previous(m_current)), ox + m_offset + m_captionX - width, oy + m_captionY);
    } else if (m_current != -1 && m_offset < 0 && hasCaption(Next(m_current))) {
        DrawCaption(CaptionOf(Next(m_current)), ox + m_offset + m_captionX + width, oy + m_captionY);
    }
    SetWholeScreenClip();
}
