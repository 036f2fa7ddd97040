#pragma once

#include "Objects/Records/CComponentLevelStatistics.h"

// The mission score table of the sample library (template 3038): 100 points a kill, 50 more for a head shot, 20
// for a kill by damage kind 10, 40 for a special kill and 30 in bullet time; a 50 % bonus without a hit taken, 20 %
// for 1 to 3 hits, 10 % off above; up to 30 % for accuracy; 5 % off per restart; 25 %, 10 % and 0 % by the time.
CComponentLevelStatistics SampleScoreTable();
