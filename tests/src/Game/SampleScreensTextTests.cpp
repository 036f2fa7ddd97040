// Every text the sample's screens draw, as a person reads it: the pause screen's pages, its dialogs, the
// mission-failed screen, a notice and the controls editor, pushed over a game started on the sample bundle (drawing
// through Mesa), and the front end's main menu and options screen, on the default screen and on 1136 x 640. The
// fonts are the bundle's, wrapped so that each draw is noted: every character drawn has its glyph in its font, and
// every text lies inside the control it labels (the smallest enabled control whose rectangle holds the text's
// middle) or, drawn on its own, inside the screen.
#include "Game/GameFonts.h"
#include "Game/HudSprites.h"
#include "HUD/CButton.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CTTFFont.h"
#include "HUD/CTab.h"
#include "HUD/CTabBar.h"
#include "HUD/TextCharacters.h"
#include "Menu/CButtonList.h"
#include "Menu/CMenuContainer.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuObjectFactory.h"
#include "Menu/RegisterMenuObjects.h"
#include "SandboxGameFixture.h"
#include "Screens/CConfirmDialogState.h"
#include "Screens/CControlsCustomizeState.h"
#include "Screens/CMainMenuState.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/CMessageNoticeState.h"
#include "Screens/CMissionFailedState.h"
#include "Screens/CPauseMenuState.h"
#include "tests/support/GLTestContext.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/menus/SampleMainMenu.h"

#include "bkf/Globals.h"
#include "vantor/CBkfDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
namespace {

// A text drawn: its bytes, its box on the screen and what its font lacks.
struct SDrawnText {
    std::string text;
    CTouchZone::Rect box;
    std::string missingGlyphs;
};

// The bundle's TrueType font of a kind, noting each text it draws: the box the whole text takes where it is
// anchored (a text scrolled or cut to a span is noted whole, so a label wider than its button shows), and the
// characters its face has no glyph for.
class NotingFont : public CTTFFont {
public:
    NotingFont(int32_t language, std::vector<SDrawnText>& drawn) : CTTFFont(language), m_drawn(drawn) {}

    uint32_t DrawString(const char* text, int x, int y, int anchor, int alpha, int first, int end, const char* caret,
                        bool fade) override {
        if (m_depth++ == 0 && text != nullptr && first == 0) {
            Note(text, x, y, anchor);
        }
        const uint32_t pen = CTTFFont::DrawString(text, x, y, anchor, alpha, first, end, caret, fade);
        --m_depth;
        return pen;
    }
    uint32_t DrawStringScrolling(const vantor::core::stringc& text, int x, int y, int anchor, int64_t timeMs, int left,
                                 int right, int alpha, int first, int end, const char* caret) override {
        if (m_depth++ == 0) {
            Note(text.c_str(), x, y, anchor);
        }
        const uint32_t pen =
            CTTFFont::DrawStringScrolling(text, x, y, anchor, timeMs, left, right, alpha, first, end, caret);
        --m_depth;
        return pen;
    }
    uint32_t DrawStringTruncated(const char* text, int x, int y, int anchor, int alpha, int first, int end,
                                 const char* caret, bool fade, int maxWidth) override {
        if (m_depth++ == 0 && text != nullptr) {
            Note(text, x, y, anchor);
        }
        const uint32_t pen =
            CTTFFont::DrawStringTruncated(text, x, y, anchor, alpha, first, end, caret, fade, maxWidth);
        --m_depth;
        return pen;
    }

private:
    void Note(const char* text, int x, int y, int anchor) {
        int width = 0;
        int height = 0;
        std::vector<int> lines;
        GetTextSize(text, width, height, &lines);
        const int top = AnchoredTop(y, anchor, height);
        int left = x;
        int right = x;
        for (size_t line = 0; line < lines.size(); ++line) {
            const int start = AnchoredLineStart(x, anchor, lines, line);
            left = line == 0 ? start : std::min(left, start);
            right = line == 0 ? start + lines[line] : std::max(right, start + lines[line]);
        }
        SDrawnText drawn{text,
                         {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                          static_cast<int16_t>(top + height)},
                         {}};
        for (int at = 0; text[at] != '\0';) {
            const int start = at;
            const uint32_t code = DecodeUtf8Char(text, at, GetLanguage());
            if (code == 0 || at == start) {
                break;
            }
            if (code != '\n' && code != '|' && GetRenderer()->GetGlyphIndex(code) == 0) {
                drawn.missingGlyphs += std::string(text + start, text + at);
            }
        }
        m_drawn.push_back(std::move(drawn));
    }

    std::vector<SDrawnText>& m_drawn;
    int m_depth = 0;
};

class SampleScreensTextTest : public SandboxGameTest {
protected:
    // The game started on the sample bundle on a screen of that size (an OpenGL ES 2.0 context of Mesa: the glyphs'
    // sizes come from the atlas they are drawn into), with the level's sheets and in-game fonts (outlined, as a
    // level's loading leaves them), each font wrapped to note its draws. False where the machine has no context.
    bool StartOn(int32_t width, int32_t height) {
        context = tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, width, height);
        if (context == nullptr) {
            return false;
        }
        bkf::GetGlobals()->threadRegistry.SetRenderThread(pthread_self());
        game->SetSurface(width, height, 1.0f);
        game->GetCreationSettings().width = width;
        game->GetCreationSettings().height = height;
        game->GetCreationSettings().driverMask = 3;
        EXPECT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
        device = vantor::createDevice(*game);
        SetEngineDevice(device);
        EXPECT_NE(device, nullptr);
        if (device == nullptr) {
            return false;
        }
        game->Startup(*device);
        game->CreateLevelServices();
        game->LoadGameData();
        LoadHudSprites();
        ReloadFontsForLanguage(true);
        if (!NoteTheFontsDraws()) {
            return false;
        }
        screenWidth = width;
        screenHeight = height;
        return true;
    }

    // Wraps each font loaded to note its draws.
    bool NoteTheFontsDraws() {
        CSpriteManager* sprites = CSpriteManager::Get();
        EXPECT_NE(sprites, nullptr);
        for (int kind = 0; sprites != nullptr && kind < kFontKindCount; ++kind) {
            const auto* loaded = dynamic_cast<const CTTFFont*>(sprites->GetFont(kind));
            EXPECT_NE(loaded, nullptr) << "font kind " << kind;
            if (loaded == nullptr) {
                return false;
            }
            auto noting = std::make_unique<NotingFont>(loaded->GetLanguage(), drawn);
            EXPECT_TRUE(noting->Load(loaded->GetFile().c_str(), loaded->GetPixelSize(), loaded->GetShadowOffset(),
                                     loaded->GetShadowColor(), sprites->GetGlyphAtlas()));
            noting->SetInGame(loaded->IsInGame());
            noting->SetScale(loaded->GetScaleX(), loaded->GetScaleY());
            noting->SetOutline(1);
            sprites->AdoptSprite(GetFontName(kind, false), std::move(noting));
        }
        return sprites != nullptr;
    }

    // The enabled controls of the screen on top: the touch zones it registered, the rows of its lists and the
    // tabs of its tab bars.
    std::vector<const CButton*> Controls() const {
        std::vector<const CButton*> controls;
        const std::function<void(const CButton*)> add = [&](const CButton* control) {
            if (control == nullptr || !control->IsEnabled()) {
                return;
            }
            controls.push_back(control);
            if (const auto* list = dynamic_cast<const CButtonList*>(control)) {
                for (size_t i = 0; i < list->GetChildCount(); ++i) {
                    add(list->GetChild(i));
                }
            } else if (const auto* bar = dynamic_cast<const CTabBar*>(control)) {
                for (size_t i = 0; i < bar->GetTabCount(); ++i) {
                    add(bar->GetTab(i));
                }
            }
        };
        for (const CTouchListenerList::SEntry& entry :
             game->GetStateStack().GetTop()->GetTouchListeners().GetEntries()) {
            add(dynamic_cast<const CButton*>(entry.control));
        }
        return controls;
    }

    // Paints the screen on top and checks what it drew; the screen's name for the messages.
    // The screen's controls are those it registered, or those given (a page of the pause screen, whose other pages'
    // controls stay registered while they rest).
    void ExpectEveryTextReadable(const std::string& screen, const std::vector<const CButton*>& given = {}) {
        drawn.clear();
        game->GetStateStack().GetTop()->Paint();
        std::vector<CTouchZone::Rect> boxes;
        for (const CButton* control : given.empty() ? Controls() : given) {
            // A label that takes no touch (a row's caption) is a text, not a control.
            if (control->IsActive()) {
                boxes.push_back(control->GetTouchRect());
            }
        }
        ExpectDrawnTextsInside(screen, boxes);
    }

    // Every text drawn since `drawn` was cleared has its glyphs, and lies inside the smallest of the controls' boxes
    // that holds its middle, or inside the screen.
    void ExpectDrawnTextsInside(const std::string& screen, const std::vector<CTouchZone::Rect>& controls) {
        EXPECT_FALSE(drawn.empty()) << screen << ": no text drawn";
        for (const SDrawnText& text : drawn) {
            const std::string where = screen + " on " + std::to_string(screenWidth) + "x" +
                                      std::to_string(screenHeight) + ", \"" + text.text + "\"";
            EXPECT_EQ(text.missingGlyphs, "") << where << ": characters without a glyph";
            const int cx = (text.box.x0 + text.box.x1) / 2;
            const int cy = (text.box.y0 + text.box.y1) / 2;
            const CTouchZone::Rect* holder = nullptr;
            int64_t smallest = 0;
            for (const CTouchZone::Rect& rect : controls) {
                const int64_t area = int64_t{rect.x1 - rect.x0} * (rect.y1 - rect.y0);
                if (cx >= rect.x0 && cx <= rect.x1 && cy >= rect.y0 && cy <= rect.y1 && area > 0 &&
                    (holder == nullptr || area < smallest)) {
                    holder = &rect;
                    smallest = area;
                }
            }
            const CTouchZone::Rect bounds =
                holder != nullptr
                    ? *holder
                    : CTouchZone::Rect{0, 0, static_cast<int16_t>(screenWidth), static_cast<int16_t>(screenHeight)};
            std::ostringstream boxes;
            boxes << "box " << text.box.x0 << "," << text.box.y0 << " to " << text.box.x1 << "," << text.box.y1
                  << (holder != nullptr ? " in its control " : " on the screen ") << bounds.x0 << "," << bounds.y0
                  << " to " << bounds.x1 << "," << bounds.y1;
            EXPECT_TRUE(text.box.x0 >= bounds.x0 - 1 && text.box.x1 <= bounds.x1 + 1 && text.box.y0 >= bounds.y0 - 1 &&
                        text.box.y1 <= bounds.y1 + 1)
                << where << ": " << boxes.str();
        }
    }

    // Settles a freshly pushed screen: a few updates.
    void Settle() {
        for (int i = 0; i < 4; ++i) {
            game->GetStateStack().UpdateTop();
        }
    }

    // The pause screen's pages, and from it the controls editor and the three confirmations.
    void WalkThePauseScreen() {
        auto* pause = new CPauseMenuState();
        game->GetStateStack().PushState(pause);
        Settle();
        // The main page's own buttons, or the back button off it; resume on every page.
        const auto pauseControls = [pause](int32_t page) {
            std::vector<const CButton*> controls = {pause->GetResumeButton()};
            if (page == CPauseMenuState::PAGE_MAIN) {
                controls.insert(controls.end(), {pause->GetBuyButton(), pause->GetCoinsButton(), pause->GetGroupTab(0),
                                                 pause->GetGroupTab(1)});
            } else {
                controls.push_back(pause->GetBackButton());
            }
            if (const CButtonList* list = pause->GetPageList(page)) {
                controls.push_back(list);
                for (size_t i = 0; i < list->GetChildCount(); ++i) {
                    controls.push_back(list->GetChild(i));
                }
            }
            controls.erase(std::remove(controls.begin(), controls.end(), nullptr), controls.end());
            return controls;
        };
        const struct {
            int32_t page;
            const char* name;
        } pages[] = {{CPauseMenuState::PAGE_MAIN, "the pause screen's main page"},
                     {CPauseMenuState::PAGE_OPTIONS, "its options page"},
                     {CPauseMenuState::PAGE_SOUND, "its sound page"},
                     {CPauseMenuState::PAGE_CONTROLS, "its controls page"},
                     {CPauseMenuState::PAGE_CONTROLS_LAYOUT, "its controls layout page"},
                     {CPauseMenuState::PAGE_GAME_OPTIONS, "its game options page"},
                     {CPauseMenuState::PAGE_MISSION, "its mission page"},
                     {CPauseMenuState::PAGE_STORE_UNAVAILABLE, "its store's notice"}};
        for (const auto& page : pages) {
            pause->SetPage(page.page);
            Settle();
            ExpectEveryTextReadable(page.name, pauseControls(page.page));
        }
        pause->SetPage(CPauseMenuState::PAGE_MAIN);
        Settle();
        game->GetStateStack().PushState(new CControlsCustomizeState());
        Settle();
        ExpectEveryTextReadable("the controls editor");
        game->GetStateStack().PopState();
        const struct {
            int32_t message;
            int32_t kind;
        } confirmations[] = {{434, CConfirmDialogState::KIND_QUIT},
                             {436, CConfirmDialogState::KIND_RESTART_CHECKPOINT},
                             {799, CConfirmDialogState::KIND_RESTART_LEVEL}};
        for (const auto& confirmation : confirmations) {
            game->GetStateStack().PushState(new CConfirmDialogState(confirmation.message, confirmation.kind));
            Settle();
            ExpectEveryTextReadable("the confirmation of message " + std::to_string(confirmation.message));
            game->GetStateStack().PopState();
        }
        game->GetStateStack().PopState();
    }

    // The mission-failed screen (its buttons once enabled) and a notice.
    void WalkTheOtherDialogs() {
        game->GetStateStack().PushState(new CMissionFailedState());
        for (int i = 0; i < 400; ++i) {
            game->GetStateStack().UpdateTop();
        }
        ExpectEveryTextReadable("the mission-failed screen");
        game->GetStateStack().PopState();
        game->GetStateStack().PushState(new CMessageNoticeState("Thank you for your purchase"));
        Settle();
        ExpectEveryTextReadable("a notice");
        game->GetStateStack().PopState();
    }

    // The front end's menus, read by the menu loading screen: the main menu and the options screen, each settled
    // and drawn. Its controls are the menu objects' pictures, where the manager draws them.
    void WalkTheFrontEnd() {
        // The program registers the menus' widgets as it starts.
        RegisterMenuObjects();
        game->GetStateStack().PushState(new CMenuLoadingState(false, false));
        for (int i = 0; i < 200 && !game->GetStateStack().GetTop()->IsType(CMainMenuState::kTypeId); ++i) {
            game->GetStateStack().UpdateTop();
        }
        ASSERT_TRUE(game->GetStateStack().GetTop()->IsType(CMainMenuState::kTypeId));
        // The loading screen loads the menus' sizes of the fonts.
        ASSERT_TRUE(NoteTheFontsDraws());
        CMenuManager* menus = CMenuManager::Get();
        ASSERT_NE(menus, nullptr);
        const struct {
            int32_t id;
            const char* name;
        } screens[] = {{tools::kSampleMainMenuScreen, "the main menu"}, {tools::kSampleOptionsScreen, "the options screen"}};
        for (const auto& screen : screens) {
            menus->GoToScreenById(screen.id);
            for (int i = 0; i < 120; ++i) {
                menus->Update(16);
            }
            ASSERT_NE(menus->GetTopScreen(), nullptr) << screen.name;
            ASSERT_EQ(menus->GetTopScreen()->GetId(), screen.id) << screen.name;
            // A screen shown on a card is drawn into its texture as the menus update.
            drawn.clear();
            menus->Update(16);
            game->GetStateStack().GetTop()->Paint();
            ExpectDrawnTextsInside(screen.name, MenuPictures(*menus->GetTopScreen()));
        }
    }

    // The boxes the visible objects of a menu container draw their pictures in.
    static std::vector<CTouchZone::Rect> MenuPictures(const CMenuContainer& container) {
        std::vector<CTouchZone::Rect> boxes;
        for (const IMenuObject* object : container.GetChildren()) {
            if (object == nullptr || !object->IsVisible()) {
                continue;
            }
            if (const CMenuSpriteAnim* visual = object->GetVisual()) {
                const SSpriteRect& bounds = visual->GetBounds();
                const int32_t x = visual->GetX();
                const int32_t y = visual->GetY();
                boxes.push_back({static_cast<int16_t>(x + bounds.left), static_cast<int16_t>(y + bounds.top),
                                 static_cast<int16_t>(x + bounds.right), static_cast<int16_t>(y + bounds.bottom)});
            }
            if (const auto* inner = dynamic_cast<const CMenuContainer*>(object)) {
                const std::vector<CTouchZone::Rect> more = MenuPictures(*inner);
                boxes.insert(boxes.end(), more.begin(), more.end());
            }
        }
        return boxes;
    }

    void TearDown() override {
        SandboxGameTest::TearDown();
        ClearMenuObjectRegistrations();
    }

    // Outlives the device (the fixture's members go after its TearDown).
    std::unique_ptr<tests::GLTestContext> context;
    std::vector<SDrawnText> drawn;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
};

TEST_F(SampleScreensTextTest, EveryTextOfTheSampleScreensReadsInFullOnTheDefaultScreen) {
    if (!StartOn(960, 640)) {
        GTEST_SKIP() << "no OpenGL ES context on this machine";
    }
    WalkThePauseScreen();
    WalkTheOtherDialogs();
    WalkTheFrontEnd();
}

TEST_F(SampleScreensTextTest, EveryTextOfTheSampleScreensReadsInFullOn1136x640) {
    if (!StartOn(1136, 640)) {
        GTEST_SKIP() << "no OpenGL ES context on this machine";
    }
    WalkThePauseScreen();
    WalkTheOtherDialogs();
    WalkTheFrontEnd();
}

} // namespace
} // namespace gametest
