#include "Data/CDataStream.h"
#include "Game/GamePlayerHost.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CControlScheme.h"
#include "HUD/CHudButton.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CLevelInterfaceReduced.h"
#include "HUD/CLevelUi.h"
#include "HUD/CSpriteManager.h"
#include "HUD/HudDigits.h"
#include "HudTestSupport.h"
#include "Level/CLevel.h"
#include "Menu/CSideTabButton.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerComponent.h"
#include "Screens/CGameSettings.h"
#include "Sound/CSoundManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

// A level with its interface objects, the maker installed as the application does.
class LevelUiTest : public ::testing::Test {
protected:
    LevelUiTest() {
        SetLevelUiFactory(&CLevelUi::Create);
        level = std::make_unique<CLevel>();
    }
    ~LevelUiTest() override {
        level.reset();
        SetLevelUiFactory(nullptr);
    }

    CLevelUi& Ui() { return *dynamic_cast<CLevelUi*>(level->GetUi()); }
    // The sheet of the name with frames of the given sizes, in the sprite cache.
    RecordingSprite& AddSheet(const char* name, const std::vector<std::pair<int32_t, int32_t>>& frames) {
        auto sheet = std::make_unique<RecordingSprite>(frames);
        RecordingSprite& result = *sheet;
        sprites.AdoptSprite(name, std::move(sheet));
        return result;
    }
    std::string SaveLayout() {
        tools::StringWriteFile file;
        EXPECT_TRUE(level->SaveControlsLayout(file));
        return file.getBytes();
    }

    ScreenSizeScope screen{480, 320};
    CGameSettings settings;
    CSpriteManager sprites;
    std::unique_ptr<CLevel> level;
};

// The start of play builds both views, shows the normal one and makes it current.
TEST_F(LevelUiTest, CreateInterfacesShowsTheNormalView) {
    EXPECT_FALSE(level->HasActiveInterface());
    level->CreateInterfaces();
    ASSERT_NE(Ui().GetNormalView(), nullptr);
    EXPECT_EQ(Ui().GetCurrentView(), Ui().GetNormalView());
    EXPECT_TRUE(Ui().GetNormalView()->IsActive());
    EXPECT_FALSE(Ui().GetReducedView()->IsActive());
    EXPECT_TRUE(level->HasActiveInterface());
    // The level's frame runs the view: a countdown started by the script counts down.
    level->StartTimer(5.0f);
    level->Update(1000);
    EXPECT_FLOAT_EQ(CLevel::GetLevelTimer(), 4.0f);
    CLevel::SetLevelTimer(-1.0f);
}

// A restart gives the normal view back as it started: every saved state popped, shown, no use button.
TEST_F(LevelUiTest, ARestartResetsTheViews) {
    level->CreateInterfaces();
    CLevelInterfaceNormal& normal = *Ui().GetNormalView();
    ILevelUi& ui = *level->GetUi();
    ui.ShowUseButton(true);
    ui.PushControlsState();
    ui.ShowControls(false);
    ui.PushControlsState();
    ASSERT_EQ(normal.GetSavedStateCount(), 2u);
    ui.ResetViews();
    EXPECT_EQ(normal.GetSavedStateCount(), 0u);
    EXPECT_TRUE(normal.IsActive());
    EXPECT_FALSE(normal.GetUseButton()->IsEnabled());
    EXPECT_FALSE(Ui().GetReducedView()->IsActive());
}

// The level's interface mode: 1 hides the normal view; 0 hides the reduced view and shows the normal one again,
// current. Each step leaves a view that is already as asked alone.
TEST_F(LevelUiTest, TheInterfaceModeHidesTheNormalViewAndBringsItBack) {
    level->CreateInterfaces();
    CLevelInterfaceNormal& normal = *Ui().GetNormalView();
    CLevelInterfaceReduced& reduced = *Ui().GetReducedView();
    const struct {
        int32_t mode;
        bool reducedBefore;
        bool normalAfter;
    } steps[] = {{1, false, false}, {1, false, false}, {0, true, true}, {0, false, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        reduced.SetActive(step.reducedBefore);
        level->SetInterfaceMode(step.mode);
        EXPECT_EQ(normal.IsActive(), step.normalAfter);
        if (step.mode == 0) {
            EXPECT_FALSE(reduced.IsActive());
            EXPECT_EQ(Ui().GetCurrentView(), &normal);
        }
    }
}

// The HUD's pause button, once activated, opens the pause screen through the level's host; in a session the
// scores button opens the match's score screen, with the pause sound only straight over the level being played.
TEST_F(LevelUiTest, ThePauseAndScoresButtonsOpenTheirScreens) {
    struct ScreenHost : LevelTextHost {
        bool IsTopStateOfKind(int32_t kind) const override { return kind == 2 && levelOnTop; }
        void PushPauseMenuState() override { ++pauseScreens; }
        void PushScoreState() override { ++scoreScreens; }
        bool levelOnTop = true;
        int pauseScreens = 0;
        int scoreScreens = 0;
    };
    struct PauseSounds : CSoundManager {
        int64_t PlaySoundByName(const std::string& name, int /*loop*/, int /*fadeInMs*/) override {
            played += name == "sfx_menu_pause.wav" ? 1 : 0;
            return kNoEmitter;
        }
        int played = 0;
    };
    struct Session : GameMpManager {
        Session() { m_transport = std::make_unique<Comms>(true, true); }
    };
    enum EButton { PAUSE, SCORES };
    const struct {
        const char* name;
        bool session;
        EButton button;
        bool levelOnTop;
        int pauseScreens;
        int scoreScreens;
        int pauseSounds;
    } cases[] = {
        {"pause", false, PAUSE, true, 1, 0, 1},
        {"scores outside a session", false, SCORES, true, 0, 0, 0},
        {"scores in a session", true, SCORES, true, 0, 1, 1},
        {"scores under another screen", true, SCORES, false, 0, 1, 0},
    };
    for (const auto& entry : cases) {
        ScreenHost host;
        host.levelOnTop = entry.levelOnTop;
        PauseSounds sounds;
        std::unique_ptr<Session> session = entry.session ? std::make_unique<Session>() : nullptr;
        // A new level ends the one still running first: the fixture's goes before the session is read.
        level.reset();
        level = std::make_unique<CLevel>();
        level->CreateInterfaces();
        level->GetUi()->Update(16);
        EXPECT_EQ(host.pauseScreens + host.scoreScreens, 0) << entry.name;
        CHudButton& button = entry.button == PAUSE ? Ui().GetPauseButton() : Ui().GetScoreboardButton();
        button.SetActivationForced(true);
        level->GetUi()->Update(16);
        EXPECT_EQ(host.pauseScreens, entry.pauseScreens) << entry.name;
        EXPECT_EQ(host.scoreScreens, entry.scoreScreens) << entry.name;
        EXPECT_EQ(sounds.played, entry.pauseSounds) << entry.name;
        level.reset();
    }
}

TEST_F(LevelUiTest, TheChatTabOpensTheChatBoardInASession) {
    struct ChatHost : LevelTextHost {
        void PushChatBoardState() override { ++chatBoards; }
        int chatBoards = 0;
    };
    struct Session : GameMpManager {
        Session() { m_transport = std::make_unique<Comms>(true, true); }
    };
    ChatHost host;
    Session session;
    level.reset();
    level = std::make_unique<CLevel>();
    level->CreateInterfaces();
    CSideTabButton* tab = Ui().GetChatTab();
    ASSERT_NE(tab, nullptr) << "a session's level has the tab";
    tab->SetShown(true);
    level->GetUi()->Update(16);
    EXPECT_EQ(host.chatBoards, 0);
    tab->SetActivationForced(true);
    level->GetUi()->Update(16);
    EXPECT_EQ(host.chatBoards, 1);
    level.reset();
}

// The layout file: version 39, the controls sheet's scale, then the level's sprite buttons (the HUD places the
// pause and scores controls), the normal view, the reduced view (nothing) and the seven schemes.
TEST_F(LevelUiTest, TheControlsLayoutRoundTripsThroughTheLevel) {
    level->CreateInterfaces();
    AddSheet("controls.bsprite", {}).SetScale(1.5f, 1.5f);
    Ui().GetContinueButton().SetX(-2);
    Ui().GetScheme(6)->GetJumpControl()->SetY(17);
    const std::string saved = SaveLayout();
    ASSERT_EQ(saved.size(), 4u + 4u + 2u * 4u + 8u + (9u + 1u + 33u + 1u + 33u + 1u + 33u));
    EXPECT_EQ(saved.substr(0, 8), std::string("\x27\x00\x00\x00\x00\x00\xC0\x3F", 8));
    EXPECT_EQ(saved.substr(8, 4), std::string("\xFE\xFF\x50\x00", 4)); // the continue button at (-2, 80)

    // A load puts the controls back to their places first, then reads the records.
    sprites.GetSprite("controls.bsprite")->SetScale(1.0f, 1.0f);
    CSprite& tutorial = AddSheet("tutorial.bsprite", {});
    Ui().GetContinueButton().SetX(40);
    Ui().GetScheme(6)->GetJumpControl()->SetY(99);
    ASSERT_TRUE(level->LoadControlsLayout(*ReadBytes(saved)));
    EXPECT_EQ(Ui().GetContinueButton().GetX(), -2);
    EXPECT_EQ(Ui().GetScheme(6)->GetJumpControl()->GetY(), 17);
    EXPECT_EQ(sprites.GetSprite("controls.bsprite")->GetUniformScale(), 1.5f);
    EXPECT_EQ(tutorial.GetUniformScale(), 1.5f);
    EXPECT_EQ(SaveLayout(), saved);
}

// Another version is refused and the layout stays; so is a file cut short of its scale.
TEST_F(LevelUiTest, AnOldLayoutVersionIsRefused) {
    level->CreateInterfaces();
    Ui().GetContinueButton().SetX(33);
    std::string old = SaveLayout();
    Ui().GetContinueButton().SetX(44);
    old[0] = 38;
    EXPECT_FALSE(level->LoadControlsLayout(*ReadBytes(old)));
    EXPECT_EQ(Ui().GetContinueButton().GetX(), 44);
    EXPECT_FALSE(level->LoadControlsLayout(*ReadBytes(std::string("\x27\x00\x00\x00\x00", 5))));
    EXPECT_EQ(Ui().GetContinueButton().GetX(), 44);
}

// A layout one byte short is refused whole: no control moves, not even those whose records come before the
// damage. Bytes after the records are not read: such a layout loads.
TEST_F(LevelUiTest, ALayoutCutShortMovesNoControlAndTrailingBytesAreNotRead) {
    level->CreateInterfaces();
    Ui().GetContinueButton().SetX(21);
    Ui().GetScheme(2)->GetMoveControl()->SetX(31);
    const std::string saved = SaveLayout();
    Ui().GetContinueButton().SetX(44);
    Ui().GetScheme(2)->GetMoveControl()->SetX(55);
    EXPECT_FALSE(level->LoadControlsLayout(*ReadBytes(saved.substr(0, saved.size() - 1))));
    EXPECT_EQ(Ui().GetContinueButton().GetX(), 44);
    EXPECT_EQ(Ui().GetScheme(2)->GetMoveControl()->GetX(), 55);
    for (const std::string& trailing : {std::string(1, '\0'), std::string(300, '\xFF')}) {
        Ui().GetContinueButton().SetX(44);
        Ui().GetScheme(2)->GetMoveControl()->SetX(55);
        ASSERT_TRUE(level->LoadControlsLayout(*ReadBytes(saved + trailing))) << trailing.size();
        EXPECT_EQ(Ui().GetContinueButton().GetX(), 21);
        EXPECT_EQ(Ui().GetScheme(2)->GetMoveControl()->GetX(), 31);
        EXPECT_EQ(SaveLayout(), saved);
    }
}

// The controls sheet takes only a scale the game could have written; any other refuses the layout and
// leaves the sheets and the controls as they were.
TEST_F(LevelUiTest, ALayoutScaleNoSheetCanTakeIsRefused) {
    level->CreateInterfaces();
    CSprite& controls = AddSheet("controls.bsprite", {{40, 30}, {300, 200}});
    CSprite& tutorial = AddSheet("tutorial.bsprite", {{20, 10}});
    controls.SetScale(2.0f, 2.0f);
    Ui().GetContinueButton().SetX(12);
    const std::string saved = SaveLayout();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float scale;
        bool loads;
    } cases[] = {
        {nan, false},  {infinity, false}, {-infinity, false}, {0.0f, false}, {-0.0f, false}, {-1.5f, false},
        {1e10f, false}, {65.0f, false},   {0.5f, true},       {1.0f, true},  {2.0f, true},   {4.0f, true},
    };
    for (const auto& test : cases) {
        std::string layout = saved;
        std::memcpy(layout.data() + 4, &test.scale, sizeof test.scale);
        controls.SetScale(3.0f, 3.0f);
        tutorial.SetScale(3.0f, 3.0f);
        Ui().GetContinueButton().SetX(44);
        EXPECT_EQ(level->LoadControlsLayout(*ReadBytes(layout)), test.loads) << test.scale;
        const float expected = test.loads ? test.scale : 3.0f;
        EXPECT_EQ(controls.GetUniformScale(), expected) << test.scale;
        EXPECT_EQ(tutorial.GetUniformScale(), expected) << test.scale;
        EXPECT_EQ(Ui().GetContinueButton().GetX(), test.loads ? 12 : 44) << test.scale;
    }
}

// The controls side of the settings mirrors the schemes and the normal view's selector.
TEST_F(LevelUiTest, TheControlsSideMirrorsSchemesAndSelector) {
    level->CreateInterfaces();
    settings.leftHanded = true;
    level->ApplyControlsSide();
    level->ApplyControlsSide();
    for (int32_t index = 0; index < CControlScheme::kSchemeCount; ++index) {
        EXPECT_TRUE(Ui().GetScheme(index)->IsLeftHanded()) << index;
    }
    EXPECT_EQ(Ui().GetScheme(2)->GetMoveControl()->GetX(), 480 - 60);
    EXPECT_EQ(Ui().GetNormalView()->GetConsumablesSelector()->GetX(), 75);
}

// The continue and skip buttons sit by the corner after the size of frame 228 of the chat-board sheet.
TEST_F(LevelUiTest, MessageButtonsFollowTheChatboardFrame) {
    std::vector<std::pair<int32_t, int32_t>> frames(229, {0, 0});
    frames[228] = {40, 60};
    AddSheet("Chatboard.bsprite", frames);
    level->LayoutMessageButtons();
    EXPECT_EQ(Ui().GetContinueButton().GetX(), 480 - 20 - 45);
    EXPECT_EQ(Ui().GetContinueButton().GetY(), 30 + 80 - 20);
    EXPECT_EQ(Ui().GetSkipButton().GetX(), 480 - 20 - 45);
    EXPECT_EQ(Ui().GetSkipButton().GetY(), 30 + 45 - 20);
    EXPECT_FALSE(Ui().GetSkipButton().IsEnabled());
}

// A conversation: the keys that resolve go to the dialogue box with their speakers (the name table's text of
// each id); once the box takes them each line joins the history.
TEST_F(LevelUiTest, ShowMessageFillsTheBoxAndTheHistory) {
    LevelTextHost host;
    host.ids = {{"STR_A", 7}, {"STR_B", 8}, {"STR_GOAL", 30}};
    host.texts = {{{2, 7}, " Marcus FF0000 "}, {{2, 8}, "KIRA"}, {{0, 1814}, "Kira Vale"}};
    level->CreateInterfaces();
    level->GetUi()->ShowUseButton(true);
    EXPECT_EQ(Ui().GetNormalView()->GetUseButton()->GetY(), 160 + 100);
    level->ShowMessage({"STR_A", "STR_NONE", "STR_B"}, {}, "STR_GOAL", 1000, 0);

    EXPECT_EQ(level->GetLevelObjectiveText(), 30);
    const CDialogueBox& box = Ui().GetDialogue().GetBox();
    EXPECT_TRUE(box.IsEnabled());
    EXPECT_EQ(box.GetTextIds(), (std::vector<int32_t>{7, 8}));
    const auto& history = level->GetDialogHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].textIds, std::vector<int32_t>{7});
    EXPECT_EQ(history[0].speakers[0].name, "Marcus:");
    EXPECT_EQ(history[0].speakers[0].color.red, 255);
    EXPECT_EQ(history[0].speakers[0].color.green, 0);
    EXPECT_EQ(history[1].speakers[0].name, "Kira Vale:"); // a known speaker takes its localised name
    EXPECT_EQ(history[1].speakers[0].color.green, 186);
    EXPECT_EQ(host.table, ILevelHost::kMainTextTable);
    // The use button moves up while the conversation shows; each line passes once the hold time is exceeded.
    EXPECT_EQ(Ui().GetNormalView()->GetUseButton()->GetY(), 160 + 20);
    level->Update(1001);
    level->Update(1001);
    EXPECT_FALSE(box.IsEnabled());
    level->Update(16);
    level->GetUi()->ShowUseButton(true);
    EXPECT_EQ(Ui().GetNormalView()->GetUseButton()->GetY(), 160 + 100);

    // No line resolves: the box takes nothing and the history stays.
    level->ShowMessage({"STR_NONE"}, {}, "", 1000, 0);
    EXPECT_EQ(level->GetDialogHistory().size(), 2u);
    EXPECT_EQ(level->GetLevelObjectiveText(), 30);
}

// Message lines: each key that resolves joins the list with its own time; the frame shows them in turn.
TEST_F(LevelUiTest, ShowMessageLinesQueuesTheKnownKeys) {
    LevelTextHost host;
    host.ids = {{"STR_1", 1}, {"STR_3", 3}};
    host.texts = {{{1, 1}, "first"}, {{1, 3}, "third"}};
    level->ShowMessageLines("STR_1", "STR_2", "STR_3", "", 500, 600, 700, 200, 1);
    level->Update(16);
    const CTimedMessageQueue& lines = Ui().GetMessageLines();
    ASSERT_NE(lines.GetShownMessage(), nullptr);
    EXPECT_EQ(lines.GetShownText(), "first");
    EXPECT_EQ(lines.GetShownMessage()->durationMs, 500);
    level->Update(500);
    level->Update(16);
    EXPECT_EQ(lines.GetShownText(), "third");
    EXPECT_EQ(lines.GetShownMessage()->durationMs, 700);
    EXPECT_EQ(lines.GetShownMessage()->wrapWidth, 200);
}

// Digits measure each frame less 6 and draw advancing by each frame less 8, shifted for the alignment.
TEST_F(LevelUiTest, HudDigitsMeasureAndDraw) {
    std::vector<std::pair<int32_t, int32_t>> frames(15, {20, 30});
    frames[14] = {10, 30};
    RecordingSprite& sheet = AddSheet("hud3d.bsprite", frames);
    int32_t width = 0;
    int32_t height = 0;
    level->MeasureHudDigits("12/3", width, height);
    EXPECT_EQ(width, 3 * 14 + 4);
    EXPECT_EQ(height, 30);

    struct SCase {
        uint8_t alignment;
        int32_t startX;
        int32_t startY;
    };
    for (const SCase& c : {SCase{17, 100, 50}, SCase{0x40 | 0x04, 54, 20}, SCase{0x20 | 0x02, 77, 35}}) {
        sheet.ClearPaints();
        const RecordingSprite::PaintScope painting;
        const int32_t end = level->DrawHudDigits("12/3", 100, 50, c.alignment);
        const std::vector<RecordingSprite::SPaint> paints = sheet.Paints();
        ASSERT_EQ(paints.size(), 4u);
        EXPECT_EQ(paints[0].x, c.startX) << int(c.alignment);
        EXPECT_EQ(paints[0].y, c.startY) << int(c.alignment);
        EXPECT_EQ(paints[2].frame, 14);
        EXPECT_EQ(paints[3].x, c.startX + 12 + 12 + 2);
        EXPECT_EQ(paints[0].alpha, 255);
        EXPECT_EQ(end, (c.startY << 16) | (c.startX + 12 + 12 + 2 + 12));
    }
    EXPECT_EQ(level->DrawHudDigits(nullptr, 0, 0, 17), -1);
}

// The HUD switches: the HUD-visible flag shows the shield part; the camera view sways the HUD.
TEST_F(LevelUiTest, HudSwitchesReachTheHud) {
    level->SetHudVisible(false);
    EXPECT_FALSE(level->IsHudVisible());
    EXPECT_FALSE(Ui().GetHud().IsShieldShown());
    level->SetHudVisible(true);
    EXPECT_TRUE(Ui().GetHud().IsShieldShown());
    level->ShowHudGrenadeButton(false);
    EXPECT_FALSE(Ui().GetHud().IsGrenadeButtonShown());

    // The camera's view reaches the sway: from the zero start (heading 90) to +x and back to +y each turn
    // leans it by the capped step before halving.
    CHud& hud = Ui().GetHud();
    level->GetUi()->SetHudCameraView({0, 0, 0}, {1, 0, 0});
    EXPECT_FLOAT_EQ(hud.GetSway().yaw, -0.75f);
    level->GetUi()->SetHudCameraView({0, 0, 0}, {0, 1, 0});
    EXPECT_FLOAT_EQ(hud.GetSway().yaw, 0.375f);
}

// The checkpoint shows the current view again; the controls state pushed by a cinematic comes back on pop.
TEST_F(LevelUiTest, TheCheckpointShowsTheViewAgain) {
    level->CreateInterfaces();
    ILevelUi& ui = *level->GetUi();
    ui.PushControlsState();
    ui.ShowControls(false);
    ui.EnableControl(ILevelUi::CONTROL_JUMP, true);
    EXPECT_FALSE(Ui().GetNormalView()->IsActive());
    CDataStream stream(4096);
    stream.WriteHeader(false);
    ASSERT_TRUE(level->SaveCheckpoint(stream));
    stream.WriteDictionary();
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    std::memcpy(bytes.data(), stream.GetData(), bytes.size());
    CDataStream reader(bytes.data(), static_cast<int>(bytes.size()), false);
    reader.ReadHeader();
    ASSERT_TRUE(level->LoadCheckpoint(reader));
    EXPECT_TRUE(Ui().GetNormalView()->IsActive());
    ui.PopControlsState();
    EXPECT_EQ(Ui().GetNormalView()->GetSavedStateCount(), 0u);
}

// The placement kept over a reload is applied once to the player; a sky box turn without a shown sky box does
// nothing.
TEST_F(LevelUiTest, PlacementAndSkyBox) {
    level->SetPlayer(std::make_unique<CGameObject>(15));
    level->RestorePlayerPlacement(); // nothing pending
    EXPECT_EQ(level->GetPlayer()->GetPosition(), vantor::core::vector3df());
    level->SetPendingPlayerPlacement({4, 5, 6}, vantor::core::quaternion(0, 0, 1, 0), 2);
    level->RestorePlayerPlacement();
    EXPECT_EQ(level->GetPlayer()->GetPosition(), vantor::core::vector3df(4, 5, 6));
    EXPECT_FALSE(level->GetPlayerPlacement().pending);
    level->GetPlayer()->SetPosition({0, 0, 0});
    level->RestorePlayerPlacement();
    EXPECT_EQ(level->GetPlayer()->GetPosition(), vantor::core::vector3df());

    ASSERT_EQ(level->GetCurrentSkyBox(), -1);
    level->SetSkyboxRotation(1.0f);
}

// The player's host hands a cinematic the running level's controls: the look control of the current scheme,
// and the saved state that brings it back.
TEST_F(LevelUiTest, ThePlayersHostForwardsTheCinematicsControlCallsToTheLevel) {
    GamePlayerHost host;
    EXPECT_FALSE(host.HasLevelInterface()) << "no view before the start of play";
    host.EnableRotateControl(false);
    level->CreateInterfaces();
    ASSERT_TRUE(host.HasLevelInterface());
    CButton* rotate = Ui().GetCurrentView()->GetControlScheme()->GetRotateControl();
    ASSERT_NE(rotate, nullptr);
    ASSERT_TRUE(rotate->IsEnabled());
    host.PushControlsState();
    host.EnableRotateControl(false);
    EXPECT_FALSE(rotate->IsEnabled());
    host.PopControlsState();
    EXPECT_TRUE(rotate->IsEnabled());
}

// The level's interface orders reach its buttons and its current view: the activity switches, the scheme's
// flag, the pause and skip buttons, the panel state and the use button.
TEST_F(LevelUiTest, TheInterfaceOrdersReachTheButtonsAndTheCurrentView) {
    // Without a current view no scheme takes the flag.
    level->SetControlSchemeFlag(true);
    for (int32_t index = 0; index < CControlScheme::kSchemeCount; ++index) {
        EXPECT_FALSE(Ui().GetScheme(index)->IsFlagSet()) << index;
    }
    level->CreateInterfaces();
    CLevelInterface* view = Ui().GetCurrentView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetControlScheme(), nullptr);
    level->SetInterfaceActive(false);
    EXPECT_FALSE(Ui().GetSkipButton().IsActive());
    EXPECT_FALSE(view->IsActive());
    level->SetInterfaceActive(true);
    EXPECT_TRUE(Ui().GetSkipButton().IsActive());
    EXPECT_TRUE(view->IsActive());

    level->SetControlSchemeFlag(true);
    EXPECT_TRUE(view->GetControlScheme()->IsFlagSet());
    level->SetControlSchemeFlag(false);
    EXPECT_FALSE(view->GetControlScheme()->IsFlagSet());

    // Hiding the pause button leaves the skip button; showing it again takes the skip button away.
    Ui().GetSkipButton().SetEnabled(true);
    level->SetPauseButtonHidden(true);
    EXPECT_FALSE(Ui().GetPauseButton().IsEnabled());
    EXPECT_TRUE(Ui().GetSkipButton().IsEnabled());
    level->SetPauseButtonHidden(false);
    EXPECT_TRUE(Ui().GetPauseButton().IsEnabled());
    EXPECT_FALSE(Ui().GetSkipButton().IsEnabled());

    EXPECT_EQ(level->GetInterfacePanelState(), 0);
    level->ShowUseButton(true);
    EXPECT_TRUE(level->IsUseButtonShown());
    EXPECT_TRUE(Ui().GetNormalView()->GetUseButton()->IsEnabled());
    level->ShowUseButton(false);
    EXPECT_FALSE(Ui().GetNormalView()->GetUseButton()->IsEnabled());
}

// A tap in a skippable cut-scene shows the interface's skip button; pressed, it asks for the skip, unless a
// screen over the level mutes it; unpressed, it hides itself after five seconds shown.
TEST_F(LevelUiTest, TheSkipButtonShowsOnATapAndItsPressAsksForTheSkip) {
    level->CreateInterfaces();
    auto player = std::make_unique<CGameObject>(15);
    player->AddComponent(new PlayerComponent(player.get()));
    level->SetPlayer(std::move(player));
    CButtonSpr& skip = Ui().GetSkipButton();
    level->OnScreenPressed();
    EXPECT_FALSE(skip.IsEnabled()) << "no cut-scene runs";
    level->BeginCutscene({}, 1, false);
    level->OnScreenPressed();
    EXPECT_TRUE(skip.IsEnabled());
    EXPECT_TRUE(skip.IsShown());

    skip.SetActivationForced(true);
    level->SetInterfaceActive(false);
    level->Update(16);
    EXPECT_EQ(level->GetSkipRequest(), 0) << "muted";
    level->SetInterfaceActive(true);
    // A tap while the button is pressed leaves it shown.
    level->OnScreenPressed();
    EXPECT_TRUE(skip.IsShown());
    level->Update(16);
    EXPECT_EQ(level->GetSkipRequest(), 1);

    skip.SetActivationForced(false);
    level->SetSkipRequest(0);
    level->Update(5000);
    EXPECT_FALSE(skip.IsEnabled());
    EXPECT_FALSE(skip.IsShown());
    EXPECT_FALSE(level->GetSkipButton().visible);
    // Shown again and then hidden by a second tap.
    level->OnScreenPressed();
    EXPECT_TRUE(skip.IsShown());
    level->OnScreenPressed();
    EXPECT_FALSE(skip.IsShown());
}

// The hit marker stands at the screen's centre for its time; the shot's form keeps the hit point and damage.
TEST_F(LevelUiTest, TheHitMarkerStandsAtTheScreensCentre) {
    level->ShowHitMarker(150);
    EXPECT_EQ(level->GetHitMarker().durationMs, 150);
    EXPECT_EQ(level->GetHitMarker().x, 240);
    EXPECT_EQ(level->GetHitMarker().y, 160);
    level->ShowHitMarker({1.0f, 2.0f, 3.0f}, 75, 30.0f);
    EXPECT_EQ(level->GetHitMarker().durationMs, 75);
    EXPECT_EQ(level->GetHitMarker().point, vantor::core::vector3df(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(level->GetHitMarker().amount, 30.0f);
    EXPECT_EQ(level->GetHitMarker().x, 240);
}

// A chat phrase posted to the level becomes an entry of the level's overlay; outside a multiplayer game the
// overlay's messages do not age.
TEST_F(LevelUiTest, ChatPhrasesReachTheLevelsOverlay) {
    LevelTextHost host;
    host.texts[{ILevelHost::kMainTextTable, 1600}] = "Cover me";
    level->CreateInterfaces();
    level->PostChatMessage(2, 1600);
    ASSERT_EQ(Ui().GetOverlay().chat.size(), 1u);
    const STimedOverlayEntry& chat = Ui().GetOverlay().chat.front();
    EXPECT_EQ(chat.entry.texts, std::vector<std::string>{"Cover me"});
    EXPECT_EQ(chat.entry.values, std::vector<int32_t>{2});
    level->Update(500);
    EXPECT_EQ(Ui().GetOverlay().chat.front().timeLeftMs, 3000);
}

} // namespace
