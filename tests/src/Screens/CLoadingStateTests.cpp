// The level loading screen: eleven steps, at most one completing a frame, the level made only in step 2, a hold
// while the header over-announced records, the wait for a lifted finger, the in-place load that carries the
// player, and a damaged file that goes back to the menus instead of into play.
#include "Screens/CLoadingState.h"

#include "Device/DeviceOptions.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Game/GameFonts.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"
#include "HUD/CFont.h"
#include "HUD/CSpriteManager.h"
#include "Level/CLevel.h"
#include "Level/CTemplateZone.h"
#include "Math/GameRandom.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentGameLevels.h"
#include "Objects/Records/CComponentMPLevels.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Progress/CLevelCatalogue.h"
#include "Render/CPostEffectManager.h"
#include "Screens/CGameplayState.h"
#include "Screens/LoadingTips.h"
#include "Screens/MatchStartTracking.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"
#include "bkot/TrackingManager.h"
#include "platform/app/RunLoopClock.h"
#include "tests/support/MemoryFileDevice.h"
#include "tests/support/Recording2DDriver.h"
#include "tools/level/CLevelContainerWriter.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/strtab/StringTableWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kZoneRecord = 62;

class CLoadingStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::app::RunLoopClock::useVirtualTime(1000.0);
        ResetTimeMs();
        SetEngineDevice(device);
        ClearComponentRegistrations();
        RegisterComponentRecords();
        device->files->files["gol.bin"] = CObjectLibraryWriter().Build();
        game = GetGame();
    }
    void TearDown() override {
        DestroyGame();
        delete GetLevel();
        SetEngineDevice(nullptr);
        ClearComponentRegistrations();
        platform::app::RunLoopClock::useSystemTime();
        ResetTimeMs();
    }

    // A level of `zones` empty zones whose header announces `announced` more records than it holds; the records
    // it holds.
    int32_t WriteLevel(int zones, int32_t announced) {
        CLevelContainerWriter writer;
        for (int i = 0; i < zones; ++i) {
            CTemplateZone zone;
            zone.base.id = 10 + i;
            zone.levelSplit.splitMask = 1;
            writer.BeginZone(kZoneRecord, zone).EndZone();
        }
        const int32_t records = static_cast<int32_t>(writer.GetRecordCount());
        writer.SetProgressTotal(records + announced);
        device->files->files["harbour.lvc"] = writer.Build();
        return records;
    }

    CLoadingState* Push(CLoadingState* loading) {
        game->GetStateStack().PushState(loading);
        return loading;
    }

    // One frame of 16 ms: the events, then the top state.
    void Frame() {
        platform::app::RunLoopClock::advance(0.016);
        events.Update();
        game->GetStateStack().UpdateTop();
        game->GetStateStack().ApplyRequested();
    }

    // Runs frames until the loading reaches the wait (or leaves the stack); the frames each step took.
    std::vector<int> RunToWait(const CLoadingState* loading) {
        std::vector<int> frames(CLoadingState::kStepCount, 0);
        for (int frame = 0; frame < 200 && game->GetStateStack().GetTop() == loading && loading->GetStep() < 10;
             ++frame) {
            ++frames[static_cast<size_t>(loading->GetStep())];
            Frame();
        }
        return frames;
    }

    void Lift(int pressed) {
        EvTouchScreenPress touch;
        touch.pressed = pressed;
        events.PostEvent(touch);
    }

    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
    GlobalEventManager events;
    CGame* game = nullptr;
};

TEST_F(CLoadingStateTest, EachStepTakesItsFramesAndTheLevelIsMadeInTheThirdStep) {
    const struct {
        const char* what;
        int32_t announced;
        int settleFrames;
    } cases[] = {
        {"60 records too many", 60, 3},
        {"50 too many", 50, 3},
        {"24 too many", 24, 1},
        {"fewer", -2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLevel(3, c.announced);
        CLoadingState* loading = Push(new CLoadingState("harbour.lvc"));
        Frame();
        Frame();
        EXPECT_EQ(GetLevel(), nullptr) << "no level before step 2";
        EXPECT_EQ(loading->GetStep(), 2);
        const std::vector<int> frames = RunToWait(loading);
        ASSERT_EQ(game->GetStateStack().GetTop(), loading);
        EXPECT_EQ(frames[2], 1);
        EXPECT_EQ(frames[3], 1) << "three zones read in one slice";
        EXPECT_EQ(loading->GetRecordEstimate(), c.announced);
        EXPECT_EQ(frames[4], c.settleFrames);
        EXPECT_EQ(frames[5], 1) << "no effect pools";
        EXPECT_EQ(frames[6], 10);
        EXPECT_EQ(frames[8], 4);
        EXPECT_EQ(frames[9], 1);
        EXPECT_EQ(loading->GetCompletedSteps(), 0x3FFu);
        EXPECT_TRUE(loading->IsLoaded());
        EXPECT_NE(GetLevel(), nullptr);
        game->GetStateStack().Clear();
    }
}

// Records are read in slices of at most 500 ms, each slice reading one at least: a clock moving 200 ms per record
// reads three records a frame, and the step ends on the frame that finds the end.
TEST_F(CLoadingStateTest, AClockMoving200MsPerRecordReadsThreeRecordsAFrame) {
    const int32_t records = WriteLevel(8, 0);
    ASSERT_GE(records, 6);
    CLoadingState* loading = Push(new CLoadingState("harbour.lvc"));
    loading->SetSliceClock([loading] { return loading->GetSubStep() * 200; });
    for (int frame = 0; frame < 10 && loading->GetStep() < 3; ++frame) {
        Frame();
    }
    ASSERT_EQ(loading->GetStep(), 3);
    std::vector<int32_t> readAfterFrame;
    int stepFrames = 0;
    for (; stepFrames < 100 && loading->GetStep() == 3; ++stepFrames) {
        Frame();
        if (loading->GetStep() == 3) {
            readAfterFrame.push_back(loading->GetSubStep());
        }
    }
    std::vector<int32_t> expected;
    for (int32_t read = 3; read <= records; read += 3) {
        expected.push_back(read);
    }
    EXPECT_EQ(readAfterFrame, expected);
    EXPECT_EQ(stepFrames, records / 3 + 1);
    EXPECT_EQ(loading->GetRecordEstimate(), 0) << "every record read";
}

// The title music's calls, with the stack's top at the time.
class TitleMusicLog : public CSoundManager {
public:
    static constexpr int32_t kTitleMusic = 7;
    int32_t GetSoundId(const std::string& name) const override { return name == "m_title.sqn" ? kTitleMusic : -1; }
    void SetMusicStateById(int32_t soundId, const std::string& state) override {
        calls.push_back("state " + std::to_string(soundId) + " " + state);
    }
    void StopSoundAll(int32_t soundId, int fadeMs) override {
        calls.push_back("stop " + std::to_string(soundId) + " " + std::to_string(fadeMs));
    }
    void StopAllSounds() override {}
    int64_t RestartThemeSound() override { return kNoEmitter; }
    std::vector<std::string> calls;
};

// The title music turns to its "loading" part as the screen comes and fades out over 2 s as it goes.
TEST_F(CLoadingStateTest, TheTitleMusicPlaysItsLoadingPartWhileTheScreenShows) {
    TitleMusicLog sound;
    WriteLevel(1, 0);
    auto* loading = new CLoadingState("harbour.lvc");
    loading->StartWithoutTap();
    Push(loading);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"state 7 loading"}));
    RunToWait(loading);
    Frame();
    ASSERT_TRUE(game->GetStateStack().GetTop()->IsType(CGameplayState::kTypeId));
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"state 7 loading", "stop 7 2000"}));
    game->GetStateStack().Clear();
}

// Only a finger lifted after step 9 starts the level; a press does not, nor a lift before.
TEST_F(CLoadingStateTest, ALiftAfterTheLoadStartsTheLevelAndOneBeforeIsIgnored) {
    WriteLevel(1, 0);
    CLoadingState* loading = Push(new CLoadingState("harbour.lvc"));
    for (int frame = 0; frame < 100 && loading->GetStep() < 9; ++frame) {
        Lift(0);
        Frame();
    }
    ASSERT_EQ(loading->GetStep(), 9);
    Lift(0); // delivered at the start of the frame whose update ends step 9
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
    }
    ASSERT_EQ(game->GetStateStack().GetTop(), loading) << "the lifts before the end of step 9 were ignored";
    EXPECT_EQ(loading->GetStep(), 10);
    EXPECT_FALSE(loading->IsContinueRequested());
    Lift(1);
    Frame();
    ASSERT_EQ(game->GetStateStack().GetTop(), loading) << "a press is not a lift";
    Lift(0);
    Frame();
    ASSERT_NE(game->GetStateStack().GetTop(), nullptr);
    EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(CGameplayState::kTypeId));
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0) << "the loading state was replaced";
    EXPECT_NE(GetLevel(), nullptr);
}

TEST_F(CLoadingStateTest, AnInPlaceLoadStartsWithoutATapAndCarriesThePlayerPlacement) {
    WriteLevel(1, 0);
    auto* loading = new CLoadingState("harbour.lvc", 0);
    EXPECT_EQ(loading->GetLevelSplitMask(), 1u) << "mask 0 loads section 0";
    loading->KeepPlayerPlacement({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, 4);
    Push(loading);
    RunToWait(loading);
    ASSERT_EQ(game->GetStateStack().GetTop(), loading);
    const CLevel::SPlayerPlacement& placement = GetLevel()->GetPlayerPlacement();
    EXPECT_TRUE(placement.pending);
    EXPECT_EQ(placement.position, vantor::core::vector3df(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(placement.rotation.Z, 1.0f);
    EXPECT_EQ(placement.weapon, 4);
    Frame();
    ASSERT_NE(game->GetStateStack().GetTop(), nullptr);
    EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(CGameplayState::kTypeId));
}

// In place the caption shows over the level's last picture, which the post effects kept and run to the screen, or
// over opaque black when the section load asked for black or no post-effect manager is left.
TEST_F(CLoadingStateTest, AnInPlaceLoadShowsTheLastPictureUnlessBlackWasAskedFor) {
    WriteLevel(1, 0);
    const std::unique_ptr<DeviceOptions> profile =
        DeviceOptions::GetInstance() == nullptr ? std::make_unique<DeviceOptions>() : nullptr;
    const vantor::Ptr<tests::Recording2DDevice> recording(new tests::Recording2DDevice);
    const struct {
        const char* what;
        bool manager;
        float blackScreen;
        bool filledBlack;
    } cases[] = {
        {"the last picture", true, 0.0f, false},
        {"black asked for", true, 1.0f, true},
        {"no post effects left", false, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.manager) {
            CPostEffectManager::GetInstance(nullptr);
        }
        {
            CLevel running;
            running.SetPostEffectParameter(c.blackScreen);
        }
        auto* loading = new CLoadingState("harbour.lvc");
        loading->KeepPlayerPlacement({}, {}, 0);
        Push(loading);
        SetEngineDevice(recording);
        recording->recorder->draws.clear();
        loading->Paint();
        SetEngineDevice(device);
        const auto& draws = recording->recorder->draws;
        const bool black = std::any_of(draws.begin(), draws.end(), [](const tests::Recording2DDriver::SDraw& draw) {
            return draw.kind == tests::Recording2DDriver::kFill && draw.colors[0].color == 0xFF000000u &&
                   draw.destination == vantor::core::rect<float>(0, 0, 256, 256);
        });
        EXPECT_EQ(black, c.filledBlack);
        EXPECT_EQ(recording->recorder->scenes2DBegun, recording->recorder->scenes2DEnded);
        game->GetStateStack().Clear();
        CPostEffectManager::SetKeepFlag(false);
        CPostEffectManager::Release();
    }
}

// The manager a level kept for the in-place loading passes to the next level, which releases it.
TEST_F(CLoadingStateTest, TheNextLevelTakesOverThePostEffectsKeptForTheLoading) {
    const std::unique_ptr<DeviceOptions> profile =
        DeviceOptions::GetInstance() == nullptr ? std::make_unique<DeviceOptions>() : nullptr;
    CPostEffectManager* kept = CPostEffectManager::GetInstance(nullptr);
    CPostEffectManager::SetKeepFlag(true);
    auto next = std::make_unique<CLevel>();
    EXPECT_EQ(CPostEffectManager::FindInstance(), kept);
    EXPECT_FALSE(CPostEffectManager::GetKeepFlag());
    next.reset();
    EXPECT_EQ(CPostEffectManager::FindInstance(), nullptr) << "released with the level that took it";
}

// The caption's dots advance with every painted frame.
TEST_F(CLoadingStateTest, TheCaptionDotsCycleWithEveryPaint) {
    WriteLevel(1, 0);
    CLoadingState* loading = Push(new CLoadingState("harbour.lvc"));
    std::vector<int> phases{loading->GetDotPhase()};
    for (int paint = 0; paint < 4; ++paint) {
        loading->Paint();
        phases.push_back(loading->GetDotPhase());
    }
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 0}));
}

// A damaged or missing file never reaches play: one log line, the stack cleared, the menus back.
TEST_F(CLoadingStateTest, ADamagedLevelGoesBackToTheMenus) {
    WriteLevel(2, 0);
    const std::string whole = device->files->files["harbour.lvc"];
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut", whole.substr(0, whole.size() - 6)},
        {"version 4", CLevelContainerWriter().SetVersion(4).Build()},
        {"missing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device->files->files.erase("harbour.lvc");
        if (!c.bytes.empty()) {
            device->files->files["harbour.lvc"] = c.bytes;
        }
        const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
        testing::internal::CaptureStdout();
        const CLoadingState* loading = Push(new CLoadingState("harbour.lvc"));
        for (int frame = 0; frame < 20 && game->GetStateStack().GetTop() == loading; ++frame) {
            Frame();
        }
        const std::string output = testing::internal::GetCapturedStdout();
        bkf::SetDebugOutputEnabled(wasEnabled);
        const gxGameState* top = game->GetStateStack().GetTop();
        EXPECT_NE(top, loading);
        EXPECT_TRUE(top == nullptr || !top->IsType(CGameplayState::kTypeId));
        EXPECT_EQ(game->GetStateStack().ContainsKind(CLoadingState::kTypeId), 0);
        EXPECT_EQ(GetLevel(), nullptr);
        size_t lines = 0;
        for (size_t at = output.find("could not be loaded"); at != std::string::npos;
             at = output.find("could not be loaded", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, 1u) << output;
        game->GetStateStack().Clear();
    }
}

TEST(CLoadingStateCaptionTest, ALongSideOf2048UsesTheSmallFont) {
    EXPECT_EQ(CLoadingState::CaptionFontKind(2048), 2);
    EXPECT_EQ(CLoadingState::CaptionFontKind(1024), 1);
    EXPECT_EQ(CLoadingState::CaptionFontKind(2732), 1);
}

} // namespace

namespace {

// Records what the loading screen tracks.
class RecordingTracker : public bkot::TrackingManager {
public:
    void AddEvent(int32_t eventType, int32_t /*urgent*/, std::initializer_list<int32_t> values) override {
        events.push_back(std::to_string(eventType));
        for (const int32_t value : values) {
            events.back() += " " + std::to_string(value);
        }
    }
    void SaveQueues() override {}
    std::vector<std::string> events;
};

// A client of an online match in mode 3, connected to its host.
class OnlineClientSession : public GameMpManager {
public:
    OnlineClientSession() {
        m_transport = std::make_unique<Comms>(false, false);
        sockaddr_in host{};
        host.sin_family = AF_INET;
        m_transport->AddDevice("host", host, Comms::kDeviceConnected);
        SetGameMode(3);
    }
};

// A client's loading waits at the start condition until its clock is synchronised with the host's, then the
// match starts without a tap; its start is tracked with the match's codes.
TEST_F(CLoadingStateTest, AClientWaitsForTheClockSyncThenStartsTheMatchWithoutATap) {
    RecordingTracker tracker;
    WriteLevel(1, 0);
    OnlineClientSession session;
    CLoadingState* loading = Push(new CLoadingState("harbour.lvc"));
    RunToWait(loading);
    ASSERT_EQ(game->GetStateStack().GetTop(), loading);
    EXPECT_EQ(loading->GetStep(), 9) << "waiting for the clock";
    EXPECT_FALSE(loading->IsContinueRequested());
    session.SetSyncState(4); // the host's start arrived
    for (int frame = 0; frame < 3 && game->GetStateStack().GetTop() == loading; ++frame) {
        Frame();
    }
    ASSERT_NE(game->GetStateStack().GetTop(), nullptr);
    EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(CGameplayState::kTypeId));
    const std::vector<std::string> expected = {"28198 28349 28353 28361 28358 " +
                                               std::to_string(session.GetTimeLimitMinutes()) + " " +
                                               std::to_string(session.GetScoreLimit()) + " " +
                                               std::to_string(session.GetMaxPlayers()) + " 22385 22385 22385 22385"};
    EXPECT_EQ(tracker.events, expected);
    game->GetStateStack().Clear();
}

TEST(MatchStartTrackingTest, TheCodedMapsHaveTheirValuesAndOthersTheCommonOne) {
    const int32_t expected[][2] = {{902, 28363}, {908, 28365}, {909, 28362}, {910, 28364}, {913, 28366}, {907, 28361}};
    for (const auto& map : expected) {
        EXPECT_EQ(MatchStartMapCode(map[0]), map[1]) << map[0];
    }
}

// The first campaign level played on the install is tracked once; a section load tracks nothing.
TEST_F(CLoadingStateTest, TheFirstCampaignPlayIsTrackedOnceAndASectionLoadTracksNothing) {
    RecordingTracker tracker;
    WriteLevel(1, 0);
    const bool playedBefore = IsPlayedInCampaign();
    const struct {
        bool inPlace;
        std::vector<std::string> tracked;
    } loads[] = {
        {true, {}},
        {false, playedBefore ? std::vector<std::string>{} : std::vector<std::string>{"22379 32227"}},
        {false, {}},
    };
    for (const auto& load : loads) {
        tracker.events.clear();
        auto* loading = new CLoadingState("harbour.lvc");
        if (load.inPlace) {
            loading->KeepPlayerPlacement({}, {}, 0);
        }
        loading->StartWithoutTap();
        Push(loading);
        RunToWait(loading);
        Frame();
        ASSERT_TRUE(game->GetStateStack().GetTop()->IsType(CGameplayState::kTypeId));
        EXPECT_EQ(tracker.events, load.tracked);
        EXPECT_EQ(IsPlayedInCampaign(), playedBefore || !load.inPlace);
        game->GetStateStack().Clear();
    }
    tracker.events.clear();
}

TEST(CLoadingTipsTest, EachModeDrawsItsTipsFromTheSharedGenerator) {
    for (uint32_t seed = 1; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        SetRandomSeed(seed);
        const bool ownTip = RandomInt(10) < 3;
        SetRandomSeed(seed);
        const int32_t tip = ChooseLoadingTip(0);
        EXPECT_GE(tip, ownTip ? 1441 : 1416);
        EXPECT_LE(tip, ownTip ? 1443 : 1437);
        SetRandomSeed(seed);
        const int32_t matchTip = ChooseLoadingTip(7);
        EXPECT_GE(matchTip, 1472);
        EXPECT_LE(matchTip, 1483);
    }
    SetRandomSeed(5);
    EXPECT_EQ(ChooseLoadingTip(8), 0);
    EXPECT_EQ(GetRandomSeed(), 5u) << "no draw for a mode without tips";
}

TEST(CLoadingTipsTest, CampaignTitlesHaveTheirTrackingValues) {
    const struct {
        int32_t title;
        int32_t value;
    } cases[] = {{303, 28341}, {305, 28339}, {315, 28348}, {309, 0}, {-1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CampaignLevelTrackingValue(c.title), c.value) << c.title;
    }
}

} // namespace

namespace {

// A font of 10-pixel characters that keeps texts whole and notes its switches and what it draws with the
// spacings at the time.
class SpacingFont : public CFont {
public:
    struct SDraw {
        std::string text;
        int charSpacing;
        int lineSpacing;
        int x;
        int y;
        int anchor;
    };
    void WrapText(const char* source, char* destination, size_t capacity, int width, char /*separator*/) override {
        wrapWidths.push_back(width);
        const std::string text = std::string(source).substr(0, capacity - 1);
        text.copy(destination, text.size());
        destination[text.size()] = '\0';
    }
    int GetTextSize(const char* text, int& width, int& height, std::vector<int>* /*lineWidths*/) override {
        width = static_cast<int>(std::string(text).size()) * 10;
        height = 10;
        return 1;
    }
    uint32_t DrawString(const char* text, int x, int y, int anchor, int /*alpha*/, int /*first*/, int /*end*/,
                        const char* /*caret*/, bool /*fade*/) override {
        draws.push_back({text, charSpacing, lineSpacing, x, y, anchor});
        return 0;
    }
    int GetLineHeight() const override { return 12; }
    void SetCharSpacing(int16_t pixels) override { charSpacing = pixels; }
    int GetCharSpacing() const override { return charSpacing; }
    void SetLineSpacing(int16_t pixels) override { lineSpacing = pixels; }
    int GetLineSpacing() const override { return lineSpacing; }
    void SetOutline(uint8_t on) override { outline = on; }
    void SetColorOverride(int value) override { colorOverride = value; }

    std::vector<SDraw> draws;
    std::vector<int> wrapWidths;
    int charSpacing = 1;
    int lineSpacing = 4;
    uint8_t outline = 0;
    int colorOverride = 0;
};

// A campaign of one level with the text key, texts whose keys ("STR_" and the key) are given, and the three fonts. No
// language is chosen, so the loading keeps the test's fonts.
class CLoadingDescriptionTest : public CLoadingStateTest {
protected:
    void SetUp() override {
        CLoadingStateTest::SetUp();
        for (int kind = 0; kind < kFontKindCount; ++kind) {
            auto font = std::make_unique<SpacingFont>();
            fonts[kind] = font.get();
            sprites.AdoptSprite(GetFontName(kind, false), std::move(font));
        }
        WriteLevel(1, 0);
    }
    void TearDown() override {
        catalogue.reset();
        CLoadingStateTest::TearDown();
    }

    void UseTexts(const std::vector<std::string>& texts, const std::vector<std::string>& keys) {
        const tools::StringTableFiles table = tools::WriteStringTable(texts, keys);
        device->files->files["MAIN_EN.bin"] = table.texts;
        device->files->files["MAIN_EN.off"] = table.offsets;
        device->files->files["MAIN_map.bin"] = table.keys;
        game->CreateStringTables();
        game->SetLanguage(0);
        game->LoadLanguageTable("MAIN", false, false);
        game->SetLanguage(CGame::kLanguageNotChosen);
    }
    void UseCampaignLevel(const char* textKey) {
        CComponentGameLevels campaign;
        CContainerLevel& level = campaign.levels.emplace_back();
        level.levelKey = textKey;
        level.listed = true;
        catalogue = std::make_unique<CLevelCatalogue>();
        catalogue->Build(&campaign, nullptr);
    }

    CSpriteManager sprites;
    SpacingFont* fonts[kFontKindCount] = {};
    std::unique_ptr<CLevelCatalogue> catalogue;
};

// The description is the text of the level's key followed by the saved checkpoint's number (-1 with none), else
// the text of the key itself; a level whose key names no text has none. The fonts get their outlines, the small
// and medium ones their colour pass.
TEST_F(CLoadingDescriptionTest, TheDescriptionIsTheKeysTextForTheSavedCheckpointElseTheLevels) {
    const struct {
        const char* what;
        const char* levelKey;
        std::vector<std::string> keys;
        std::string description;
    } cases[] = {
        {"the checkpoint's own text", "HARBOUR", {"STR_HARBOUR", "STR_HARBOUR_-1"}, "back at the harbour"},
        {"the level's text", "HARBOUR", {"STR_HARBOUR"}, "the harbour"},
        {"no text for the key", "NOWHERE", {"STR_HARBOUR"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseTexts({"the harbour", "back at the harbour"}, c.keys);
        UseCampaignLevel(c.levelKey);
        const CLoadingState* loading = Push(new CLoadingState("harbour.lvc"));
        Frame();
        ASSERT_EQ(loading->GetStep(), 1);
        EXPECT_EQ(loading->GetDescriptionText(), c.description);
        EXPECT_EQ(loading->GetDescriptionTextId() == -1, c.description.empty());
        for (int kind = 0; kind < kFontKindCount; ++kind) {
            EXPECT_EQ(fonts[kind]->outline, 1) << kind;
            EXPECT_EQ(fonts[kind]->colorOverride, kind == 0 ? 0 : 1) << kind;
        }
        game->GetStateStack().Clear();
    }
}

// One language draws the description spaced out by the screen's scale; the font's spacings are given back.
TEST_F(CLoadingDescriptionTest, OneLanguageDrawsTheDescriptionSpacedOut) {
    UseTexts({"the harbour"}, {"STR_HARBOUR"});
    UseCampaignLevel("HARBOUR");
    CLoadingState* loading = Push(new CLoadingState("harbour.lvc"));
    Frame();
    ASSERT_EQ(loading->GetDescriptionText(), "the harbour");
    // Painted on a screen twice the layout's 480 x 320.
    const vantor::Ptr<tests::NullDriverDevice> wide(new tests::NullDriverDevice({960, 640}));
    SetEngineDevice(wide);
    SpacingFont& font = *fonts[1];
    for (const int32_t language : {0, 7}) {
        SCOPED_TRACE(language);
        game->SetLanguage(language);
        font.draws.clear();
        loading->Paint();
        const auto drawn = std::find_if(font.draws.begin(), font.draws.end(),
                                        [](const SpacingFont::SDraw& draw) { return draw.text == "the harbour"; });
        ASSERT_NE(drawn, font.draws.end());
        EXPECT_EQ(drawn->charSpacing, language == 7 ? 4 : 1);
        EXPECT_EQ(drawn->lineSpacing, language == 7 ? 6 : 4);
        EXPECT_EQ(font.charSpacing, 1);
        EXPECT_EQ(font.lineSpacing, 4);
    }
    game->SetLanguage(CGame::kLanguageNotChosen);
    SetEngineDevice(device);
}

// A match's loading screen shows the map's title and the mode's name at the top left, the six setting lines of the
// match from two fifths down (the goal's label by mode, the options' on or off texts), and the chosen tip wrapped
// near the bottom; all placed by the screen's scale (2 on a 960 x 640 screen).
TEST_F(CLoadingDescriptionTest, AMatchShowsItsTitleModeSettingsAndTip) {
    // Text n reads "Tn" and has the key "Kn".
    std::vector<std::string> texts;
    std::vector<std::string> keys;
    for (int id = 0; id < 1800; ++id) {
        texts.push_back("T" + std::to_string(id));
        keys.push_back("STR_K" + std::to_string(id));
    }
    UseTexts(texts, keys);
    CComponentGameLevels campaign;
    CComponentMPLevels maps;
    for (const int32_t nameId : {907, 902}) {
        CContainerMPLevel& map = maps.levels.emplace_back();
        map.fileName = nameId == 902 ? "harbour" : "dunes";
        map.nameKey = "K" + std::to_string(nameId);
        map.listed = true;
    }
    catalogue = std::make_unique<CLevelCatalogue>();
    catalogue->Build(&campaign, &maps);
    const vantor::Ptr<tests::NullDriverDevice> wide(new tests::NullDriverDevice({960, 640}));
    const struct {
        const char* what;
        int32_t mode;
        bool weaponsStay;
        bool aimAssist;
        bool teamBalance;
        std::vector<std::string> lines;
        const char* modeName;
    } cases[] = {
        {"options on, mode 3",
         3,
         true,
         false,
         true,
         {"T665 10", "T1778 25", "T600: 8", "T420", "T1172", "T422"},
         "T638"},
        {"options flipped, mode 0",
         0,
         false,
         true,
         false,
         {"T665 10", "T1777 25", "T600: 8", "T421", "T1173", "T423"},
         "T636"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OnlineClientSession session;
        session.SetGameMode(c.mode);
        session.SetTimeLimitMinutes(10);
        session.SetScoreLimit(25);
        session.SetMaxPlayers(8);
        session.SetWeaponsStay(c.weaponsStay);
        session.SetAimAssist(c.aimAssist);
        session.SetTeamBalance(c.teamBalance);
        const CLoadingState* loading = Push(new CLoadingState("harbour.lvc"));
        ASSERT_NE(loading->GetTipTextId(), 0);
        for (SpacingFont* font : fonts) {
            font->draws.clear();
            font->wrapWidths.clear();
        }
        SetEngineDevice(wide);
        game->GetStateStack().GetTop()->Paint();
        SetEngineDevice(device);
        const auto drawn = [](const SpacingFont& font, const std::string& text) {
            const auto at = std::find_if(font.draws.begin(), font.draws.end(),
                                         [&text](const SpacingFont::SDraw& draw) { return draw.text == text; });
            return at != font.draws.end() ? std::vector<int>{at->x, at->y, at->anchor} : std::vector<int>{};
        };
        EXPECT_EQ(drawn(*fonts[0], "T902"), (std::vector<int>{40, 20, 17})) << "the title";
        EXPECT_EQ(drawn(*fonts[1], c.modeName), (std::vector<int>{40, 60, 17})) << "the mode";
        for (size_t line = 0; line < c.lines.size(); ++line) {
            EXPECT_EQ(drawn(*fonts[1], c.lines[line]), (std::vector<int>{40, 256 + 12 * static_cast<int>(line), 65}))
                << c.lines[line];
        }
        const std::string tip = "T" + std::to_string(loading->GetTipTextId());
        EXPECT_EQ(drawn(*fonts[1], tip), (std::vector<int>{110, 640 - 4 * 12, 17})) << "the tip";
        EXPECT_EQ(fonts[1]->wrapWidths, (std::vector<int>{960 - 192 - 110})) << "the tip's width";
        game->GetStateStack().Clear();
    }
}

} // namespace
