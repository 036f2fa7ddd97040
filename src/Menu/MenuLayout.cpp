/*
 * Defines the shared menu layout sizes, which start out as a 960 x 640 layout.
 */
#include "Menu/MenuLayout.h"

float MenuLayoutReferenceWidth = 960.0f;
float MenuDesignWidth = 960.0f;
float MenuDesignHeight = 640.0f;
