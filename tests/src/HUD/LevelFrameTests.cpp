// The running level's frame: the overlay's layers in their fixed order, what each layer draws, and the message
// lists of a multiplayer game.
#include "Game/CGame.h"
#include "Game/GameFonts.h"
#include "GameThread/GameTime.h"
#include "HUD/CFont.h"
#include "HUD/CInGameInterface.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CLevelUi.h"
#include "HUD/CPainter2D.h"
#include "HUD/CPopup.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "HudTestSupport.h"
#include "Level/CLevel.h"
#include "Level/CTutorialStep.h"
#include "Menu/MenuLayout.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Save/CloudSaveServices.h"
#include "Screens/CGameSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

tests::Recording2DDriver* FrameDriver() {
    vantor::CDevice* device = GetEngineDevice();
    return device != nullptr ? dynamic_cast<tests::Recording2DDriver*>(device->getVideoDriver()) : nullptr;
}

// The recording driver's viewport: the overlay lays out on it, 256 x 256 pixels.
constexpr int kView = 256;
constexpr float kViewScaleX = 256.0f / 480.0f;

size_t DriverDraws() {
    const tests::Recording2DDriver* driver = FrameDriver();
    return driver != nullptr ? driver->draws.size() : 0;
}

// Fills and texts in the order they were asked for, each with the number of sprite draws the driver had made
// before it, so that they fall into the order of the driver's draws.
struct SNote {
    size_t drawsBefore;
    std::string text;
};

// A font that notes every text it is asked to draw. Each character is 10 pixels wide.
class NotingFont : public CFont {
public:
    struct SText {
        std::string text;
        int x;
        int y;
        int anchor;
        int alpha;
        int end;
        float scale;
    };

    explicit NotingFont(std::vector<SNote>& notes) : m_notes(notes) {}

    uint32_t DrawString(const char* text, int x, int y, int anchor, int alpha, int /*first*/, int end,
                        const char* /*caret*/, bool /*fade*/) override {
        texts.push_back({text, x, y, anchor, alpha, end, GetScaleX()});
        m_notes.push_back({DriverDraws(), std::string("text ") + text});
        return 0;
    }
    int GetTextSize(const char* text, int& width, int& height, std::vector<int>* /*lineWidths*/) override {
        width = 10 * static_cast<int>(std::strlen(text));
        height = 10;
        return width;
    }
    void WrapText(const char* source, char* destination, size_t capacity, int /*width*/, char /*separator*/) override {
        std::snprintf(destination, capacity, "%s", source);
    }

    std::vector<SText> texts;

private:
    std::vector<SNote>& m_notes;
};

// Notes each fill with its colour word and rectangle.
class NotingPainter : public CPainter2D {
public:
    explicit NotingPainter(std::vector<SNote>& notes) : m_notes(notes) { Install(this); }
    ~NotingPainter() override { Install(nullptr); }
    NotingPainter(const NotingPainter&) = delete;
    NotingPainter& operator=(const NotingPainter&) = delete;

    void FillRect2D(uint32_t color, const SClipRect& rect) override {
        char fill[64];
        std::snprintf(fill, sizeof fill, "fill %08x %d,%d-%d,%d", color, rect.left, rect.top, rect.right,
                      rect.bottom);
        m_notes.push_back({DriverDraws(), fill});
    }

private:
    std::vector<SNote>& m_notes;
};

class SessionOf : public GameMpManager {
public:
    explicit SessionOf(bool local) { m_transport = std::make_unique<Comms>(true, local); }
};

class LevelFrameTest : public ::testing::Test {
protected:
    LevelFrameTest() {
        SetLevelUiFactory(&CLevelUi::Create);
        for (int kind = 0; kind < 3; ++kind) {
            auto font = std::make_unique<NotingFont>(notes);
            fonts[kind] = font.get();
            sprites.AdoptSprite(GetFontName(kind, false), std::move(font));
        }
        settings.controlScheme = 2;
        level = std::make_unique<CLevel>();
    }
    ~LevelFrameTest() override {
        level.reset();
        SetLevelUiFactory(nullptr);
    }

    CLevelUi& Ui() { return *dynamic_cast<CLevelUi*>(level->GetUi()); }
    CInGameInterface Overlay() { return Ui().GetInGameInterface(); }
    RecordingSprite& AddSheet(const char* name, size_t frames) {
        auto sheet = std::make_unique<RecordingSprite>(std::vector<std::pair<int32_t, int32_t>>(frames, {20, 20}));
        RecordingSprite& result = *sheet;
        sprites.AdoptSprite(name, std::move(sheet));
        return result;
    }
    // What was drawn since the mark, in order: fills with their colour word and rectangle, runs of sprite frames
    // as one "frames", and texts.
    std::vector<std::string> Layers(size_t mark) const {
        const tests::Recording2DDriver& driver = *FrameDriver();
        std::vector<std::string> layers;
        size_t note = 0;
        for (; note < notes.size() && notes[note].drawsBefore < mark; ++note) {
        }
        for (size_t index = mark; index <= driver.draws.size(); ++index) {
            for (; note < notes.size() && notes[note].drawsBefore == index; ++note) {
                layers.push_back(notes[note].text);
            }
            if (index < driver.draws.size() && (layers.empty() || layers.back() != "frames")) {
                layers.emplace_back("frames");
            }
        }
        return layers;
    }
    // Only the fills since the mark.
    std::vector<std::string> Fills(size_t mark) const {
        std::vector<std::string> fills;
        for (const std::string& layer : Layers(mark)) {
            if (layer.starts_with("fill")) {
                fills.push_back(layer);
            }
        }
        return fills;
    }
    size_t Mark() {
        notes.clear();
        return FrameDriver()->draws.size();
    }

    ScreenSizeScope screen{480, 320};
    std::vector<SNote> notes;
    NotingPainter painter{notes};
    // Keeps the sheets' recording driver while the test paints.
    RecordingSprite driverHolder;
    CGameSettings settings;
    CSpriteManager sprites;
    LevelTextHost texts;
    NotingFont* fonts[3] = {};
    std::unique_ptr<CLevel> level;
};

// One frame with every layer set draws them in the overlay's order: upper bar, script fade, flash, the
// interface's controls and the HUD step (its hit marker, popup and panel), lower bar, the match's texts and
// lists, the timed text, the saved notice and the status line.
TEST_F(LevelFrameTest, TheOverlayDrawsItsLayersInTheirFixedOrder) {
    SessionOf session(true);
    RecordingSprite& controls = AddSheet(CControlScheme::kSpriteFile, 60);
    RecordingSprite& chatboard = AddSheet("Chatboard.bsprite", 250);
    const RecordingSprite::PaintScope scope;
    level->CreateInterfaces();
    texts.texts[{ILevelHost::kMainTextTable, 622}] = "Saved";
    SetICloudLoadNeeded(false);

    CLevel::SLetterbox& bars = level->GetLetterbox();
    bars.current = bars.target = CLevel::kLetterboxClosedMs;
    level->StartScriptFade(1000, CLevel::SCRIPT_FADE_IN, 0x102030);
    level->SetScriptFadeTimeLeft(500);
    level->GetOverlayFade() = {100, 100, 255};
    STimedOverlayEntry kill;
    kill.entry.kind = E_OVERLAY_KILL;
    kill.entry.texts = {"Ann", "Bob"};
    kill.entry.fonts = {fonts[1], fonts[1]};
    kill.entry.frames = {244, 78};
    kill.entry.sprites = {&chatboard, &chatboard};
    kill.entry.values = {0, 1};
    kill.durationMs = 2000;
    kill.timeLeftMs = 1000;
    Ui().GetOverlay().killFeed.push_back(kill);
    CLevel::STimedText& timed = level->GetTimedText();
    timed.text = "Go";
    timed.timeLeftMs = 1000;
    timed.alpha = 255;
    level->SetProgressSavedTime(1500);
    texts.ids["STATUS"] = 5;
    texts.texts[{ILevelHost::kLevelTextTable, 5}] = "Status";
    level->ShowStatusMessage("STATUS");
    level->ShowHitMarker(100);
    texts.texts[{ILevelHost::kMainTextTable, 812}] = "%s joined";
    session.GetMatchHud().notices[0] = {"Dee", 0, GetTimeMs(), -1};

    const size_t mark = Mark();
    Overlay().DrawOverlay();
    EXPECT_EQ(Layers(mark), (std::vector<std::string>{
                                "fill ff000000 0,0-256,20",    // upper bar
                                "fill 7f302010 0,0-256,256",   // the script fade, halfway from its colour
                                "fill ffffffff 0,0-256,256",   // the flash while it holds
                                "frames",                      // the controls, then the HUD step's hit marker
                                "fill ff000000 0,236-256,256", // lower bar
                                "text Dee joined",             // the match's notices
                                "frames", "text Ann", "text Bob", // the kill feed
                                "text Go", "text Saved", "text Status"}));
    EXPECT_FALSE(controls.Paints().empty());
    const auto chatboardPaints = chatboard.Paints();
    EXPECT_TRUE(std::any_of(chatboardPaints.begin(), chatboardPaints.end(),
                            [](const auto& paint) { return paint.frame == 231; }))
        << "the hit marker inside the HUD step";
    EXPECT_EQ(FrameDriver()->scenes2DBegun - FrameDriver()->scenes2DEnded, 0);
    ResetCloudSaveServices();
}

// A tutorial step is a popup the level makes through its interface: while it is the level's current popup its
// page is drawn on the chat-board art with the interface's 2-D layer; once the hint is cleared nothing of it is.
TEST_F(LevelFrameTest, TheCurrentPopupIsDrawnWithTheInterface) {
    auto animated = std::make_unique<RecordingSprite>(std::vector<std::pair<int32_t, int32_t>>{{100, 40}}, true);
    RecordingSprite& chatboard = *animated;
    sprites.AdoptSprite("Chatboard.bsprite", std::move(animated));
    const RecordingSprite::PaintScope scope;
    level->CreateInterfaces();
    texts.texts[{ILevelHost::kLevelTextTable, 11}] = "Hi.";
    auto* step = dynamic_cast<CPopup*>(level->StartTutorialStep(CTutorialStep::KIND_MOVE, 0, false));
    ASSERT_NE(step, nullptr);
    const int32_t page = 11;
    step->Open(&page, 1, false, 1000, false);
    const auto drawsPage = [](const std::vector<std::string>& layers) {
        return std::find(layers.begin(), layers.end(), "text Hi.") != layers.end();
    };

    Overlay().DrawOverlay();
    size_t mark = Mark();
    const size_t chatboardPaints = chatboard.Paints().size();
    Overlay().DrawOverlay();
    EXPECT_TRUE(drawsPage(Layers(mark)));
    EXPECT_GT(chatboard.Paints().size(), chatboardPaints);

    level->ClearTutorialHint();
    mark = Mark();
    Overlay().DrawOverlay();
    EXPECT_FALSE(drawsPage(Layers(mark)));
}

// The bars' height, the script fade's alpha, the saved notice's alpha and the match clock.
TEST_F(LevelFrameTest, TheOverlaysArithmetic) {
    const struct {
        int32_t current, target, start;
        float height;
    } bars[] = {{750, 1500, 0, 10.0f}, {1500, 1500, 0, 20.0f}, {300, 0, 1500, 4.0f},
                {300, 0, 0, 0.0f},     {0, 0, 0, 0.0f},         {0, 1500, 0, 0.0f}};
    for (const auto& c : bars) {
        EXPECT_FLOAT_EQ(CInGameInterface::LetterboxHeight(c.current, c.target, c.start), c.height) << c.current;
    }
    const struct {
        int32_t left, duration, mode, alpha;
    } fades[] = {{1000, 1000, 1, 255}, {250, 1000, 1, 63}, {250, 1000, 2, 191}, {0, 1000, 2, 255},
                 {0, 0, 2, 255},       {0, 0, 1, 0}};
    for (const auto& c : fades) {
        EXPECT_EQ(CInGameInterface::ScriptFadeAlpha(c.left, c.duration, c.mode), c.alpha) << c.left << " " << c.mode;
    }
    EXPECT_EQ(CInGameInterface::SavedNoticeAlpha(1500), 255);
    EXPECT_EQ(CInGameInterface::SavedNoticeAlpha(500), 255);
    EXPECT_EQ(CInGameInterface::SavedNoticeAlpha(499), 63);
    EXPECT_EQ(CInGameInterface::SavedNoticeAlpha(1), 0);
    EXPECT_EQ(CInGameInterface::FormatMatchTimer(0), "0000");
    EXPECT_EQ(CInGameInterface::FormatMatchTimer(307000), "0507");
    EXPECT_EQ(CInGameInterface::FormatMatchTimer(599999), "0959");
    EXPECT_EQ(CInGameInterface::FormatMatchTimer(600000), "1000");
}

// A flash whose hold has run out fades by ten alpha steps a frame: 245, 235 ... 5, then nothing.
TEST_F(LevelFrameTest, AFlashFadesTenStepsAFrame) {
    AddSheet(CControlScheme::kSpriteFile, 60);
    const RecordingSprite::PaintScope scope;
    level->CreateInterfaces();
    level->GetOverlayFade() = {100, 0, 255};
    std::vector<std::string> expected;
    for (int alpha = 245; alpha > 0; alpha -= 10) {
        char fill[64];
        std::snprintf(fill, sizeof fill, "fill %02xffffff 0,0-256,256", static_cast<unsigned>(alpha));
        expected.emplace_back(fill);
    }
    const size_t mark = Mark();
    for (int frame = 0; frame < 27; ++frame) {
        Overlay().DrawOverlay();
    }
    EXPECT_EQ(Fills(mark), expected);
}

// A fade to the colour holds it once run out; a negative time left is stored back as 0. A fade from the colour
// is gone once run out.
TEST_F(LevelFrameTest, AFadeToTheColourHoldsIt) {
    const RecordingSprite::PaintScope scope;
    level->StartScriptFade(0, CLevel::SCRIPT_FADE_OUT, 0x0000FF);
    level->SetScriptFadeTimeLeft(-40);
    size_t mark = Mark();
    Overlay().DrawOverlay();
    EXPECT_EQ(Fills(mark), std::vector<std::string>{"fill ffff0000 0,0-256,256"});
    EXPECT_EQ(level->GetScriptFadeTimeLeft(), 0);

    level->StartScriptFade(400, CLevel::SCRIPT_FADE_IN, 0x0000FF);
    level->SetScriptFadeTimeLeft(0);
    mark = Mark();
    Overlay().DrawOverlay();
    EXPECT_TRUE(Fills(mark).empty());
}

// With a second display showing the world, the device's screen shows the menu background scaled to cover it (the
// larger of the two ratios to the menu's design size), its scale given back after, and still the overlay.
TEST_F(LevelFrameTest, WithoutTheWorldTheMenuBackgroundCoversTheScreen) {
    const RecordingSprite::PaintScope scope;
    auto owned = std::make_unique<RecordingSprite>(std::vector<std::pair<int32_t, int32_t>>{{100, 50}});
    RecordingSprite& background = *owned;
    background.SetScaleSwitch(true);
    const uint8_t scaling = SpriteScaleEnabled;
    SpriteScaleEnabled = 1;
    sprites.AdoptSprite("menu_background.bsprite", std::move(owned));
    level->CreateInterfaces();
    CLevel::SLetterbox& bars = level->GetLetterbox();
    bars.current = bars.target = CLevel::kLetterboxClosedMs;
    const float designWidth = MenuDesignWidth;
    const float designHeight = MenuDesignHeight;
    MenuDesignWidth = 320.0f; // 480 / 320 = 1.5 across, 320 / 400 = 0.8 down: 1.5 covers
    MenuDesignHeight = 400.0f;
    CGame* game = GetGame();
    game->OnDisplayConnected(640, 480);
    ASSERT_FALSE(game->IsLayoutVariantActive(4)) << "the world shows on the second display";
    const float scale = background.GetScaleX();

    const size_t mark = Mark();
    Overlay().DrawFrame();
    ASSERT_EQ(background.Paints().size(), 1u);
    const tests::Recording2DDriver::SDraw& drawn = FrameDriver()->draws[mark];
    EXPECT_FLOAT_EQ(drawn.destination.getWidth(), 150.0f);
    EXPECT_FLOAT_EQ(drawn.destination.getHeight(), 75.0f);
    EXPECT_EQ(background.GetScaleX(), scale);
    const std::vector<std::string> layers = Layers(mark);
    EXPECT_NE(std::find(layers.begin(), layers.end(), "fill ff000000 0,0-256,20"), layers.end()) << "the upper bar";

    DestroyGame();
    SpriteScaleEnabled = scaling;
    MenuDesignWidth = designWidth;
    MenuDesignHeight = designHeight;
}

// The saved notice names iCloud while the application keeps its saves there, else the plain text.
TEST_F(LevelFrameTest, TheSavedNoticeNamesICloudWhileSavesGoThere) {
    const RecordingSprite::PaintScope scope;
    texts.texts[{ILevelHost::kMainTextTable, 622}] = "Saved";
    texts.texts[{ILevelHost::kMainTextTable, 1490}] = "Saved to iCloud";
    level->SetProgressSavedTime(1500);
    for (const bool inICloud : {true, false}) {
        SetICloudLoadNeeded(inICloud);
        fonts[1]->texts.clear();
        Overlay().DrawOverlay();
        ASSERT_EQ(fonts[1]->texts.size(), 1u);
        EXPECT_EQ(fonts[1]->texts[0].text, inICloud ? "Saved to iCloud" : "Saved");
    }
    ResetCloudSaveServices();
}

// The timed text of a revealed message shows one more byte each 50 ms at full alpha; the saved notice drops to a
// quarter of its alpha below 500 ms.
TEST_F(LevelFrameTest, TheTimedTextRevealsOneByteEach50Ms) {
    const RecordingSprite::PaintScope scope;
    CLevel::STimedText& timed = level->GetTimedText();
    timed.text = "Hello";
    timed.timeLeftMs = 1000;
    timed.fade = true;
    timed.fadeRate = 2;
    timed.x = 240;
    timed.y = 160;
    level->Update(100);
    level->SetProgressSavedTime(499);
    Overlay().DrawOverlay();
    ASSERT_EQ(fonts[0]->texts.size(), 1u);
    EXPECT_EQ(fonts[0]->texts[0].end, 2);
    EXPECT_EQ(fonts[0]->texts[0].alpha, 255);
    EXPECT_EQ(fonts[0]->texts[0].x, static_cast<int>(240 * kViewScaleX));
    ASSERT_EQ(fonts[1]->texts.size(), 1u);
    EXPECT_EQ(fonts[1]->texts[0].alpha, 63);
    EXPECT_EQ(fonts[1]->texts[0].y, static_cast<int>(kView / 1.75f));
}

// The match message is cut to the 199 bytes it holds, and shows only in a multiplayer game.
TEST_F(LevelFrameTest, TheMatchMessageIsCutAndShownInMultiplayerOnly) {
    const RecordingSprite::PaintScope scope;
    level->CreateInterfaces();
    Overlay().SetMatchMessage(std::string(300, 'x'));
    EXPECT_EQ(std::strlen(Ui().GetOverlay().matchMessage.data()), 199u);
    Overlay().DrawMatchMessage();
    EXPECT_TRUE(fonts[1]->texts.empty());
    SessionOf session(false);
    Overlay().DrawMatchMessage();
    ASSERT_EQ(fonts[1]->texts.size(), 1u);
    EXPECT_EQ(fonts[1]->texts[0].text.size(), 199u);
    EXPECT_EQ(fonts[1]->texts[0].anchor, 0x42);
}

// A game action's score counts up to its value over the first 16 % of its life while its font shrinks from
// 3.56 times back to its size; the text is "+N" over a local connection and "+N <string 1112>" online; a value
// of 0 shows no score.
TEST_F(LevelFrameTest, AGameActionsScoreCountsUpWhileItShrinks) {
    const RecordingSprite::PaintScope scope;
    texts.texts[{ILevelHost::kMainTextTable, 1112}] = "XP";
    SOverlayEntry action;
    action.kind = E_OVERLAY_GAME_ACTION;
    action.texts = {"Kill"};
    action.fonts = {fonts[0]};
    action.values = {100};
    const struct {
        bool local;
        float progress;
        std::string score;
        float scale;
    } cases[] = {{true, 0.0f, "+0", 3.56f}, {true, 0.08f, "+50", 2.28f}, {true, 0.16f, "+100", 1.0f},
                 {false, 0.5f, "+100 XP", 1.0f}};
    for (const auto& c : cases) {
        SessionOf session(c.local);
        SOverlayState state;
        fonts[1]->texts.clear();
        CInGameInterface(state).DrawEntry(action, CInGameInterface::kActionArea, 0, 0, 255, c.progress);
        ASSERT_EQ(fonts[1]->texts.size(), 1u) << c.progress;
        EXPECT_EQ(fonts[1]->texts[0].text, c.score);
        EXPECT_NEAR(fonts[1]->texts[0].scale, c.scale, 0.01f);
        EXPECT_FLOAT_EQ(fonts[1]->GetScaleX(), 1.0f) << "the font's scale is put back";
    }
    action.values = {0};
    fonts[1]->texts.clear();
    SOverlayState state;
    CInGameInterface(state).DrawEntry(action, CInGameInterface::kActionArea, 0, 0, 255, 0.5f);
    EXPECT_TRUE(fonts[1]->texts.empty());
    EXPECT_EQ(fonts[0]->texts.back().text, "Kill");
}

// Kill messages name killer and victim on either side of the icon, a kill of oneself only the victim; an
// unknown area draws at (0, 0); two chat entries each fade by their own times.
TEST_F(LevelFrameTest, EntriesLayOutByTheirKindAndArea) {
    RecordingSprite& chatboard = AddSheet("Chatboard.bsprite", 250);
    const RecordingSprite::PaintScope scope;
    SOverlayEntry kill;
    kill.kind = E_OVERLAY_KILL;
    kill.texts = {"Ann", "Bob"};
    kill.fonts = {fonts[1], fonts[1]};
    kill.frames = {0, 1};
    kill.sprites = {&chatboard, &chatboard};
    kill.values = {0, 1};
    SOverlayState state;
    CInGameInterface overlay(state);
    overlay.DrawEntry(kill, CInGameInterface::kKillArea, 0, 0, 255, 0.0f);
    ASSERT_EQ(fonts[1]->texts.size(), 2u);
    // Icon 20 wide, gap 2 (5 layout pixels): the killer ends 12 left of the centre, the victim starts 12 right.
    EXPECT_EQ(fonts[1]->texts[0].x, kView / 2 - 10 - 2);
    EXPECT_EQ(fonts[1]->texts[0].anchor, 0x24);
    EXPECT_EQ(fonts[1]->texts[1].x, kView / 2 + 10 + 2);
    EXPECT_EQ(fonts[1]->texts[1].y, static_cast<int>(kView - 50 * kViewScaleX));

    fonts[1]->texts.clear();
    kill.values = {1, 1};
    overlay.DrawEntry(kill, CInGameInterface::kKillArea, 0, 0, 255, 0.0f);
    ASSERT_EQ(fonts[1]->texts.size(), 1u);
    EXPECT_EQ(fonts[1]->texts[0].text, "Bob");

    chatboard.ClearPaints();
    overlay.DrawEntry(kill, 4, 30, 30, 255, 0.0f);
    ASSERT_FALSE(chatboard.Paints().empty());
    EXPECT_EQ(chatboard.Paints()[0].x, 0);
    EXPECT_EQ(chatboard.Paints()[0].y, 0);

    fonts[1]->texts.clear();
    SOverlayEntry chat;
    chat.kind = E_OVERLAY_CHAT;
    chat.texts = {"Hi"};
    chat.fonts = {fonts[1]};
    STimedOverlayEntry first{chat, 3000 - 250, 3000, 0.0f, 23.0f};
    STimedOverlayEntry second{chat, 3000, 3000, 0.0f, 0.0f};
    state.chat = {first, second};
    overlay.DrawEntryList(state.chat, CInGameInterface::kChatArea);
    ASSERT_EQ(fonts[1]->texts.size(), 2u);
    EXPECT_EQ(fonts[1]->texts[0].y - fonts[1]->texts[1].y, 23);
    EXPECT_EQ(fonts[1]->texts[0].alpha, 127);
    EXPECT_EQ(fonts[1]->texts[1].alpha, 0);
}

// A session of four players in team mode 1: the local player 0 at the origin facing +y (up the radar), player 1
// its teammate, players 2 and 3 enemies; radar range 100.
class RadarTest : public LevelFrameTest {
protected:
    class RadarSession : public GameMpManager {
    public:
        RadarSession() {
            m_transport = std::make_unique<Comms>(true, true);
            m_myPlayerId = 0;
        }
    };

    RadarTest() {
        session.SetGameMode(1);
        session.SetRadarRange(100);
        for (int32_t slot = 0; slot < 4; ++slot) {
            objects.push_back(std::make_unique<CGameObject>(slot + 1));
            MpPlayer& player = session.GetPlayer(slot);
            player.active = true;
            player.gameObject = objects.back().get();
            player.team = slot < 2 ? 0 : 1;
        }
        objects[0]->SetDirection({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    }
    void Place(int32_t slot, float x, float y) { objects[static_cast<size_t>(slot)]->SetPosition({x, y, 0.0f}); }
    MpPlayer& Player(int32_t slot) { return session.GetPlayer(slot); }
    // Blips (frames 118 and 119) painted since the sheet was cleared.
    std::vector<RecordingSprite::SPaint> Blips() const {
        std::vector<RecordingSprite::SPaint> blips;
        for (const RecordingSprite::SPaint& paint : sheet->Paints()) {
            if (paint.frame == 118 || paint.frame == 119) {
                blips.push_back(paint);
            }
        }
        return blips;
    }
    // Rotated frames drawn since the mark: the heading's and the rim arrows.
    static size_t RotatedSince(size_t mark) {
        size_t rotated = 0;
        for (size_t index = mark; index < FrameDriver()->draws.size(); ++index) {
            rotated += FrameDriver()->draws[index].kind == tests::Recording2DDriver::kPoints ? 1 : 0;
        }
        return rotated;
    }

    RadarSession session;
    std::vector<std::unique_ptr<CGameObject>> objects;
    RecordingSprite* sheet = &AddSheet("Chatboard.bsprite", 150);
    SOverlayState state;
    CInGameInterface overlay{state};
};

// The heading of the radar's plate for a facing, and a blip's blink from 650 ms: shown in 600..650 and 200..399,
// hidden in 400..599 and 1..199.
TEST_F(RadarTest, HeadingAndBlink) {
    // In floats the cosine to the diagonal falls a hair short of 1, which the arc cosine widens to 0.02 degrees.
    EXPECT_NEAR(CInGameInterface::RadarHeading(1.0f, 1.0f), 180.0f, 0.05f);
    EXPECT_NEAR(CInGameInterface::RadarHeading(-1.0f, -1.0f), 0.0f, 0.05f);
    EXPECT_NEAR(CInGameInterface::RadarHeading(0.0f, 1.0f), -135.0f, 0.05f);
    const struct {
        int32_t blink;
        bool shown;
    } blinks[] = {{650, true}, {600, true}, {599, false}, {400, false}, {399, true},
                  {200, true}, {199, false}, {1, false},  {0, true}};
    for (const auto& c : blinks) {
        EXPECT_EQ(CInGameInterface::RadarBlipAlpha(0, 0, c.blink) != 0, c.shown) << c.blink;
    }
    EXPECT_EQ(CInGameInterface::RadarBlipAlpha(250, 0, 0), 127);
    EXPECT_EQ(CInGameInterface::RadarBlipAlpha(0, 250, 0), 127);
}

// Entering needs the last distance at least R and the new one below it; leaving the last one at most R and the
// new one above it.
TEST_F(RadarTest, BlipsFadeAsTheyCrossTheRange) {
    const struct {
        float last, now;
        int32_t fadeIn, fadeOut;
    } cases[] = {{100.0f, 99.0f, 500, 0}, {100.0f, 100.0f, 0, 0}, {99.0f, 100.0f, 0, 0},
                 {100.0f, 101.0f, 0, 500}, {120.0f, 110.0f, 0, 0}};
    for (const auto& c : cases) {
        Player(2).radarLastDistance = c.last;
        Player(2).radarFadeInMs = Player(2).radarFadeOutMs = 0;
        Place(2, 0.0f, c.now);
        overlay.UpdateRadarFades(16);
        EXPECT_EQ(Player(2).radarFadeInMs, c.fadeIn) << c.last << " " << c.now;
        EXPECT_EQ(Player(2).radarFadeOutMs, c.fadeOut) << c.last << " " << c.now;
        EXPECT_FLOAT_EQ(Player(2).radarLastDistance, c.now);
    }
}

// An enemy that just left the range still shows as a fading blip beyond the rim until its fade ends; a teammate
// far out shows as a rim arrow; an enemy with killchain 1 never shows, even while every enemy is revealed.
TEST_F(RadarTest, WhoTheRadarShows) {
    const RecordingSprite::PaintScope scope;
    Place(1, 0.0f, 1000.0f);
    Place(2, 0.0f, 110.0f);
    Place(3, 0.0f, 50.0f);
    Player(2).radarLastDistance = 90.0f;
    Player(3).killchainStock[1] = 1;
    Player(0).killchainStock[0] = 1; // every enemy revealed
    overlay.UpdateRadarFades(16);
    sheet->ClearPaints();
    size_t mark = FrameDriver()->draws.size();
    overlay.DrawRadar();
    std::vector<RecordingSprite::SPaint> blips = Blips();
    ASSERT_EQ(blips.size(), 1u) << "the fading enemy only";
    EXPECT_EQ(blips[0].frame, 119);
    // Radius 11 pixels on the 256-pixel viewport: 1.1 of it straight up the radar.
    const int32_t radius = static_cast<int32_t>(22.0f * kViewScaleX);
    EXPECT_EQ(blips[0].y, static_cast<int32_t>(static_cast<float>(LayoutToScreenY(87)) - 1.1f * static_cast<float>(radius)));
    EXPECT_EQ(blips[0].x, LayoutToScreenX(39));
    EXPECT_EQ(RotatedSince(mark), 2u) << "the heading and the teammate's arrow";

    // Once the fade has run out the enemy beyond the range shows only because every enemy is revealed: on the rim.
    overlay.UpdateRadarFades(500);
    mark = FrameDriver()->draws.size();
    sheet->ClearPaints();
    overlay.DrawRadar();
    EXPECT_TRUE(Blips().empty());
    EXPECT_EQ(RotatedSince(mark), 3u);
    Player(0).killchainStock[0] = 0;
    mark = FrameDriver()->draws.size();
    overlay.DrawRadar();
    EXPECT_EQ(RotatedSince(mark), 2u) << "unrevealed, the enemy out of range is not shown";
}

// The capture gauge needs the capture point's component: a point object without it, or none, shows nothing.
TEST_F(RadarTest, ACapturePointWithoutItsComponentShowsNoGauge) {
    const RecordingSprite::PaintScope scope;
    sheet->ClearPaints();
    overlay.DrawCaptureGauge();
    Player(0).currentCapturePoint = objects[3]->GetHandle();
    overlay.DrawCaptureGauge();
    EXPECT_TRUE(sheet->Paints().empty());
}

// The local player of the radar's session with the icons sheet cached.
class StatusIconTest : public RadarTest {
protected:
    std::vector<int32_t> Frames(const std::vector<SStatusIcon>& icons) const {
        std::vector<int32_t> frames;
        for (const SStatusIcon& icon : icons) {
            frames.push_back(icon.frame);
        }
        return frames;
    }
    const std::vector<SStatusIcon>& Left() const { return state.leftIcons; }
    const std::vector<SStatusIcon>& Right() const { return state.rightIcons; }

    RecordingSprite* icons = &AddSheet("game_actions_icons.bsprite", 50);
};

// Icons go in front of those added before; at most five a row, the later ones dropped; each row is rebuilt
// every update, so an icon leaves the frame its reward does.
TEST_F(StatusIconTest, RowsHoldTheNewestFiveRewards) {
    const struct {
        const char* name;
        std::function<void(MpPlayer&, CMPLoadoutComponent&)> set;
        std::vector<int32_t> left;
        std::vector<int32_t> right;
    } cases[] = {
        {"nothing", [](MpPlayer&, CMPLoadoutComponent&) {}, {}, {}},
        {"killchains 0 and 3",
         [](MpPlayer& me, CMPLoadoutComponent&) { me.killchainStock[0] = me.killchainStock[3] = 1; },
         {15, 12},
         {}},
        {"a shield and the first reward",
         [](MpPlayer& me, CMPLoadoutComponent&) {
             me.shieldPoints = 0;
             me.rewardCounters[0] = 2;
         },
         {},
         {18, 19}},
        {"seven left rewards",
         [](MpPlayer& me, CMPLoadoutComponent& loadout) {
             std::fill(std::begin(me.killchainStock), std::end(me.killchainStock), 1);
             loadout.SetPerk(0, 12);
             me.rewardCounters[1] = me.rewardCounters[2] = 1;
         },
         {16, 15, 14, 13, 12},
         {}},
        {"the second and third rewards",
         [](MpPlayer& me, CMPLoadoutComponent&) { me.rewardCounters[1] = me.rewardCounters[2] = 1; },
         {43, 42},
         {}},
    };
    auto* loadout = new CMPLoadoutComponent(objects[0].get());
    objects[0]->AddComponent(loadout);
    for (const auto& c : cases) {
        MpPlayer& me = Player(0);
        std::fill(std::begin(me.killchainStock), std::end(me.killchainStock), 0);
        std::fill(std::begin(me.rewardCounters), std::end(me.rewardCounters), 0);
        me.shieldPoints = -1;
        loadout->SetPerk(0, 0);
        c.set(me, *loadout);
        overlay.UpdateStatusIcons();
        EXPECT_EQ(Frames(Left()), c.left) << c.name;
        EXPECT_EQ(Frames(Right()), c.right) << c.name;
    }
}

// The right row stands at the design slots, the left one mirrored across the screen; slot 0 holds the newest.
TEST_F(StatusIconTest, TheLeftRowMirrorsTheRightOne) {
    const RecordingSprite::PaintScope scope;
    Player(0).killchainStock[0] = Player(0).killchainStock[1] = 1;
    Player(0).shieldPoints = 5;
    overlay.UpdateStatusIcons();
    icons->ClearPaints();
    overlay.DrawStatusIcons();
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    const auto slotY = [](int32_t y) { return static_cast<int32_t>(GetLayoutScaleY() * static_cast<float>(y)); };
    const std::vector<RecordingSprite::SPaint>& paints = icons->Paints();
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(paints[0].frame, 15);
    EXPECT_EQ(paints[0].x, width - LayoutToScreenX(380));
    EXPECT_EQ(paints[0].y, slotY(16));
    EXPECT_EQ(paints[1].frame, 14);
    EXPECT_EQ(paints[1].x, width - LayoutToScreenX(346));
    EXPECT_EQ(paints[1].y, slotY(25));
    EXPECT_EQ(paints[2].frame, 19);
    EXPECT_EQ(paints[2].x, LayoutToScreenX(380));
}

// A perk pops to 1.6 times at 120 ms; it is at its normal size when it starts, at 100 ms exactly and from 150 ms.
TEST(PerkIconTest, APerkPopsOverItsFirst150Ms) {
    const struct {
        int32_t ageMs;
        float scale;
    } ages[] = {{0, 1.0f}, {50, 1.5f}, {99, 1.99f}, {100, 1.0f}, {120, 1.6f}, {149, 1.02f}, {150, 1.0f}, {400, 1.0f}};
    for (const auto& age : ages) {
        EXPECT_NEAR(CInGameInterface::PerkPopScale(age.ageMs), age.scale, 1e-5f) << age.ageMs;
    }
}

} // namespace
