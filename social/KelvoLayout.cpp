/*
 * Holds the fixed frames of the three layouts and the footer's tab table. Each layout is a
 * constant built on the first call and returned by reference, so callers may keep the reference
 * and nothing is computed per use. The vertical bands must add up: header, web view and footer
 * together fill the container's height, so changing one means changing its neighbours. The tab
 * table and the two centre arrays share one index.
 */
#include "social/KelvoLayout.h"

// The order must match tabCentre and captionCentre in every layout; the caption row is the index
// plus 5.
const KelvoTab kKelvoTabs[4] = {
    {"home.png", 3.0f, 5},
    {"inbox.png", 10.0f, 6},
    {"friends.png", 6.0f, 7},
    {"games.png", 8.0f, 8},
};

// The header's 44 and the web view's 374 reach 418, where the footer's 62 complete the 480. Tab
// centres are 76 apart, at half the footer's height: 418 + 31 = 449.
const KelvoLayout& KelvoLayout::Phone() {
    static const KelvoLayout layout{
        .root = {0, 0, 320, 480},
        .container = {0, 0, 320, 480},
        .content = {0, 0, 320, 418},
        .header = {0, 0, 320, 44},
        .title = {70, 7, 180, 30},
        .backButton = {0, 4, 72, 33},
        .backLabel = {10, 4, 60, 33},
        .closeButton = {255, 2, 70, 35},
        .editButton = {255, 2, 70, 35},
        .editLabel = {260, 2, 60, 35},
        .addFriendsButton = {255, 2, 70, 35},
        .newMessageButton = {255, 2, 70, 35},
        .infoButton = {0, 2, 70, 35},
        .recommendGameButton = {259, 4, 61, 34},
        .interactFriendButton = {259, 4, 61, 34},
        .facebookFriendsButton = {},
        .facebookFriendsLabel = {},
        .webView = {0, 44, 320, 374},
        .spinner = {142, 192, 36, 36},
        .footer = {0, 418, 320, 62},
        .tabCentre = {{46, 449}, {122, 449}, {198, 449}, {274, 449}},
        .captionCentre = {{46, 469}, {122, 469}, {198, 469}, {274, 469}},
    };
    return layout;
}

// The bands are 44 + 918 + 62 = 1024. Title and spinner are centred on x = 384, half of the
// container's 768; the root is square, so it covers either orientation.
const KelvoLayout& KelvoLayout::PadPortrait() {
    static const KelvoLayout layout{
        .root = {0, 0, 1024, 1024},
        .container = {0, 0, 768, 1024},
        .content = {0, 0, 1024, 1024},
        .header = {0, 0, 1024, 44},
        .title = {204, 7, 360, 30},
        .backButton = {0, 4, 144, 33},
        .backLabel = {10, 4, 132, 33},
        .closeButton = {703, 2, 70, 35},
        .editButton = {668, 2, 70, 35},
        .editLabel = {668, 2, 70, 35},
        .addFriendsButton = {703, 2, 70, 35},
        .newMessageButton = {703, 2, 70, 35},
        .infoButton = {0, 2, 70, 35},
        .recommendGameButton = {676, 4, 122, 34},
        .interactFriendButton = {676, 4, 122, 34},
        .facebookFriendsButton = {646, 4, 122, 34},
        .facebookFriendsLabel = {649, 4, 116, 34},
        .webView = {0, 44, 768, 918},
        .spinner = {366, 496, 36, 36},
        .footer = {0, 962, 768, 62},
        .tabCentre = {{230, 993}, {330, 993}, {430, 993}, {530, 993}},
        .captionCentre = {{230, 1013}, {330, 1013}, {430, 1013}, {530, 1013}},
    };
    return layout;
}

// The bands are 44 + 662 + 62 = 768. Against portrait, the buttons at the right move by the full
// 256 points of extra width, while the title, spinner and tabs move by half of it, 128.
const KelvoLayout& KelvoLayout::PadLandscape() {
    static const KelvoLayout layout{
        .root = {0, 0, 1024, 1024},
        .container = {0, 0, 1024, 768},
        .content = {0, 0, 1024, 1024},
        .header = {0, 0, 1024, 44},
        .title = {332, 7, 360, 30},
        .backButton = {0, 4, 144, 33},
        .backLabel = {10, 4, 132, 33},
        .closeButton = {959, 2, 70, 35},
        .editButton = {924, 2, 70, 35},
        .editLabel = {924, 2, 70, 35},
        .addFriendsButton = {959, 2, 70, 35},
        .newMessageButton = {959, 2, 70, 35},
        .infoButton = {0, 2, 70, 35},
        .recommendGameButton = {932, 4, 122, 34},
        .interactFriendButton = {932, 4, 122, 34},
        .facebookFriendsButton = {902, 4, 122, 34},
        .facebookFriendsLabel = {905, 4, 116, 34},
        .webView = {0, 44, 1024, 662},
        .spinner = {496, 366, 36, 36},
        .footer = {0, 706, 1024, 62},
        .tabCentre = {{358, 737}, {458, 737}, {558, 737}, {658, 737}},
        .captionCentre = {{358, 757}, {458, 757}, {558, 757}, {658, 757}},
    };
    return layout;
}
