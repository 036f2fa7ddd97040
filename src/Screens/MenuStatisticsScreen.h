#pragma once

// Fills the profile statistics screen: the rank and level, the back-end profile's dates, play time and
// favourites, and the online statistics with their bars and ratios (unknown values read as 0).
void FillStatisticsScreen();
