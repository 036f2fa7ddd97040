#pragma once

// The end of the game thread: the mutexes are destroyed and "GAME END" is written as a line.
void GameShutdown();
