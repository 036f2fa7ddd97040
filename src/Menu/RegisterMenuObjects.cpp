/*
 * Ties each widget class to its kKind in the factory's map, through the template that makes
 * objects with T(kind) and copies them with T's copy constructor. It has to run before the first
 * menu object is made, since MakeMenuObject answers null for a kind without a class. The order of
 * the calls does not matter as long as no two classes share a kind; if they did, the later one
 * would win.
 */
#include "Menu/RegisterMenuObjects.h"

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
#include "Menu/CMenuTextBox.h"
#include "Menu/CMenuTexturePreview.h"
#include "Menu/CMenuText.h"
#include "Menu/MenuObjectFactory.h"

// A new widget needs its include, a line here and its kind in the factory's kFactoryKinds table;
// without the table entry the registration is only logged and refused.
void RegisterMenuObjects() {
    // Each widget adds its line here as it is built.
    RegisterMenuObject<CMenuAnimatedButton>(CMenuAnimatedButton::kKind);
    // The copier compares exact types, so an object of a class derived from T is not copied
    // through T's line and needs a kind of its own.
    RegisterMenuObject<CMenuText>(CMenuText::kKind);
    RegisterMenuObject<CMenuRectangle>(CMenuRectangle::kKind);
    RegisterMenuObject<CMenuSlider>(CMenuSlider::kKind);
    RegisterMenuObject<CMenuSwitch>(CMenuSwitch::kKind);
    RegisterMenuObject<CMenuTextBox>(CMenuTextBox::kKind);
    RegisterMenuObject<CMenuProgressBar>(CMenuProgressBar::kKind);
    RegisterMenuObject<CMenuSlideBar>(CMenuSlideBar::kKind);
    RegisterMenuObject<CMenuTexturePreview>(CMenuTexturePreview::kKind);
    RegisterMenuObject<CMenuFramePreview>(CMenuFramePreview::kKind);
    RegisterMenuObject<CMenuFrameAnim>(CMenuFrameAnim::kKind);
    RegisterMenuObject<CMenuList>(CMenuList::kKind);
    RegisterMenuObject<CMenuInfoText>(CMenuInfoText::kKind);
    RegisterMenuObject<CMenuMultiTextScrollable>(CMenuMultiTextScrollable::kKind);
    RegisterMenuObject<CMenuSlideShow>(CMenuSlideShow::kKind);
    RegisterMenuObject<CMenuSlide>(CMenuSlide::kKind);
    RegisterMenuObject<CMenuMeshPreview>(CMenuMeshPreview::kKind);
    RegisterMenuObject<CMenuTable>(CMenuTable::kKind);
    RegisterMenuObject<CMenuSweep>(CMenuSweep::kKind);
}
