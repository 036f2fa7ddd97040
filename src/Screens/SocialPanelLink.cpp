#include "Screens/SocialPanelLink.h"

namespace {

SSocialPanelLink& Link() {
    static SSocialPanelLink link;
    return link;
}

} // namespace

void SetSocialPanelLink(const SSocialPanelLink& link) {
    Link() = link;
}

const SSocialPanelLink& GetSocialPanelLink() {
    return Link();
}
