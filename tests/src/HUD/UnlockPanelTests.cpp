// The unlock panel: the unlocks of its queue one at a time, last-in first, each on its layout with its texts,
// icon or model and button; the design's scale and centring; the achievements' texts; and what it paints.
#include "HUD/CButtonSpr.h"
#include "HUD/CModelPreview.h"
#include "HUD/CUnlockPanel.h"
#include "HUD/LayoutScale.h"
#include "HudTestSupport.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentAchievementData.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Progress/CPlayerStats.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kRifleModel = 4242;
constexpr int32_t kPerkIcon = 30;
constexpr int32_t kAddOnIcon = 40;
constexpr int32_t kItemIcon = 50;
constexpr int32_t kCountedAchievement = 12;
constexpr int32_t kFinger = 0;

// The game's texts: the panel's label and captions, and the names by key (from any table).
class UnlockTextHost : public LevelTextHost {
public:
    UnlockTextHost() {
        texts = {{{kMainTextTable, CUnlockPanel::kLabelTextId}, "Unlocked"},
                 {{kMainTextTable, CUnlockPanel::kWeaponCaptionId}, "New weapon"},
                 {{kMainTextTable, CUnlockPanel::kPerkCaptionId}, "New perk"},
                 {{kMainTextTable, CUnlockPanel::kKillchainCaptionId}, "New killchain"},
                 {{kMainTextTable, CUnlockPanel::kItemCaptionId}, "New item"},
                 {{kMainTextTable, CUnlockPanel::kAddOnCaptionId}, "New add-on"},
                 {{kMainTextTable, CUnlockPanel::kAchievementCaptionId}, "Achievement"},
                 {{kMainTextTable, 5001}, "Rifle"},
                 {{kMainTextTable, 5002}, "Silence"},
                 {{kMainTextTable, 5003}, "Radar"},
                 {{kMainTextTable, 5004}, "Medkit"},
                 {{kMainTextTable, 5005}, "Scope"},
                 {{kMainTextTable, 5006}, "Drone"}};
        ids = {{"STR_RIFLE", 5001}, {"STR_SILENCE", 5002}, {"STR_RADAR", 5003},
               {"STR_MEDKIT", 5004}, {"STR_SCOPE", 5005}, {"STR_DRONE", 5006}};
    }
    int32_t GetTextIdByKey(const char* key) const override {
        const auto found = ids.find(key);
        return found != ids.end() ? found->second : -1;
    }
};

// The design's anchors (960 x 640 pixels) of the two layout frames, in the order of their frame-modules.
const RecordingSprite::SLayouts kPanelLayouts = {
    {CUnlockPanel::kLayoutAFrame, {{100, 60}, {400, 500}, {380, 100}, {380, 160}, {300, 200}, {640, 440}, {380, 460}}},
    {CUnlockPanel::kLayoutBFrame, {{120, 80}, {420, 520}, {500, 100}, {500, 160}, {200, 250}, {500, 460}}},
};
// Every anchor module is 20 x 20: a centre lies 10 right and below its corner.
constexpr int16_t kAnchorSize = 20;

std::vector<std::pair<int32_t, int32_t>> PanelFrames() {
    std::vector<std::pair<int32_t, int32_t>> frames(CUnlockPanel::kLayoutBBackground + 1, {10, 10});
    frames[CUnlockPanel::kLayoutAFrame] = {kAnchorSize, kAnchorSize};
    frames[CUnlockPanel::kLayoutBFrame] = {kAnchorSize, kAnchorSize};
    frames[CUnlockPanel::kLayoutABackground] = {100, 100};
    frames[CUnlockPanel::kLayoutBBackground] = {100, 100};
    frames[CUnlockPanel::kButtonFrame] = {80, 30};
    frames[CUnlockPanel::kButtonPressedFrame] = {80, 30};
    return frames;
}

// The multiplayer tables the unlocks name, and an achievement definition with its counter.
class UnlockPanelTest : public ::testing::Test {
protected:
    UnlockPanelTest() {
        CComponentMPUnlockTableWeapons weapons;
        weapons.weapons.resize(1);
        weapons.weapons[0].nameKey = "STR_RIFLE";
        weapons.weapons[0].modelTemplateId = kRifleModel;
        session.SetTableData(0, &weapons);
        CComponentMPUnlockTablePerks perks;
        perks.perks.resize(2);
        perks.perks[0].nameKey = "STR_SILENCE";
        perks.perks[0].iconFrame = kPerkIcon;
        perks.perks[1].nameKey = "STR_SILENCE";
        perks.perks[1].iconFrame = kPerkIcon + 1;
        session.SetTableData(4, &perks);
        CComponentMPUnlockTableAddOns addOns;
        addOns.addOns.resize(1);
        addOns.addOns[0].nameKey = "STR_SCOPE";
        addOns.addOns[0].iconFrame = kAddOnIcon;
        session.SetTableData(6, &addOns);
        CComponentMPUnlockTableItems items;
        items.items.resize(1);
        items.items[0].nameKey = "STR_MEDKIT";
        items.items[0].iconFrame = kItemIcon;
        session.SetTableData(10, &items);
        CComponentMPUnlockTableKillchains killchains;
        killchains.killchains.resize(2);
        killchains.killchains[0].killchainId = 2;
        killchains.killchains[0].nameKey = "STR_RADAR";
        killchains.killchains[1].killchainId = 4;
        killchains.killchains[1].nameKey = "STR_DRONE";
        session.SetManagerData(7009, 130, &killchains);
    }

    // The sheets and the font in the cache, as the results screen finds them.
    void CacheSheets() {
        panelSheet = CacheNew<RecordingSprite>(sprites, CUnlockPanel::kPanelSheet, PanelFrames(), false, 1, kPanelLayouts);
        iconSheet = CacheNew<RecordingSprite>(sprites, CUnlockPanel::kIconSheet,
                                              std::vector<std::pair<int32_t, int32_t>>(22, {16, 16}));
        font = CacheNew<RecordingFont>(sprites, "font_sm");
    }
    // Achievement texts: the counted achievement with tiers at 10, 50, 100, 500 and 1000 and its counter at 60
    // (tier 2), and others whose third text the test gives.
    void DefineAchievements(const std::vector<std::pair<int32_t, std::string>>& thirdTexts) {
        CComponentAchievementData definitions;
        for (const auto& [id, text] : thirdTexts) {
            CContainerAchievements achievement;
            achievement.id = id;
            achievement.values = {0, 0, 10, 1, 50, 2, 100, 3, 500, 4, 1000, 5};
            achievement.texts[2] = text.c_str();
            definitions.achievements.push_back(achievement);
        }
        stats.SetDefinitions(&definitions);
        std::string counters;
        for (int32_t k = 0; k < 70; ++k) {
            counters += (k == kCountedAchievement ? "60" : "0") + std::string("|");
        }
        ASSERT_TRUE(stats.ParseText(counters));
    }
    // A tap on the panel's current button, and the frame that sees it.
    bool Confirm(CUnlockPanel& panel) {
        CButtonSpr* button = panel.GetCurrentButton();
        const CButton::Rect& rect = button->GetTouchRect();
        const CButton::Point centre{static_cast<int16_t>((rect.x0 + rect.x1) / 2), static_cast<int16_t>((rect.y0 + rect.y1) / 2)};
        button->OnTouchBegan(centre, &kFinger);
        button->OnTouchEnded(centre, &kFinger);
        return panel.Advance();
    }

    ScreenSizeScope screen{960, 640};
    UnlockTextHost host;
    GameMpManager session;
    CPlayerStats stats;
    CSpriteManager sprites;
    RecordingSprite* panelSheet = nullptr;
    RecordingSprite* iconSheet = nullptr;
    RecordingFont* font = nullptr;
};

TEST_F(UnlockPanelTest, ThreeUnlocksShowLastInFirstAndTheThirdConfirmationEndsThePanelInItsFrame) {
    CacheSheets();
    std::vector<UnlockableItem> queue = {{UnlockableItem::KIND_PRIMARY_WEAPON, 0},
                                         {UnlockableItem::KIND_PERK, 1},
                                         {UnlockableItem::KIND_KILLCHAIN, 0}};
    const std::unique_ptr<CUnlockPanel> panel = CUnlockPanel::Create(queue);
    ASSERT_NE(panel, nullptr);

    // The killchain first, on layout A with its icon (id 2: frame 9) and no model.
    EXPECT_EQ(panel->GetTitle(), "Radar");
    EXPECT_EQ(panel->GetCaption(), "New killchain");
    EXPECT_EQ(panel->GetIconSheet(), iconSheet);
    EXPECT_EQ(panel->GetIconFrame(), 9);
    EXPECT_EQ(panel->GetModelTemplateId(), -1);
    EXPECT_FALSE(panel->GetPreview()->IsEnabled());
    EXPECT_EQ(panel->GetCurrentButton(), panel->GetButtonA());
    EXPECT_TRUE(Confirm(*panel)) << "untouched frames go on";
    EXPECT_TRUE(panel->Advance());
    ASSERT_EQ(queue.size(), 2u);

    // The perk on layout B: its icon from the panel sheet, button A disabled.
    EXPECT_EQ(panel->GetTitle(), "Silence");
    EXPECT_EQ(panel->GetCaption(), "New perk");
    EXPECT_EQ(panel->GetIconSheet(), panelSheet);
    EXPECT_EQ(panel->GetIconFrame(), kPerkIcon + 1);
    EXPECT_EQ(panel->GetCurrentButton(), panel->GetButtonB());
    EXPECT_FALSE(panel->GetButtonA()->IsEnabled());
    EXPECT_TRUE(panel->GetButtonB()->IsEnabled());
    EXPECT_TRUE(Confirm(*panel));

    // The weapon: its model, no icon, button A.
    EXPECT_EQ(panel->GetTitle(), "Rifle");
    EXPECT_EQ(panel->GetCaption(), "New weapon");
    EXPECT_EQ(panel->GetModelTemplateId(), kRifleModel);
    EXPECT_EQ(panel->GetPreview()->GetTemplateId(), kRifleModel);
    EXPECT_TRUE(panel->GetPreview()->IsEnabled());
    EXPECT_EQ(panel->GetIconSheet(), nullptr);
    EXPECT_EQ(panel->GetIconFrame(), -1);
    EXPECT_EQ(panel->GetCurrentButton(), panel->GetButtonA());
    EXPECT_TRUE(panel->GetButtonA()->IsEnabled());
    EXPECT_FALSE(panel->GetButtonB()->IsEnabled());
    EXPECT_FALSE(Confirm(*panel)) << "the third confirmation ends the panel in its own frame";
    EXPECT_TRUE(queue.empty());
}

TEST_F(UnlockPanelTest, EachKindShowsItsCaptionNameAndPicture) {
    CacheSheets();
    DefineAchievements({{kCountedAchievement, "Kill %d enemies"}});
    const struct {
        UnlockableItem unlock;
        const char* title;
        const char* caption;
        bool layoutA;
        int32_t iconFrame;
        bool fromIconSheet;
        int32_t model;
    } cases[] = {
        {{UnlockableItem::KIND_PRIMARY_WEAPON, 0}, "Rifle", "New weapon", true, -1, false, kRifleModel},
        {{UnlockableItem::KIND_SECONDARY_WEAPON, 0}, "", "New weapon", true, -1, false, -1},
        {{UnlockableItem::KIND_PERK, 0}, "Silence", "New perk", false, kPerkIcon, false, -1},
        // A perk or item outside its table shows the table's first entry.
        {{UnlockableItem::KIND_PERK, 9}, "Silence", "New perk", false, kPerkIcon, false, -1},
        {{UnlockableItem::KIND_ADD_ON, 0}, "Scope", "New add-on", false, kAddOnIcon, false, -1},
        {{UnlockableItem::KIND_ITEM, 0}, "Medkit", "New item", false, kItemIcon, false, -1},
        {{UnlockableItem::KIND_ITEM, -3}, "Medkit", "New item", false, kItemIcon, false, -1},
        {{UnlockableItem::KIND_KILLCHAIN, 0}, "Radar", "New killchain", true, 9, true, -1},
        // No killchain icon beyond id 3.
        {{UnlockableItem::KIND_KILLCHAIN, 1}, "Drone", "New killchain", true, -1, false, -1},
        {{UnlockableItem::KIND_ACHIEVEMENT, kCountedAchievement}, "Kill 50 enemies", "Achievement", true,
         CUnlockPanel::kAchievementIconFrame, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<UnlockableItem> queue = {c.unlock};
        const std::unique_ptr<CUnlockPanel> panel = CUnlockPanel::Create(queue);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetTitle(), c.title);
        EXPECT_EQ(panel->GetCaption(), c.caption);
        EXPECT_EQ(panel->GetCurrentButton(), c.layoutA ? panel->GetButtonA() : panel->GetButtonB());
        EXPECT_EQ(panel->GetIconFrame(), c.iconFrame);
        if (c.iconFrame != -1) {
            EXPECT_EQ(panel->GetIconSheet(), c.fromIconSheet ? static_cast<CSprite*>(iconSheet) : panelSheet);
        }
        EXPECT_EQ(panel->GetModelTemplateId(), c.model);
        EXPECT_EQ(panel->GetPreview()->IsEnabled(), c.model != -1);
    }
}

// Achievements up to 66 word their text around their tier's threshold through the data-text formatter; from 67
// on the text stands as it is, and a text with other fields prints them literally.
TEST_F(UnlockPanelTest, AchievementTextsTakeTheThresholdOnlyUpTo66AndOnlyInNumberFields) {
    CacheSheets();
    DefineAchievements({{kCountedAchievement, "Kill %d enemies"},
                        {20, "%s%n"},
                        {CUnlockPanel::kLastCountedAchievement, "Reach %d%%"},
                        {67, "Win %d matches"},
                        {90, "%d"}});
    const struct {
        int32_t achievement;
        const char* title;
    } cases[] = {
        {kCountedAchievement, "Kill 50 enemies"},
        {20, "%s%n"},
        // No counter reached a tier: the threshold of tier 0 is -1.
        {CUnlockPanel::kLastCountedAchievement, "Reach -1%"},
        {67, "Win %d matches"},
        {90, "%d"},
        {95, ""},
    };
    for (const auto& c : cases) {
        std::vector<UnlockableItem> queue = {{UnlockableItem::KIND_ACHIEVEMENT, c.achievement}};
        const std::unique_ptr<CUnlockPanel> panel = CUnlockPanel::Create(queue);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetTitle(), c.title) << c.achievement;
    }
}

TEST_F(UnlockPanelTest, TheDesignIsScaledEvenlyAndCentredAlongTheSideLeftOver) {
    CacheSheets();
    const struct {
        int32_t width;
        int32_t height;
        float scale;
        int32_t offsetX;
        int32_t offsetY;
    } cases[] = {
        {960, 640, 1.0f, 0, 0},
        {480, 320, 0.5f, 0, 0},
        // sx = 2.13 < sy = 2.4: g = sx / 2, centred vertically.
        {1024, 768, 1024.0f / 480.0f / 2.0f, 0, static_cast<int32_t>((768.0f - 640.0f * (1024.0f / 960.0f)) / 2.0f)},
        // sx > sy: g = sy / 2, centred horizontally.
        {1136, 640, 1.0f, 88, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ScreenSizeScope size(c.width, c.height);
        std::vector<UnlockableItem> queue = {{UnlockableItem::KIND_PERK, 0}};
        CUnlockPanel panel(queue);
        ASSERT_TRUE(panel.Build());
        EXPECT_FLOAT_EQ(panel.GetScale(), c.scale);
        EXPECT_EQ(panel.GetOffsetX(), c.offsetX);
        EXPECT_EQ(panel.GetOffsetY(), c.offsetY);
        EXPECT_FLOAT_EQ(iconSheet->GetScaleX(), static_cast<float>(c.width) / 480.0f / 2.0f);
        // Corners and centres of the frame-modules, scaled, plus the offsets.
        const auto at = [&](int16_t design) { return static_cast<int32_t>(static_cast<float>(design) * c.scale); };
        const CUnlockPanel::SLayoutA& a = panel.GetLayoutA();
        EXPECT_EQ(a.background.x, at(100) + c.offsetX);
        EXPECT_EQ(a.background.y, at(60) + c.offsetY);
        EXPECT_NEAR(a.caption.x, at(380 + kAnchorSize / 2) + c.offsetX, 1);
        EXPECT_NEAR(a.title.y, at(160 + kAnchorSize / 2) + c.offsetY, 1);
        EXPECT_NEAR(a.label.y, at(460 + kAnchorSize / 2) + c.offsetY, 1);
        const CButton::Rect& preview = panel.GetPreview()->GetTouchRect();
        EXPECT_NEAR(preview.x0, at(310) + c.offsetX, 1);
        EXPECT_NEAR(preview.y1, at(450) + c.offsetY, 1);
        const CUnlockPanel::SLayoutB& b = panel.GetLayoutB();
        EXPECT_EQ(b.background.y, at(80) + c.offsetY);
        EXPECT_NEAR(b.icon.x, at(210) + c.offsetX, 1);
        EXPECT_NEAR(b.label.y, at(470) + c.offsetY, 1);
        EXPECT_EQ(panel.GetButtonB()->GetX(), at(420) + c.offsetX);
        EXPECT_EQ(panel.GetButtonA()->GetY(), at(500) + c.offsetY);
    }
}

// The panel paints over a dimmed viewport, its layout's frames and texts moved by the viewport's centring, and
// puts the font back as it found it.
TEST_F(UnlockPanelTest, PaintDimsTheViewportAndDrawsTheLayoutFollowingTheCentring) {
    CacheSheets();
    std::vector<UnlockableItem> queue = {{UnlockableItem::KIND_ACHIEVEMENT, 70}, {UnlockableItem::KIND_ITEM, 0}};
    const std::unique_ptr<CUnlockPanel> panel = CUnlockPanel::Create(queue);
    ASSERT_NE(panel, nullptr);
    font->SetColor(0xFF123456u);
    const int32_t buttonX = panel->GetButtonB()->GetX();

    RecordingSprite::PaintScope scope;
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    const int32_t dx = width / 2 - ScreenWidth / 2;
    const int32_t dy = height / 2 - ScreenHeight / 2;
    for (int frame = 0; frame < 2; ++frame) {
        panelSheet->ClearPaints();
        font->draws.clear();
        panel->Paint();
        // Layout B: the background, the item's icon, then the button moved by the centring once, not per paint.
        const std::vector<RecordingSprite::SPaint> paints = panelSheet->Paints();
        ASSERT_EQ(paints.size(), 3u) << "frame " << frame;
        const CUnlockPanel::SLayoutB& b = panel->GetLayoutB();
        EXPECT_EQ(paints[0].frame, CUnlockPanel::kLayoutBBackground);
        EXPECT_EQ(paints[0].x, b.background.x + dx);
        EXPECT_EQ(paints[1].frame, kItemIcon);
        EXPECT_EQ(paints[2].frame, CUnlockPanel::kButtonFrame);
        EXPECT_EQ(panel->GetButtonB()->GetX(), buttonX + dx) << "frame " << frame;
        // Caption and label light blue, the title white, centred on their points.
        ASSERT_EQ(font->draws.size(), 3u);
        const struct {
            const char* text;
            CUnlockPanel::SPoint at;
            uint32_t colour;
        } texts[] = {{"New item", b.caption, CUnlockPanel::kCaptionColour},
                     {"Unlocked", b.label, CUnlockPanel::kCaptionColour},
                     {"Medkit", b.title, CUnlockPanel::kTitleColour}};
        for (size_t i = 0; i < std::size(texts); ++i) {
            EXPECT_EQ(font->draws[i].text, texts[i].text);
            EXPECT_EQ(font->draws[i].x, texts[i].at.x + dx);
            EXPECT_EQ(font->draws[i].y, texts[i].at.y + dy);
            EXPECT_EQ(font->draws[i].anchor, CUnlockPanel::kTextAnchor);
            EXPECT_EQ(font->draws[i].end, 0x10000);
            EXPECT_EQ(font->draws[i].color, texts[i].colour);
        }
        EXPECT_EQ(font->GetColor(), 0xFF123456u) << "the font's colour is put back";
    }

    // The achievement (layout A): caption and title but no label, its icon at the preview rectangle's centre.
    EXPECT_TRUE(Confirm(*panel));
    iconSheet->ClearPaints();
    font->draws.clear();
    panel->Paint();
    const std::vector<RecordingSprite::SPaint> icons = iconSheet->Paints();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].frame, CUnlockPanel::kAchievementIconFrame);
    const CButton::Rect& preview = panel->GetPreview()->GetTouchRect();
    EXPECT_NEAR(icons[0].x, (preview.x0 + preview.x1) / 2 + dx, 1);
    ASSERT_EQ(font->draws.size(), 2u);
    EXPECT_EQ(font->draws[0].text, "Achievement");
}

TEST_F(UnlockPanelTest, WithoutItsSheetsOrFontNoPanelIsMade) {
    std::vector<UnlockableItem> queue = {{UnlockableItem::KIND_PERK, 0}};
    EXPECT_EQ(CUnlockPanel::Create(queue), nullptr) << "nothing cached";
    CacheSheets();
    sprites.UnloadSprite(CUnlockPanel::kIconSheet);
    EXPECT_EQ(CUnlockPanel::Create(queue), nullptr) << "no icon sheet";
    EXPECT_EQ(queue.size(), 1u);
}

// A kind the panel does not know changes nothing it shows.
TEST_F(UnlockPanelTest, AnUnknownKindKeepsWhatThePanelShows) {
    CacheSheets();
    std::vector<UnlockableItem> queue = {{7, 0}, {UnlockableItem::KIND_ITEM, 0}};
    const std::unique_ptr<CUnlockPanel> panel = CUnlockPanel::Create(queue);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Confirm(*panel));
    EXPECT_EQ(panel->GetTitle(), "Medkit");
    EXPECT_EQ(panel->GetIconFrame(), kItemIcon);
    EXPECT_EQ(panel->GetCurrentButton(), panel->GetButtonB());
    EXPECT_FALSE(Confirm(*panel));
}

} // namespace
