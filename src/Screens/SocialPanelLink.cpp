#include "Screens/SocialPanelLink.h"

#include "Screens/CSocialPanelState.h"

namespace {

gxGameState* MakeSocialPanel(const std::string& playerName) {
    return new CSocialPanelState(playerName);
}

SSocialPanelLink& Link() {
    // The program opens the real panel; tests put their own in its place.
    static SSocialPanelLink link{CSocialPanelState::kPanelScreen, &MakeSocialPanel};
    return link;
}

} // namespace

void SetSocialPanelLink(const SSocialPanelLink& link) {
    Link() = link;
}

const SSocialPanelLink& GetSocialPanelLink() {
    return Link();
}
