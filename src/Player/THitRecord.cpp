/*
 * Sets the two fields whose start values depend on the running screen size.
 */
#include "Player/THitRecord.h"

#include "Device/ScreenSize.h"

THitRecord::THitRecord() : screenX(ScreenWidth / 2), screenY(ScreenHeight / 2) {}
