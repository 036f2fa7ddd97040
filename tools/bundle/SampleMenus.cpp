#include "tools/bundle/SampleMenus.h"

#include "tools/bsprite/SpriteSheetWriter.h"
#include "tools/bundle/PixelText.h"
#include "tools/menus/SampleMainMenu.h"

#include <cstdint>
#include <vector>

namespace tools {

namespace {

constexpr int16_t kPictureWidth = 480;
constexpr int16_t kPictureHeight = 320;
// Powers of two: every driver takes them.
constexpr uint32_t kImageSize = 512;
constexpr uint32_t kMenuImageHeight = 2048;

// A sheet whose frame 0 is the whole picture, with animation 0 showing that frame.
std::pair<std::string, std::string> PictureSheet(const std::string& imageName) {
    SpriteSheet sheet;
    sheet.images = {imageName};
    sheet.AddPictureFrames(0, {{0, 0, kPictureWidth, kPictureHeight}});
    sheet.AddAnimation({{0, 1, 0, 0, 0}});
    return {imageName, WriteSpriteSheet(sheet)};
}

void AddCentredText(SpriteSheetImage& image, const std::string& text, int32_t y, int32_t scale, uint32_t rgba) {
    AddPixelText(image, text, (kPictureWidth - PixelTextWidth(text, scale)) / 2, y, scale, rgba);
}

// An image whose picture area is filled with the background colour (0xRRGGBBAA).
SpriteSheetImage PictureImage(uint32_t background) {
    SpriteSheetImage image;
    image.width = kImageSize;
    image.height = kImageSize;
    image.fills.push_back({0, 0, kPictureWidth, kPictureHeight, background});
    return image;
}

SpriteSheetImage SplashImage() {
    SpriteSheetImage image = PictureImage(0x0B1630FF);
    image.fills.push_back({0, 200, kPictureWidth, 120, 0x142448FF});
    image.fills.push_back({0, 150, kPictureWidth, 6, 0xC8282AFF});
    AddCentredText(image, "VESK 3", 48, 12, 0xE8ECF4FF);
    return image;
}

// The sample level's loading picture: an amber field under a darker band.
SpriteSheetImage LevelLoadingImage() {
    SpriteSheetImage image = PictureImage(kSampleLevelLoadingRgba);
    image.fills.push_back({0, 240, kPictureWidth, 80, 0x5A3A12FF});
    AddCentredText(image, "SAMPLE", 100, 8, 0xF4E8D0FF);
    return image;
}

// The local-game screens' pictures, one under the other from kSampleLocalGamePictureTop: a panel under its title
// like the main menu's; the host setup's lists the match it starts. Above them the server table's panel and its
// selected row's face.
void AddLocalGamePictures(SpriteSheetImage& image) {
    const char* const titles[] = {"LAN GAME", "HOST GAME", "JOIN GAME"};
    for (int32_t index = 0; index < 3; ++index) {
        const int32_t top = kSampleLocalGamePictureTop + index * kPictureHeight;
        image.fills.push_back({0, top, kPictureWidth, kPictureHeight, 0x161C34FF});
        image.fills.push_back({0, top, kPictureWidth, 60, 0x2A2458FF});
        image.fills.push_back({0, top + 60, kPictureWidth, 3, 0xC8282AFF});
        AddCentredText(image, titles[index], top + 20, 3, 0xE8ECF4FF);
    }
    const int32_t setupTop = kSampleLocalGamePictureTop + kPictureHeight;
    AddCentredText(image, "DEATHMATCH ON THE SAMPLE MAP", setupTop + 84, 2, 0xE0B040FF);
    AddCentredText(image, "NO TIME LIMIT  TWO KILLS WIN", setupTop + 120, 2, 0xE8ECF4FF);
    AddCentredText(image, "2 PLAYERS", setupTop + 156, 2, 0xE8ECF4FF);
    const int32_t tableHeight = kSampleServerTableBottom - kSampleServerTableTop;
    image.fills.push_back({0, kSampleTablePanelFaceTop, kSampleButtonWidth, tableHeight, 0x5A6E96FF});
    image.fills.push_back({2, kSampleTablePanelFaceTop + 2, kSampleButtonWidth - 4, tableHeight - 4, 0x0C1224FF});
    image.fills.push_back({0, kSampleTableRowFaceTop, kSampleButtonWidth, kSampleServerRowHeight, 0x3A5A8CFF});
}

// The picture a slide's face holds inside its rim (74 x 34 pixels from (left, top)): a small landscape of sky,
// sun, hills and a tower, every colour with enough blue that the strip's pictures read as the slides' faces.
void AddSlidePicture(SpriteSheetImage& image, int32_t left, int32_t top) {
    image.fills.push_back({left, top, 74, 22, 0x4A78B4FF});        // sky
    image.fills.push_back({left + 54, top + 4, 8, 8, 0xF0D060FF}); // sun
    image.fills.push_back({left, top + 22, 74, 12, 0x3A7A5CFF});   // hills
    image.fills.push_back({left + 10, top + 16, 20, 6, 0x3A7A5CFF});
    image.fills.push_back({left + 36, top + 8, 6, 20, 0x8C96A8FF}); // tower
    image.fills.push_back({left + 34, top + 6, 10, 3, 0x8C96A8FF});
}

// The main menu's background (its title only: the buttons are widgets that draw themselves) and, below the
// picture area, the button's two faces: plain and lit, the slider's and the slides' faces; further down the
// options screen's picture.
SpriteSheetImage MainMenuImage() {
    SpriteSheetImage image = PictureImage(0x101A2CFF);
    image.height = kMenuImageHeight;
    image.fills.push_back({0, 0, kPictureWidth, 60, 0x1C2C4AFF});
    image.fills.push_back({0, 60, kPictureWidth, 3, 0xC8282AFF});
    AddCentredText(image, "MAIN MENU", 20, 3, 0xE8ECF4FF);
    // The options screen's picture below: a green panel under its title, the music slider's caption.
    const int32_t optionsTop = kSampleOptionsPictureTop;
    image.fills.push_back({0, optionsTop, kPictureWidth, kPictureHeight, 0x12281EFF});
    image.fills.push_back({0, optionsTop, kPictureWidth, 60, 0x1E4A36FF});
    image.fills.push_back({0, optionsTop + 60, kPictureWidth, 3, 0xC8282AFF});
    AddCentredText(image, "OPTIONS", optionsTop + 20, 3, 0xE8ECF4FF);
    AddPixelText(image, "MUSIC", kSampleButtonLeft, optionsTop + kSampleSliderBarTop - 24, 2, 0xE8ECF4FF);
    AddLocalGamePictures(image);
    struct Face {
        int32_t top;
        uint32_t rim;
        uint32_t fill;
    };
    const Face faces[] = {{kSampleButtonFaceTop, 0x5A6E96FF, 0x25385CFF},
                          {kSampleButtonFaceTop + kSampleButtonHeight + 4, 0xE0B040FF, 0x3A5A8CFF}};
    for (const Face& face : faces) {
        image.fills.push_back({0, face.top, kSampleButtonWidth, kSampleButtonHeight, face.rim});
        image.fills.push_back({3, face.top + 3, kSampleButtonWidth - 6, kSampleButtonHeight - 6, face.fill});
    }
    // The volume slider's bar and knob.
    image.fills.push_back({0, kSampleSliderFaceTop, kSampleButtonWidth, kSampleSliderBarHeight, 0x5A6E96FF});
    image.fills.push_back({kSampleSliderKnobFaceLeft, kSampleSliderFaceTop, kSampleSliderKnobWidth,
                           kSampleSliderKnobHeight, 0xE0B040FF});
    // The slides' plain and lit faces side by side.
    struct SlideFace {
        int32_t left;
        uint32_t rim;
        uint32_t fill;
    };
    const SlideFace slideFaces[] = {{kSampleSlideFaceLeft, 0x5A6E96FF, 0x25385CFF},
                                    {kSampleSlideFaceLeft + kSampleSlideWidth + 4, 0xE0B040FF, 0x3A5A8CFF}};
    for (const SlideFace& face : slideFaces) {
        image.fills.push_back({face.left, kSampleSlideFaceTop, kSampleSlideWidth, kSampleSlideHeight, face.rim});
        image.fills.push_back(
            {face.left + 3, kSampleSlideFaceTop + 3, kSampleSlideWidth - 6, kSampleSlideHeight - 6, face.fill});
        AddSlidePicture(image, face.left + 3, kSampleSlideFaceTop + 3);
    }
    return image;
}

// The login panel's picture, in an image of its own: its title, the two fields' captions and white boxes where
// the fields stand.
SpriteSheetImage LoginImage() {
    SpriteSheetImage image = PictureImage(0x161E30FF);
    image.fills.push_back({0, 0, kPictureWidth, 60, 0x2A2450FF});
    image.fills.push_back({0, 60, kPictureWidth, 3, 0xC8282AFF});
    AddCentredText(image, "LOGIN", 20, 3, 0xE8ECF4FF);
    const struct {
        const char* caption;
        int32_t top;
    } fields[] = {{"NAME", kSampleLoginUserTop}, {"PASSWORD", kSampleLoginPasswordTop}};
    for (const auto& field : fields) {
        AddPixelText(image, field.caption, kSampleButtonLeft, field.top + 6, 2, 0xE8ECF4FF);
        image.fills.push_back({kSampleLoginFieldLeft - 2, field.top - 2, kSampleLoginFieldWidth + 4,
                               kSampleLoginFieldHeight + 4, 0x5A6E96FF});
        image.fills.push_back(
            {kSampleLoginFieldLeft, field.top, kSampleLoginFieldWidth, kSampleLoginFieldHeight, 0xF4F6FAFF});
    }
    return image;
}

// The login panel's picture frame, empty frames up to the fields' layout frame, and that frame: marks at the
// corners of the two fields (frame-modules 8 and 9 the user name's, 11 and 12 the password's; the others unused).
void AddLoginFrames(SpriteSheet& sheet) {
    sheet.AddPictureFrames(1, {{0, 0, kPictureWidth, kPictureHeight}});
    const auto marker = static_cast<uint16_t>(sheet.modules.size());
    sheet.modules.push_back({0, 500, 1, 1});
    while (sheet.frames.size() < static_cast<size_t>(kSampleLoginFieldsFrame)) {
        sheet.AddFrame({{marker, 0, 0, 0}});
    }
    const int16_t right = kSampleLoginFieldLeft + kSampleLoginFieldWidth - 1;
    std::vector<SpriteSheet::FrameModule> layout(13, SpriteSheet::FrameModule{marker, 0, 0, 0});
    layout[8] = {marker, kSampleLoginFieldLeft, kSampleLoginUserTop, 0};
    layout[9] = {marker, right, static_cast<int16_t>(kSampleLoginUserTop + kSampleLoginFieldHeight - 1), 0};
    layout[11] = {marker, kSampleLoginFieldLeft, kSampleLoginPasswordTop, 0};
    layout[12] = {marker, right, static_cast<int16_t>(kSampleLoginPasswordTop + kSampleLoginFieldHeight - 1), 0};
    sheet.AddFrame(layout);
}

// The friend rows' face (a rim and its fill, as wide as the buttons) and the avatar's placeholder (a grey square
// with a lighter head and shoulders), side by side below the online pictures.
void AddFriendFaces(SpriteSheetImage& image) {
    const int32_t top = kSampleFriendFacesTop;
    image.fills.push_back({0, top, kSampleButtonWidth, kSampleFriendRowHeight, 0x5A6E96FF});
    image.fills.push_back({2, top + 2, kSampleButtonWidth - 4, kSampleFriendRowHeight - 4, kSampleFriendRowRgba});
    const int32_t left = kSampleButtonWidth + 8;
    const int32_t size = kSampleFriendAvatarSize;
    image.fills.push_back({left, top, size, size, kSampleFriendPlaceholderRgba});
    const uint32_t figure = kSampleFriendPlaceholderFigureRgba;
    image.fills.push_back({left + size * 3 / 8, top + size / 6, size / 4, size / 4, figure});
    image.fills.push_back({left + size / 4, top + size / 2, size / 2, size / 2 - size / 8, figure});
}

// The waiting room's picture below the friend faces (its title band), and under it the member table's panel (a rim
// and the list's empty background), which the table draws where its rows come, and the ranks' icons.
void AddWaitingRoomPicture(SpriteSheetImage& image) {
    const int32_t top = kSampleRoomPictureTop;
    image.fills.push_back({0, top, kPictureWidth, kPictureHeight, 0x121A2EFF});
    image.fills.push_back({0, top, kPictureWidth, kSampleRoomTitleHeight, 0x1C3E5AFF});
    image.fills.push_back({0, top + kSampleRoomTitleHeight, kPictureWidth, 3, 0xC8282AFF});
    AddCentredText(image, "ROOM", top + 12, 2, 0xE8ECF4FF);
    const int32_t panelTop = kSampleMemberPanelFaceTop;
    const int32_t tableHeight = kSampleMemberTableBottom - kSampleMemberTableTop;
    image.fills.push_back({0, panelTop, kSampleButtonWidth, tableHeight, 0x5A6E96FF});
    image.fills.push_back({2, panelTop + 2, kSampleButtonWidth - 4, tableHeight - 4, 0x0C1224FF});
    // The ranks' icons beside the panel: a dark square with one gold bar per rank.
    for (int32_t rank = 0; rank < kSampleRankCount; ++rank) {
        const int32_t left = kSampleRankFacesLeft + rank * (kSampleRankIconSize + 4);
        image.fills.push_back({left, panelTop, kSampleRankIconSize, kSampleRankIconSize, 0x25385CFF});
        for (int32_t bar = 0; bar <= rank; ++bar) {
            image.fills.push_back(
                {left + 2, panelTop + kSampleRankIconSize - 3 - bar * 3, kSampleRankIconSize - 4, 2, 0xE0B040FF});
        }
    }
}

// The coin store's title band (below the waiting room's panel): the hub's band colours, "STORE" across it and "COINS"
// before the balance's box on its right.
void AddStoreBand(SpriteSheetImage& image) {
    const int32_t top = kSampleStoreBandTop;
    image.fills.push_back({0, top, kPictureWidth, kSampleStoreBandHeight, 0x1C3E5AFF});
    image.fills.push_back({0, top + kSampleStoreBandHeight, kPictureWidth, 3, 0xC8282AFF});
    AddCentredText(image, "STORE", top + 20, 3, 0xE8ECF4FF);
    AddPixelText(image, "COINS", kSampleStoreCoinsLabelLeft, top + 24, 2, 0xE0B040FF);
}

// The online menus' pictures, in an image of their own, one under the other: the sign-in's error screen, the
// online hub, the room list, whose table area shows the list's empty panel where the rows come, and the friends
// list, whose panel stands where its rows come; below them the friend rows' faces and the waiting room.
SpriteSheetImage OnlineImage() {
    SpriteSheetImage image;
    image.width = kImageSize;
    image.height = kMenuImageHeight;
    const struct {
        const char* title;
        uint32_t band;
    } pictures[kSampleOnlineScreenCount] = {
        {"SIGN IN FAILED", 0x5A1C24FF}, {"ONLINE", 0x1C3E5AFF}, {"ROOMS", 0x1C3E5AFF}, {"FRIENDS", 0x1C3E5AFF}};
    for (int32_t index = 0; index < kSampleOnlineScreenCount; ++index) {
        const int32_t top = index * kPictureHeight;
        image.fills.push_back({0, top, kPictureWidth, kPictureHeight, 0x121A2EFF});
        image.fills.push_back({0, top, kPictureWidth, 60, pictures[index].band});
        image.fills.push_back({0, top + 60, kPictureWidth, 3, 0xC8282AFF});
        AddCentredText(image, pictures[index].title, top + 20, 3, 0xE8ECF4FF);
    }
    AddCentredText(image, "NO CONNECTION", 100, 2, 0xE0B040FF);
    AddCentredText(image, "TRY AGAIN LATER", 130, 2, 0xE8ECF4FF);
    const int32_t listTop = 2 * kPictureHeight + kSampleServerTableTop;
    const int32_t tableHeight = kSampleServerTableBottom - kSampleServerTableTop;
    image.fills.push_back({kSampleButtonLeft, listTop, kSampleButtonWidth, tableHeight, 0x5A6E96FF});
    image.fills.push_back({kSampleButtonLeft + 2, listTop + 2, kSampleButtonWidth - 4, tableHeight - 4, 0x0C1224FF});
    const int32_t friendsTop = 3 * kPictureHeight + kSampleFriendsListTop;
    const int32_t friendsHeight = kSampleFriendsListBottom - kSampleFriendsListTop;
    image.fills.push_back(
        {kSampleButtonLeft - 2, friendsTop - 2, kSampleButtonWidth + 4, friendsHeight + 4, 0x5A6E96FF});
    image.fills.push_back({kSampleButtonLeft, friendsTop, kSampleButtonWidth, friendsHeight, 0x0C1224FF});
    AddFriendFaces(image);
    AddWaitingRoomPicture(image);
    AddStoreBand(image);
    return image;
}

// Frames 25 to 28 the online menus' pictures (the third image).
void AddOnlineFrames(SpriteSheet& sheet) {
    std::vector<SpriteSheet::Module> pictures;
    for (int32_t index = 0; index < kSampleOnlineScreenCount; ++index) {
        pictures.push_back({0, static_cast<int16_t>(index * kPictureHeight), kPictureWidth, kPictureHeight});
    }
    sheet.AddPictureFrames(2, pictures);
}

// The sign-in's other screens' pictures, in an image of their own, one under the other: the version notice, the
// prize screen, the unknown user's screen (its text in the picture) and the connection-lost pop-up.
SpriteSheetImage SignInImage() {
    SpriteSheetImage image;
    image.width = kImageSize;
    image.height = kMenuImageHeight;
    const struct {
        const char* title;
        uint32_t band;
    } pictures[kSampleSignInScreenCount] = {{"NEW VERSION", 0x1C3E5AFF},
                                            {"REWARD", 0x1C5A3EFF},
                                            {"UNKNOWN USER", 0x5A1C24FF},
                                            {"CONNECTION LOST", 0x5A1C24FF}};
    for (int32_t index = 0; index < kSampleSignInScreenCount; ++index) {
        const int32_t top = index * kPictureHeight;
        image.fills.push_back({0, top, kPictureWidth, kPictureHeight, 0x121A2EFF});
        image.fills.push_back({0, top, kPictureWidth, 60, pictures[index].band});
        image.fills.push_back({0, top + 60, kPictureWidth, 3, 0xC8282AFF});
        AddCentredText(image, pictures[index].title, top + 20, 3, 0xE8ECF4FF);
    }
    const int32_t unknownUserTop = 2 * kPictureHeight;
    AddCentredText(image, "NO PLAYER OF THAT NAME", unknownUserTop + 100, 2, 0xE0B040FF);
    AddCentredText(image, "LOG IN AGAIN", unknownUserTop + 130, 2, 0xE8ECF4FF);
    return image;
}

// Frames 42 to 45 the sign-in's other pictures (the fourth image).
void AddSignInFrames(SpriteSheet& sheet) {
    std::vector<SpriteSheet::Module> pictures;
    for (int32_t index = 0; index < kSampleSignInScreenCount; ++index) {
        pictures.push_back({0, static_cast<int16_t>(index * kPictureHeight), kPictureWidth, kPictureHeight});
    }
    sheet.AddPictureFrames(3, pictures);
}

// Frames 29 and 30 the friend row's face and the avatar's placeholder, 31 the row's layout (the avatar's square,
// the name's and the presence's boxes, in the row), 32 the friends list's layout (its view's and touch area's
// corners in the picture). The layouts' modules are never painted: only their places and sizes count.
void AddFriendsFrames(SpriteSheet& sheet) {
    const int16_t facesTop = kSampleFriendFacesTop;
    sheet.AddPictureFrames(2, {{0, facesTop, kSampleButtonWidth, kSampleFriendRowHeight},
                               {static_cast<int16_t>(kSampleButtonWidth + 8), facesTop, kSampleFriendAvatarSize,
                                kSampleFriendAvatarSize}});
    const auto avatar = static_cast<uint16_t>(sheet.modules.size());
    sheet.modules.push_back({0, facesTop, kSampleFriendAvatarSize, kSampleFriendAvatarSize, 2});
    sheet.modules.push_back({0, facesTop, kSampleFriendTextWidth, kSampleFriendTextHeight, 2});
    const auto text = static_cast<uint16_t>(avatar + 1);
    sheet.AddFrame({{avatar, kSampleFriendAvatarLeft, kSampleFriendAvatarTop, 0},
                    {text, kSampleFriendTextLeft, kSampleFriendNameTop, 0},
                    {text, kSampleFriendTextLeft, kSampleFriendPresenceTop, 0}});
    const auto marker = static_cast<uint16_t>(sheet.modules.size());
    sheet.modules.push_back({0, facesTop, 1, 1, 2});
    const auto right = static_cast<int16_t>(kSampleButtonLeft + kSampleButtonWidth - 1);
    const auto bottom = static_cast<int16_t>(kSampleFriendsListBottom - 1);
    sheet.AddFrame({{marker, kSampleButtonLeft, kSampleFriendsListTop, 0},
                    {marker, kSampleButtonLeft, kSampleFriendsListTop, 0},
                    {marker, kSampleButtonLeft, kSampleFriendsListTop, 0},
                    {marker, right, bottom, 0},
                    {marker, kSampleButtonLeft, kSampleFriendsListTop, 0},
                    {marker, right, bottom, 0}});
}

// Frame 46 the coin store's picture (the hub's picture with the store's band over its own), 47 a pack row (the friend
// row's face, then the title's and the price's anchors and box edges), 48 the store's layout (the balance's box in
// the band).
void AddStoreFrames(SpriteSheet& sheet) {
    const auto picture = static_cast<uint16_t>(sheet.modules.size());
    sheet.modules.push_back({0, kPictureHeight, kPictureWidth, kPictureHeight, 2});
    sheet.modules.push_back({0, kSampleStoreBandTop, kPictureWidth, kSampleStoreBandHeight + 3, 2});
    sheet.AddFrame({{picture, 0, 0, 0}, {static_cast<uint16_t>(picture + 1), 0, 0, 0}});

    // A row's texts are placed in its font's pixels, twice the picture's on the default screen: their anchors lie
    // at twice their places in the row, marked by a pixel where the image is clear (its last one).
    const auto face = static_cast<uint16_t>(sheet.modules.size());
    sheet.modules.push_back({0, kSampleFriendFacesTop, kSampleButtonWidth, kSampleFriendRowHeight, 2});
    sheet.modules.push_back(
        {static_cast<int16_t>(kImageSize - 1), static_cast<int16_t>(kMenuImageHeight - 1), 1, 1, 2});
    const auto clear = static_cast<uint16_t>(face + 1);
    const auto twice = [](int32_t picturePixels) { return static_cast<int16_t>(2 * picturePixels); };
    const int16_t middle = twice(kSampleFriendRowHeight / 2);
    const int32_t inset = kSampleStoreRowTextInset;
    const int32_t right = kSampleButtonWidth - inset;
    const int32_t priceLeft = right - kSampleStorePriceBoxWidth;
    sheet.AddFrame({{face, 0, 0, 0},
                    {clear, twice(inset), middle, 0},
                    {clear, twice(inset), middle, 0},
                    {clear, twice(priceLeft - inset), middle, 0},
                    {clear, twice(right), middle, 0},
                    {clear, twice(priceLeft), middle, 0},
                    {clear, twice(right), middle, 0}});

    const auto box = static_cast<uint16_t>(sheet.modules.size());
    sheet.modules.push_back({0, kSampleStoreBandTop, kSampleStoreBalanceWidth, kSampleStoreBandHeight, 2});
    sheet.AddFrame({{box, kSampleStoreBalanceLeft, 0, 0}});
}

// Frame 33 the waiting room's picture, 34 the member table's layout (its place and its rectangle's corners), 35 the
// room's text boxes (the mode's and the map's side by side, the two notices each across the table's width), 36 the
// member table's panel, 37 to 41 the ranks' icons.
void AddWaitingRoomFrames(SpriteSheet& sheet) {
    sheet.AddPictureFrames(2, {{0, kSampleRoomPictureTop, kPictureWidth, kPictureHeight}});
    const auto marker = static_cast<uint16_t>(sheet.modules.size());
    sheet.modules.push_back({0, kSampleRoomPictureTop, 1, 1, 2});
    const auto right = static_cast<int16_t>(kSampleButtonLeft + kSampleButtonWidth - 1);
    const auto bottom = static_cast<int16_t>(kSampleMemberTableBottom - 1);
    sheet.AddFrame({{marker, kSampleButtonLeft, kSampleMemberTableTop, 0},
                    {marker, kSampleButtonLeft, kSampleMemberTableTop, 0},
                    {marker, right, bottom, 0}});
    const int16_t half = kSampleButtonWidth / 2;
    const auto halfBox = static_cast<uint16_t>(sheet.modules.size());
    sheet.modules.push_back({0, kSampleRoomPictureTop, half, kSampleRoomLineHeight, 2});
    sheet.modules.push_back({0, kSampleRoomPictureTop, kSampleButtonWidth, kSampleRoomLineHeight, 2});
    const auto wholeBox = static_cast<uint16_t>(halfBox + 1);
    sheet.AddFrame({{halfBox, kSampleButtonLeft, kSampleRoomSettingsTop, 0},
                    {halfBox, static_cast<int16_t>(kSampleButtonLeft + half), kSampleRoomSettingsTop, 0},
                    {wholeBox, kSampleButtonLeft, kSampleRoomGuestTop, 0},
                    {wholeBox, kSampleButtonLeft, kSampleRoomNotReadyTop, 0}});
    sheet.AddPictureFrames(2, {{0, kSampleMemberPanelFaceTop, kSampleButtonWidth,
                                static_cast<int16_t>(kSampleMemberTableBottom - kSampleMemberTableTop)}});
    std::vector<SpriteSheet::Module> ranks;
    for (int32_t rank = 0; rank < kSampleRankCount; ++rank) {
        ranks.push_back({static_cast<int16_t>(kSampleRankFacesLeft + rank * (kSampleRankIconSize + 4)),
                         kSampleMemberPanelFaceTop, kSampleRankIconSize, kSampleRankIconSize});
    }
    sheet.AddPictureFrames(2, ranks);
}

// The slide strip's layout frame and the slides' two frames (SampleMainMenu.h).
void AddSlideStripFrames(SpriteSheet& sheet) {
    const auto face = static_cast<uint16_t>(sheet.modules.size());
    sheet.modules.push_back({kSampleSlideFaceLeft, kSampleSlideFaceTop, kSampleSlideWidth, kSampleSlideHeight});
    sheet.modules.push_back({static_cast<int16_t>(kSampleSlideFaceLeft + kSampleSlideWidth + 4), kSampleSlideFaceTop,
                             kSampleSlideWidth, kSampleSlideHeight});
    // A pixel that marks points; the layout frame is never painted.
    const auto marker = static_cast<uint16_t>(face + 2);
    sheet.modules.push_back({0, 500, 1, 1});
    const int16_t clipRight = kSampleSlideClipRight - 1;
    const int16_t clipBottom = kSampleSlideClipBottom - 1;
    sheet.AddFrame({{marker, kSampleSlidePathX, kSampleSlidePathTop, 0},
                    {marker, kSampleSlidePathX, kSampleSlidePathBottom, 0},
                    {marker, kSampleSlideClipLeft, kSampleSlideClipTop, 0},
                    {marker, clipRight, clipBottom, 0},
                    {marker, kSampleSlideClipLeft, kSampleSlideClipTop, 0},
                    {marker, kSampleSlideClipLeft, clipBottom, 0},
                    {marker, clipRight, clipBottom, 0},
                    {marker, clipRight, kSampleSlideClipTop, 0}});
    sheet.AddFrame({{face, 0, 0, 0}, {face, 0, 0, 0}});
    sheet.AddFrame({{static_cast<uint16_t>(face + 1), 0, 0, 0}, {static_cast<uint16_t>(face + 1), 0, 0, 0}});
}

// Frames 12 to 14 the local-game screens' pictures, 15 the server table's panel, 16 its row face (whose height is
// the rows'), 17 the table's layout: its place (the panel's corner) and the corners of its rectangle.
void AddLocalGameFrames(SpriteSheet& sheet) {
    const int16_t pictureTop = kSampleLocalGamePictureTop;
    sheet.AddPictureFrames(0, {{0, pictureTop, kPictureWidth, kPictureHeight},
                               {0, static_cast<int16_t>(pictureTop + kPictureHeight), kPictureWidth, kPictureHeight},
                               {0, static_cast<int16_t>(pictureTop + 2 * kPictureHeight), kPictureWidth, kPictureHeight}});
    const int16_t tableHeight = kSampleServerTableBottom - kSampleServerTableTop;
    sheet.AddPictureFrames(0, {{0, kSampleTablePanelFaceTop, kSampleButtonWidth, tableHeight},
                               {0, kSampleTableRowFaceTop, kSampleButtonWidth, kSampleServerRowHeight}});
    const auto marker = static_cast<uint16_t>(sheet.modules.size());
    sheet.modules.push_back({0, 500, 1, 1});
    const auto right = static_cast<int16_t>(kSampleButtonLeft + kSampleButtonWidth - 1);
    const auto bottom = static_cast<int16_t>(kSampleServerTableBottom - 1);
    sheet.AddFrame({{marker, kSampleButtonLeft, kSampleServerTableTop, 0},
                    {marker, kSampleButtonLeft, kSampleServerTableTop, 0},
                    {marker, right, bottom, 0}});
}

// Frame 0 the background, 1 and 2 the button's faces, 3 the button's own layout (frame-modules 0 and 1 the
// corners of its touch area, 2 its text box: the whole face each), 4 the screens' layout placing it four
// times, 5 and 6 the slider's bar and knob, 7 the slider's layout, 8 the slide strip's layout (path start and
// end, clip corners, touch corners), 9 and 10 the slides' plain and lit faces (each face twice: its
// frame-modules 0 and 1 are the corners of the slide's touch area), 11 the options screen's picture; animation
// 0 the background, then the button's enter, idle, active and pressed animations, then the slider's bar, knob
// and held knob, then the options picture, the local-game pictures and the server table's panel; frame 18 and
// animation 13 the login panel's picture (the second image), frame 24 the login fields' layout, frames 25 to 28
// and animations 14 to 17 the online menus' pictures (the third image), frames 29 to 32 the friends list's faces
// and layouts, frames 33 to 41 the waiting room's picture, layouts, table panel and the ranks' icons, animations 18
// to 22 the ranks' icons, 23 and 24 the room's picture and table panel.
std::string MainMenuSheet(const std::string& imageName, const std::string& loginImageName,
                          const std::string& onlineImageName, const std::string& signInImageName) {
    SpriteSheet sheet;
    sheet.images = {imageName, loginImageName, onlineImageName, signInImageName};
    const int16_t faceTop = kSampleButtonFaceTop;
    const int16_t width = kSampleButtonWidth;
    const int16_t height = kSampleButtonHeight;
    sheet.AddPictureFrames(0, {{0, 0, kPictureWidth, kPictureHeight},
                               {0, faceTop, width, height},
                               {0, static_cast<int16_t>(faceTop + height + 4), width, height}});
    const uint16_t buttonLayout = sheet.AddFrame({{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}});
    std::vector<SpriteSheet::FrameModule> layout;
    for (int index = 0; index <= kSampleLastButtonSlot; ++index) {
        layout.push_back(
            {buttonLayout, kSampleButtonLeft, static_cast<int16_t>(ButtonTop(index)), SpriteSheet::kNestedFrame});
    }
    sheet.AddFrame(layout);
    const auto firstModule = static_cast<uint16_t>(sheet.modules.size());
    const uint16_t bar = sheet.AddPictureFrames(
        0, {{0, kSampleSliderFaceTop, kSampleButtonWidth, kSampleSliderBarHeight},
            {kSampleSliderKnobFaceLeft, kSampleSliderFaceTop, kSampleSliderKnobWidth, kSampleSliderKnobHeight}});
    const auto knob = static_cast<uint16_t>(bar + 1);
    sheet.AddFrame({{firstModule, kSampleButtonLeft, kSampleSliderBarTop, 0},
                    {static_cast<uint16_t>(firstModule + 1), kSampleSliderKnobLeft,
                     static_cast<int16_t>(kSampleSliderBarTop - (kSampleSliderKnobHeight - kSampleSliderBarHeight) / 2),
                     0}});
    AddSlideStripFrames(sheet);
    sheet.AddPictureFrames(0, {{0, kSampleOptionsPictureTop, kPictureWidth, kPictureHeight}});
    AddLocalGameFrames(sheet);
    AddLoginFrames(sheet);
    AddOnlineFrames(sheet);
    AddFriendsFrames(sheet);
    AddWaitingRoomFrames(sheet);
    AddSignInFrames(sheet);
    AddStoreFrames(sheet);
    sheet.AddAnimation({{0, 1, 0, 0, 0}});
    sheet.AddAnimation({{1, 1, 0, 0, 0}}); // enter
    sheet.AddAnimation({{1, 1, 0, 0, 0}}); // idle
    sheet.AddAnimation({{2, 1, 0, 0, 0}}); // active
    sheet.AddAnimation({{2, 4, 0, 0, 0}}); // pressed: lit a moment before the click
    sheet.AddAnimation({{bar, 1, 0, 0, 0}});
    sheet.AddAnimation({{knob, 1, 0, 0, 0}});
    sheet.AddAnimation({{knob, 1, 0, 0, 0}});
    sheet.AddAnimation({{kSampleOptionsFrame, 1, 0, 0, 0}});
    for (int32_t index = 0; index < 3; ++index) {
        sheet.AddAnimation({{static_cast<uint16_t>(kSampleLocalGameFrame + index), 1, 0, 0, 0}});
    }
    sheet.AddAnimation({{kSampleTablePanelFrame, 1, 0, 0, 0}});
    sheet.AddAnimation({{kSampleLoginFrame, 1, 0, 0, 0}});
    for (int32_t index = 0; index < kSampleOnlineScreenCount; ++index) {
        sheet.AddAnimation({{static_cast<uint16_t>(kSampleOnlineFrame + index), 1, 0, 0, 0}});
    }
    for (int32_t rank = 0; rank < kSampleRankCount; ++rank) {
        sheet.AddAnimation({{static_cast<uint16_t>(kSampleFirstRankFrame + rank), 1, 0, 0, 0}});
    }
    sheet.AddAnimation({{kSampleWaitingRoomFrame, 1, 0, 0, 0}});
    sheet.AddAnimation({{kSampleMemberPanelFrame, 1, 0, 0, 0}});
    for (int32_t index = 0; index < kSampleSignInScreenCount; ++index) {
        sheet.AddAnimation({{static_cast<uint16_t>(kSampleSignInFrame + index), 1, 0, 0, 0}});
    }
    sheet.AddAnimation({{kSampleStoreFrame, 1, 0, 0, 0}});
    return WriteSpriteSheet(sheet);
}

} // namespace

std::vector<std::pair<std::string, std::string>> WriteSampleMenuSprites() {
    std::vector<std::pair<std::string, std::string>> entries;
    const auto [splashImage, splashSheet] = PictureSheet("splash.png");
    entries.emplace_back("splash.bsprite", splashSheet);
    entries.emplace_back(splashImage, SplashImage().WritePng());
    const auto [loadingImage, loadingSheet] = PictureSheet("loading_sample_level.png");
    entries.emplace_back("LOADING_sample_level.bsprite", loadingSheet);
    entries.emplace_back(loadingImage, LevelLoadingImage().WritePng());
    // The sample map's picture in the menus' map choice: the same picture.
    entries.emplace_back("sample_map.bsprite", loadingSheet);
    entries.emplace_back("menu_elements_vesk3.bsprite",
                         MainMenuSheet("menu_elements.png", "menu_login.png", "menu_online.png", "menu_signin.png"));
    entries.emplace_back("menu_elements.png", MainMenuImage().WritePng());
    entries.emplace_back("menu_login.png", LoginImage().WritePng());
    entries.emplace_back("menu_online.png", OnlineImage().WritePng());
    entries.emplace_back("menu_signin.png", SignInImage().WritePng());
    return entries;
}

} // namespace tools
