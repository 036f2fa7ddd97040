#pragma once

#include "platform/app/UIScreen.h"
#include "platform/app/UIView.h"

// The frames of the social feature's native frame, per build and orientation, in points. Centres are
// where the footer's tab buttons, backdrops and captions are placed; every other view by its frame.
struct KelvoLayout {
    platform::app::CGRect root;
    platform::app::CGRect container;
    platform::app::CGRect content;
    platform::app::CGRect header;
    platform::app::CGRect title;
    platform::app::CGRect backButton;
    platform::app::CGRect backLabel;
    platform::app::CGRect closeButton;
    platform::app::CGRect editButton;
    platform::app::CGRect editLabel;
    platform::app::CGRect addFriendsButton;
    platform::app::CGRect newMessageButton;
    platform::app::CGRect infoButton;
    platform::app::CGRect recommendGameButton;
    platform::app::CGRect interactFriendButton;
    platform::app::CGRect facebookFriendsButton; // iPad only: zero on iPhone
    platform::app::CGRect facebookFriendsLabel;  // iPad only: zero on iPhone
    platform::app::CGRect webView;
    platform::app::CGRect spinner;
    platform::app::CGRect footer;
    platform::app::CGPoint tabCentre[4];
    platform::app::CGPoint captionCentre[4];

    static const KelvoLayout& Phone();
    static const KelvoLayout& PadPortrait();
    static const KelvoLayout& PadLandscape();
    static const KelvoLayout& For(bool pad, bool portrait) {
        return !pad ? Phone() : (portrait ? PadPortrait() : PadLandscape());
    }
};

// The footer's tabs: 0 home, 1 inbox, 2 friends, 3 games.
struct KelvoTab {
    const char* icon;
    // The icon's top edge below the tab button's top, in points.
    float iconTop;
    // The text table row of the caption.
    int captionRow;
};
extern const KelvoTab kKelvoTabs[4];

// The caption colour of the tabs that are not selected.
constexpr platform::app::UIColor kKelvoCaptionBlue{0.5f, 0.7f, 0.8f, 1.0f};
// The colour behind the container, the content and every page.
constexpr platform::app::UIColor kKelvoPageBackground{0.43f, 0.58f, 0.65f, 1.0f};

// Sizes shared by every layout.
constexpr platform::app::CGRect kKelvoTabButtonFrame{0.0f, 0.0f, 62.0f, 56.0f};
constexpr platform::app::CGRect kKelvoTabCaptionFrame{0.0f, 0.0f, 62.0f, 15.0f};
constexpr float kKelvoTabIconCentreX = 31.0f;
