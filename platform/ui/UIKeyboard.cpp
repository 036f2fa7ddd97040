#include "platform/ui/UIKeyboard.h"

#include <map>

namespace platform::ui::UIKeyboard {

namespace {

// Main thread only, like the views that post.
struct Observers {
    std::map<int, Observer> byToken;
    int nextToken = 1;
    bool shown = false;
};

Observers& TheObservers() {
    static Observers observers;
    return observers;
}

} // namespace

int addObserver(Observer observer) {
    Observers& all = TheObservers();
    all.byToken.emplace(all.nextToken, std::move(observer));
    return all.nextToken++;
}

void removeObserver(int token) {
    TheObservers().byToken.erase(token);
}

void post(const std::string& name) {
    Observers& all = TheObservers();
    all.shown = name == kWillShowNotification;
    // An observer may leave while it hears: the map is walked over a copy.
    const std::map<int, Observer> current = all.byToken;
    for (const auto& [token, observer] : current) {
        observer(name);
    }
}

bool isShown() {
    return TheObservers().shown;
}

} // namespace platform::ui::UIKeyboard
