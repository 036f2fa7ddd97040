/*
 * Walks a view tree depth first and appends one line per view to a single string handed down the
 * recursion. DumpView writes a view's own line and then calls itself for the subviews, one level
 * deeper. All numbers, including the parts of a colour, go through FormatNumber, so equal values
 * give equal text.
 */
#include "platform/ui/ViewTreeDump.h"

#include <cmath>
#include <cstdio>

namespace platform::ui {

namespace {

void DumpView(const app::UIView& view, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    const app::CGRect frame = view.frame();
    out += view.className();
    out += " (" + FormatNumber(frame.x) + ", " + FormatNumber(frame.y) + ", " + FormatNumber(frame.width) + ", " +
           FormatNumber(frame.height) + ")";
    if (view.tag() != 0) {
        out += " tag=" + std::to_string(view.tag());
    }
    if (view.isHidden()) {
        out += " hidden";
    }
    // The test is exact but the output is rounded: an alpha of 0.999 is printed as "alpha=1.00".
    if (view.alpha() != 1.0f) {
        out += " alpha=" + FormatNumber(view.alpha());
    }
    if (view.transform().angle() != 0.0f) {
        out += " angle=" + FormatNumber(view.transform().angle());
    }
    if (view.hasBackgroundColor()) {
        out += " bg=" + FormatColor(view.backgroundColor());
    }
    for (const app::CATransition& transition : view.layerTransitions()) {
        out += " transition=" + transition.type + "/" + transition.subtype;
    }
    const std::string contents = view.describeContents();
    if (!contents.empty()) {
        out += " " + contents;
    }
    out += "\n";
    for (const auto& subview : view.subviews()) {
        DumpView(*subview, depth + 1, out);
    }
}

} // namespace

std::string FormatNumber(float value) {
    char text[32];
    // The bound keeps the cast to int in range. 12 gives "12", 0.5 gives "0.50", and 20000000,
    // though whole, takes the other branch and gives "20000000.00".
    if (value == std::floor(value) && std::fabs(value) < 1e7f) {
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    } else {
        std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(value));
    }
    return text;
}

std::string FormatColor(const app::UIColor& color) {
    return "(" + FormatNumber(color.red) + ", " + FormatNumber(color.green) + ", " + FormatNumber(color.blue) + ", " +
           FormatNumber(color.alpha) + ")";
}

std::string DumpViewTree(const app::UIView& root) {
    std::string out;
    DumpView(root, 0, out);
    return out;
}

} // namespace platform::ui
