/*
 * Writes a minimal record for a widget kind chosen at run time. One table pairs each kind with an
 * AddSample instantiation for its template type; SampleWidgetKinds lists the table's kinds and
 * AddSampleWidget looks one up and calls its function. Both read the same table, so a kind listed
 * by the first is accepted by the second.
 */
#include "tools/menus/MenuWidgetSamples.h"

#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuFrameAnim.h"
#include "Menu/CMenuFramePreview.h"
#include "Menu/CMenuInfoText.h"
#include "Menu/CMenuList.h"
#include "Menu/CMenuMeshPreview.h"
#include "Menu/CMenuMultiTextScrollable.h"
#include "Menu/CMenuProgressBar.h"
#include "Menu/CMenuRectangle.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSlideBar.h"
#include "Menu/CMenuSlideShow.h"
#include "Menu/CMenuSlider.h"
#include "Menu/CMenuSweep.h"
#include "Menu/CMenuSwitch.h"
#include "Menu/CMenuTable.h"
#include "Menu/CMenuText.h"
#include "Menu/CMenuTextBox.h"
#include "Menu/CMenuTexturePreview.h"

#include <algorithm>
#include <iterator>

namespace tools {
namespace {

constexpr size_t kSampleFontCount = 3;

// Leaves the template's fields as its constructor sets them, apart from the ids and, where it has
// them, the fonts.
template <class Template> void AddSample(CMenusWriter& writer, int32_t kind, int32_t id, int32_t parentId) {
    Template record;
    record.id = id;
    record.parentId = parentId;
    // Templates without a fonts.fonts member skip this at compile time, so one function body
    // serves all the template types. Where the member exists, it ends up with three default
    // entries.
    if constexpr (requires { record.fonts.fonts; }) {
        record.fonts.fonts.resize(kSampleFontCount);
    }
    writer.AddWidget(kind, record);
}

// The kind is handed to the function as an argument because a template type does not settle it:
// the text box and the information text share the same instantiation and differ only in the kind
// written.
struct SSample {
    int32_t kind;
    void (*add)(CMenusWriter& writer, int32_t kind, int32_t id, int32_t parentId);
};

// Each kind with the template its widget reads (the information text reads the text box's).
constexpr SSample kSamples[] = {
    {CMenuSlideShow::kKind, AddSample<CTemplateMenuSlideShow>},
    {CMenuSlide::kKind, AddSample<CTemplateMenuSlide>},
    {CMenuAnimatedButton::kKind, AddSample<CTemplateMenuAnimatedButton>},
    {CMenuSlider::kKind, AddSample<CTemplateMenuSlider>},
    {CMenuTable::kKind, AddSample<CTemplateMenuTable>},
    {CMenuSweep::kKind, AddSample<CTemplateMenuSweep>},
    {CMenuMultiTextScrollable::kKind, AddSample<CTemplateMenuMultiTextScrollable>},
    {CMenuSwitch::kKind, AddSample<CTemplateMenuSwitch>},
    {CMenuTextBox::kKind, AddSample<CTemplateMenuTextBox>},
    {CMenuList::kKind, AddSample<CTemplateMenuList>},
    {CMenuInfoText::kKind, AddSample<CTemplateMenuTextBox>},
    {CMenuText::kKind, AddSample<CTemplateMenuText>},
    {CMenuTexturePreview::kKind, AddSample<CTemplateMenuTexturePreview>},
    {CMenuRectangle::kKind, AddSample<CTemplateMenuRectangle>},
    {CMenuFramePreview::kKind, AddSample<CTemplateMenuFramePreview>},
    {CMenuMeshPreview::kKind, AddSample<CTemplateMenuMeshPreview>},
    {CMenuProgressBar::kKind, AddSample<CTemplateMenuProgressBar>},
    {CMenuSlideBar::kKind, AddSample<CTemplateMenuSlideBar>},
    {CMenuFrameAnim::kKind, AddSample<CTemplateMenuFrameAnim>},
};

} // namespace

std::vector<int32_t> SampleWidgetKinds() {
    std::vector<int32_t> kinds;
    std::transform(std::begin(kSamples), std::end(kSamples), std::back_inserter(kinds),
                   [](const SSample& sample) { return sample.kind; });
    // The table's rows need not be in order of kind, so the ascending order callers are promised
    // comes from this sort.
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

// Searches the table from the start, so if two rows had the same kind the first would be used.
bool AddSampleWidget(CMenusWriter& writer, int32_t kind, int32_t id, int32_t parentId) {
    const auto found = std::find_if(std::begin(kSamples), std::end(kSamples),
                                    [kind](const SSample& sample) { return sample.kind == kind; });
    // This check comes before the writer is touched, so an unknown kind leaves the menu as it was.
    if (found == std::end(kSamples)) {
        return false;
    }
    found->add(writer, kind, id, parentId);
    return true;
}

} // namespace tools
