// The friends list: a row per friend with its presence text, the avatars fetched one friend at a time from the
// shown row on (wrapping), each at most once, "SelectFriend <n>" opening the social panel in its place, and
// "StartKelvo" handing over to the social feature.
#include "Screens/CFriendsListState.h"

#include "BKXPlayer/src/Online/Base64.h"
#include "Device/ScreenSize.h"
#include "Game/GameLanguages.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "IO/Network/WLan/Reachability.h"
#include "Menu/CMenuList.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuTexturePreview.h"
#include "Screens/CKelvoState.h"
#include "Screens/SocialPanelLink.h"
#include "tests/src/HUD/HudTestSupport.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/MenuCommandsFixture.h"
#include "tests/support/WebReplyRecords.h"
#include "tools/bsprite/SpriteSheetWriter.h"
#include "tools/menus/MenuRowLists.h"
#include "tools/vantor/PngFileWriter.h"

#include "platform/net/NetworkReachability.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/IVideoDriver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Answers the avatar exchange at once: the user record of a name, then the avatar of its id, whose reply is
// the picture (or nothing for the names without one).
class FriendsAccount : public CKelvo {
public:
    // The name is kept because the later avatar reply is chosen by it. Requests are recorded in
    // order, repeats included, so a friend asked for twice shows up as an extra entry.
    bool RequestUserByName(const std::string& name) override {
        asked.push_back(name);
        m_lastName = name;
        return true;
    }
    bool RequestUserAvatar(int32_t /*userId*/) override { return true; }
    // One id serves all names, so it cannot tell the friends apart; m_lastName does that.
    int32_t lastUserRecordId() const override { return 7; }
    // Only the presence of the name as a key counts, not the bool stored with it.
    std::string lastAvatarReply() const override { return withoutAvatar.count(m_lastName) != 0 ? "" : picture; }
    // The replies of the requests sent in the last frame.
    void Answer() {
        // Adding one moves a sent state to the state numbered after it, so this relies on the
        // order of CKelvo's states. The next state is handed back unchanged, and in any other
        // state nothing happens.
        if (state() == kStateUserRecordSent || state() == kStateAvatarSent) {
            SetState(state() + 1, nextState());
        }
    }

    std::vector<std::string> asked;
    std::map<std::string, bool> withoutAvatar;
    std::string picture;

private:
    std::string m_lastName;
};

// What the social panel's stand-in was opened for.
std::vector<std::string>& OpenedPanels() {
    // The link's callback captures nothing, so it writes to a list outside the fixture. That list
    // outlives each test, which is why SetUp empties it.
    static std::vector<std::string> opened;
    return opened;
}

// The link and the menu file must use the same id: the selection test recognises the opened panel
// by this screen being on top.
constexpr int32_t kPanelScreen = 9001;

class CFriendsListStateTest : public menucommandstest::MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        // Reset before the flags are scripted, so that no shared object from an earlier test is
        // carried into this one; TearDown resets it again after clearing the script.
        Reachability::resetSharedReachability();
        platform::net::ScriptReachabilityFlags("169.254.0.0", platform::net::kReachabilityFlagReachable |
                                                                  platform::net::kReachabilityFlagIsDirect);
        // Four pixels of three bytes each make the 12 bytes. It has to be a real picture, because
        // the avatar test counts the textures made from it.
        const tools::PngFileWriter png(2, 2, 2, 8, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255});
        account.picture = "|" + Base64Encode(png.write());
        OpenedPanels().clear();
        // Notes the friend's name and gives back a state of type 77, the number by which the
        // selection test finds the panel on the stack.
        SetSocialPanelLink({kPanelScreen, [](const std::string& name) -> gxGameState* {
                                OpenedPanels().push_back(name);
                                return new CountingState(nullptr, 77);
                            }});

        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        CTemplateMenuList list;
        list.spriteId = kMenuSpriteId;
        list.visible = true;
        list.enabled = true;
        list.viewTopLeftModule = -1;
        list.scrollY = true;
        list.id = CFriendsListState::kListWidget;
        list.parentId = kScreenId;
        writer.AddWidget(CMenuList::kKind, list);
        // The name, status, picture and placeholder widgets hang below this template, so each row
        // made from it has its own set, looked up by row number and widget id.
        tools::AddRowTemplate(writer, CFriendsListState::kRowTemplate, CFriendsListState::kListWidget, 0);
        tools::AddRowText(writer, CFriendsListState::kNameWidget, CFriendsListState::kRowTemplate);
        tools::AddRowText(writer, CFriendsListState::kStatusWidget, CFriendsListState::kRowTemplate);
        tools::AddRowPicture(writer, CFriendsListState::kPictureWidget, CFriendsListState::kRowTemplate);
        tools::AddRowText(writer, CFriendsListState::kPlaceholderWidget, CFriendsListState::kRowTemplate);
        writer.AddScreen(kPanelScreen);
        LoadMenus(writer);
        // Rows are 100 pixels high (frame 0 of the menus' sheet); the list's view is 200.
        tools::SpriteSheet sheet;
        sheet.images = {"menu.png"};
        sheet.AddPictureFrames(0, {{0, 0, 100, 100}});
        auto sprite = std::make_unique<CSprite>();
        ASSERT_TRUE(sprite->Load(ReadBytes(tools::WriteSpriteSheet(sheet)).get()));
        sprites.AdoptSprite(kMenuSpriteName, std::move(sprite));
        // Runs only once the sheet is adopted, since the row height comes from its frame.
        List().PostLoad();
    }
    void TearDown() override {
        // The states go first, while the account they point to, the link and the scripted network
        // are still in place.
        game->GetStateStack().Clear();
        SetSocialPanelLink({});
        platform::net::ClearReachabilityScript();
        Reachability::resetSharedReachability();
        MenuCommandsTest::TearDown();
    }

    void GiveFriends(const std::vector<std::pair<std::string, int>>& friends) {
        namespace replies = vesk::testing::web_replies;
        std::vector<std::string> records;
        for (size_t i = 0; i < friends.size(); ++i) {
            // Ids count from "1" in list order while rows count from 0: the first friend has id
            // "1" and row 0. The pair's number is the presence code.
            records.push_back(replies::Friend(std::to_string(i + 1), friends[i].first, friends[i].second));
        }
        account.friends().ParseFriendList(replies::List(static_cast<int>(friends.size()), records));
    }
    CFriendsListState& Push() {
        // The state underneath puts the friends list at stack index 1, so a test can tell a
        // replacement from a push. The stack owns both, and the returned reference is good only
        // while the list is on it.
        game->GetStateStack().PushState(new CountingState(nullptr, 2));
        auto* state = new CFriendsListState(&account);
        game->GetStateStack().PushState(state);
        return *state;
    }
    void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            // The update comes first, so a request sent in it is answered before the next one. The
            // user record and the avatar are separate requests, so one friend takes several
            // frames.
            game->GetStateStack().UpdateTop();
            account.Answer();
        }
    }
    CMenuList& List() { return Get<CMenuList>(CFriendsListState::kListWidget); }
    std::string RowText(int32_t row, int32_t widget) {
        auto* text = dynamic_cast<CMenuText*>(List().FindRowWidget(row, widget));
        return text != nullptr ? text->GetCustomText() : "<none>";
    }
    vantor::video::CTextureManager& Textures() { return *device->getVideoDriver()->getTextureManager(); }

    static constexpr const char* kMenuSpriteName = "menu_elements_vesk3.bsprite";
    static constexpr int32_t kMenuSpriteId = 2;
    CSpriteManager sprites;
    FriendsAccount account;
};

TEST_F(CFriendsListStateTest, NoFriendsGiveAnEmptyListAndNoRequest) {
    // A row left over from before: the count of 0 below holds only if the screen clears the list
    // even when there is nobody to show.
    List().AddRowFromTemplate(CFriendsListState::kRowTemplate);
    CFriendsListState& state = Push();
    Frames(3);
    EXPECT_EQ(state.GetFriendCount(), 0);
    EXPECT_EQ(List().GetRowCount(), 0);
    EXPECT_TRUE(account.asked.empty());
}

TEST_F(CFriendsListStateTest, EachRowShowsTheNameAndThePresence) {
    GiveFriends({{"Ann", 2}, {"Bo", 3}, {"Cy", 4}, {"Di", 0}});
    const int32_t height = ScreenHeight;
    for (const bool smallKorean : {false, true}) {
        SCOPED_TRACE(smallKorean);
        // Height 320 together with Korean selects the compact layout: the name widget holds a
        // single space and the status widget holds both, as in "Ann (S5)". ScreenHeight is a
        // global, so its old value is put back at the end.
        ScreenHeight = smallKorean ? 320 : 640;
        game->SetLanguage(smallKorean ? kLanguageKorean : 0);
        Push();
        Frames(1);
        ASSERT_EQ(List().GetRowCount(), 4);
        const char* names[] = {"Ann", "Bo", "Cy", "Di"};
        // In friend order: code 2 gives S5, 3 gives S7, 4 gives S8 and 0 gives S6.
        const char* presence[] = {"S5", "S7", "S8", "S6"};
        for (int32_t row = 0; row < 4; ++row) {
            if (smallKorean) {
                EXPECT_EQ(RowText(row, CFriendsListState::kNameWidget), " ");
                EXPECT_EQ(RowText(row, CFriendsListState::kStatusWidget),
                          std::string(names[row]) + " (" + presence[row] + ")");
            } else {
                EXPECT_EQ(RowText(row, CFriendsListState::kNameWidget), names[row]);
                EXPECT_EQ(RowText(row, CFriendsListState::kStatusWidget), presence[row]);
            }
        }
        game->GetStateStack().Clear();
    }
    ScreenHeight = height;
    game->SetLanguage(0);
}

// The first fetch starts at the top row (Ann); with row 2 shown from then on: Cy, Di, then wrapping past Ann to
// Bo, who has no avatar and keeps the placeholder. Every friend once.
TEST_F(CFriendsListStateTest, AvatarsAreFetchedOnceEachFromTheShownRowOnAndWrap) {
    GiveFriends({{"Ann", 2}, {"Bo", 2}, {"Cy", 2}, {"Di", 2}});
    account.withoutAvatar["Bo"] = true;
    const uint16_t texturesBefore = Textures().getTextureCount();
    CFriendsListState& state = Push();
    Frames(1);
    ASSERT_EQ(List().GetRowCount(), 4);
    // Two rows of 100 pixels go past the top, which makes row 2 (Cy) the current one. Ann's fetch
    // began in the frame before.
    List().ScrollByY(-200.0f);
    ASSERT_EQ(List().GetCurrentRow(), 2);
    // The limit of 40 frames keeps a stalled fetch from looping for ever; the test then fails on
    // the names below.
    for (int frame = 0; frame < 40 && state.GetFetchCount() < 4; ++frame) {
        Frames(1);
    }
    // Further frames with everyone done: a second request for any friend would appear as a fifth
    // name.
    Frames(5);
    EXPECT_EQ(account.asked, (std::vector<std::string>{"Ann", "Cy", "Di", "Bo"}));
    // Ordered by row, not by fetch: Bo is row 1 although he was asked for last.
    const CFriendsListState::EFetch outcomes[] = {CFriendsListState::kFetched, CFriendsListState::kNoAvatar,
                                                  CFriendsListState::kFetched, CFriendsListState::kFetched};
    for (int32_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(state.GetFetchState(row), outcomes[row]);
        const bool shown = outcomes[row] == CFriendsListState::kFetched;
        auto* picture =
            dynamic_cast<CMenuTexturePreview*>(List().FindRowWidget(row, CFriendsListState::kPictureWidget));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetTexture() != nullptr, shown);
        EXPECT_EQ(List().FindRowWidget(row, CFriendsListState::kPlaceholderWidget)->IsVisible(), !shown);
    }
    // Three textures for Ann, Cy and Di; Bo adds none.
    EXPECT_EQ(Textures().getTextureCount(), texturesBefore + 3);
    game->GetStateStack().PopState();
    EXPECT_EQ(Textures().getTextureCount(), texturesBefore) << "the avatars go with the screen";
}

TEST_F(CFriendsListStateTest, SelectFriendOpensThePanelOfThatFriendInItsPlaceAndNothingOutsideTheList) {
    GiveFriends({{"Ann", 2}, {"Bo", 2}});
    // With two friends the valid numbers are 1 and 2. The last command is 2^32 + 2, which would
    // turn into 2 and open Bo's panel if it were cut to 32 bits.
    for (const char* command : {"SelectFriend 0", "SelectFriend 3", "SelectFriend -1", "SelectFriend x",
                                "SelectFriend 2000000000000", "SelectFriend 4294967298"}) {
        SCOPED_TRACE(command);
        CFriendsListState& state = Push();
        Frames(1);
        state.OnCommand(command);
        Frames(1);
        EXPECT_EQ(game->GetStateStack().GetTop(), &state) << "nobody selected";
        EXPECT_TRUE(OpenedPanels().empty());
        game->GetStateStack().Clear();
    }
    Push();
    Frames(1);
    // Numbers count from 1, so 2 means row 1, Bo.
    game->GetStateStack().GetTop()->OnCommand("SelectFriend 2");
    Frames(1);
    EXPECT_EQ(OpenedPanels(), (std::vector<std::string>{"Bo"}));
    EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(77));
    // Index 0 is still the state underneath; a panel pushed over the list would be at index 2.
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 1) << "the panel took the list's place";
    EXPECT_EQ(menus->GetTopScreen()->GetId(), kPanelScreen);
}

TEST_F(CFriendsListStateTest, StartKelvoHandsOverToTheSocialFeatureAndDropsTheMenus) {
    Push();
    Frames(1);
    game->GetStateStack().GetTop()->OnCommand("StartKelvo");
    // A single update makes the change, and no reply from the account is needed for it.
    game->GetStateStack().UpdateTop();
    EXPECT_NE(dynamic_cast<CKelvoState*>(game->GetStateStack().GetTop()), nullptr);
    EXPECT_TRUE(menus->GetScreens().empty()) << "the menus load again after the social views";
}

} // namespace
