#pragma once

// The start-up on the game thread, under the frame mutex: the view binds its framebuffer, the engine
// device is created for the application object, the application object's start-up and level services
// run, the view's touch zone and the orientation are set, and start-up done is raised.
void GameStartup();
