#include "platform/app/UIDevice.h"

#include <cstdlib>

namespace platform::app {

UIDevice& UIDevice::currentDevice() {
    static UIDevice device;
    return device;
}

void UIDevice::reset() {
    *this = UIDevice();
}

int UIDevice::compareVersions(const std::string& a, const std::string& b) {
    const char* left = a.c_str();
    const char* right = b.c_str();
    while (*left != '\0' || *right != '\0') {
        char* leftEnd = nullptr;
        char* rightEnd = nullptr;
        const long leftPart = std::strtol(left, &leftEnd, 10);
        const long rightPart = std::strtol(right, &rightEnd, 10);
        if (leftPart != rightPart) {
            return leftPart < rightPart ? -1 : 1;
        }
        left = *leftEnd == '.' ? leftEnd + 1 : leftEnd;
        right = *rightEnd == '.' ? rightEnd + 1 : rightEnd;
        if (left == leftEnd && right == rightEnd) {
            break; // neither advanced: trailing text that is not a number
        }
    }
    return 0;
}

} // namespace platform::app
