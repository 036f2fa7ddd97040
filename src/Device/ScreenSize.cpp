/*
 * Defines the shared screen size, set before any dynamic initialization runs.
 */
#include "Device/ScreenSize.h"

int32_t ScreenWidth = -1;
int32_t ScreenHeight = -1;
