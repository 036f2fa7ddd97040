#pragma once

// The width the menu layout was authored for: 480 on a 480 x 320 screen, otherwise the width of the menu
// elements sheet's resolution variant. Set when the menu elements load; TrueType ticker speeds scale by it.
extern float MenuLayoutReferenceWidth;
// The menu's design size: the authored resolution of the menu elements sheet (480 x 320 on such a screen).
// The in-game menu background is scaled to cover the screen by it.
extern float MenuDesignWidth;
extern float MenuDesignHeight;
