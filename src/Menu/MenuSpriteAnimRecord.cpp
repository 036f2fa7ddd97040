/*
 * Looks up the two kept sprite ids through the menu manager and hands the results, with the layout
 * frame and module, to the visual.
 */
#include "Menu/MenuSpriteAnimRecord.h"

#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"

void SMenuSpriteAnimPlacement::SetUp(CMenuSpriteAnim& visual) const {
    visual.Setup(CMenuManager::GetMenuSprite(layoutSpriteId), CMenuManager::GetMenuSprite(animSpriteId), layoutFrame,
                 layoutModule);
}
