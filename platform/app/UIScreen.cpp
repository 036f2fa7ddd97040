#include "platform/app/UIScreen.h"

namespace platform::app {

UIScreen& UIScreen::mainScreen() {
    static UIScreen screen;
    return screen;
}

std::vector<UIScreen*> UIScreen::screens() {
    return {&mainScreen()};
}

void UIScreen::configureMainScreen(float widthPoints, float heightPoints, float scale) {
    UIScreen& screen = mainScreen();
    screen.m_bounds = CGRect{0.0f, 0.0f, widthPoints, heightPoints};
    screen.m_scale = scale;
    screen.m_modes = {UIScreenMode{{widthPoints * scale, heightPoints * scale}}};
    screen.m_currentMode = 0;
}

void UIScreen::setModes(std::vector<UIScreenMode> modes, int current) {
    m_modes = std::move(modes);
    m_currentMode = current;
}

const UIScreenMode* UIScreen::currentMode() const {
    if (m_currentMode < 0 || m_currentMode >= static_cast<int>(m_modes.size())) {
        return nullptr;
    }
    return &m_modes[static_cast<std::size_t>(m_currentMode)];
}

} // namespace platform::app
