#pragma once

// The start-up on the game thread, under the frame mutex: the view binds its framebuffer, the engine
// device is created for the application object, the game's first start-up stage runs, the view's
// touch zone and the orientation are set, and start-up done is raised.
void GameStartup();

// The root touch zone the start-up made while no other part of the game provides one; null otherwise.
// Released by the shutdown.
void ReleaseStartupTouchZone();
