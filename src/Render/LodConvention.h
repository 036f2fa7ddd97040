#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The level-of-detail naming convention of scene databases, shared by the LOD root node of scenes built for game
// code (CColladaRootLODSceneNode) and the zone node's batched LOD sets.
//
// A node takes part when its name contains "LOD" and not "_PIVOT". Its set is named by the text before the first
// "LOD"; each occurrence of "LOD" (the search resuming three characters after the previous one) registers the
// node as the level of the digit that follows it, as the set's default node when "D" follows, and as nothing
// otherwise. Level 0 is the finest, shown nearest. A level's switch distance (its boundary with the next level)
// is read from a node's property text that begins with "lod_dist=".
//
// A distance table holds 20 floats: entries 0 to 9 the squared lower bounds of levels 0 to 9 (entry 0 is 0),
// entries 10 to 19 their squared upper bounds.
constexpr int kLodLevelCount = 10;
constexpr int kLodTableSize = 20;
constexpr int kLodDefaultLevel = -1;

bool IsLodNodeName(std::string_view name);
// The text before the first "LOD" (all of it when there is none).
std::string_view GetLodSetName(std::string_view name);
// Calls visit(level) for each occurrence of "LOD" followed by a digit (its level) or "D" (kLodDefaultLevel), in
// name order.
template <class Visit> void ForEachLodLevel(std::string_view name, Visit&& visit) {
    for (std::size_t at = name.find("LOD"); at != std::string_view::npos; at = name.find("LOD", at + 3)) {
        const char next = at + 3 < name.size() ? name[at + 3] : '\0';
        if (next >= '0' && next <= '9') {
            visit(next - '0');
        } else if (next == 'D') {
            visit(kLodDefaultLevel);
        }
    }
}

// The switch distance of a property text that begins with "lod_dist=": the number after it (read as a double,
// narrowed to float). False, distance untouched, for another or no text and for a value not above 0.
bool ReadLodDistance(const char* properties, float& distance);

// A table of its own before any distance is given: entry 0 is 0, the others the largest float.
void InitLodDistanceTable(float* table);
// The distance of a level (0 to 9) with the device's distance factor and the hysteresis margin: entry level + 1
// := (factor (distance - margin))^2 for levels 0 to 8, entry level + 10 := (factor (distance + margin))^2.
void ApplyLodDistance(float* table, int level, float distance, float factor, float margin);
// After a level's distance: every later lower bound and upper bound is raised to the one before it, so that both
// halves of the table never fall.
void MakeLodTableMonotonic(float* table, int level);

// The device's "LOD distance factor" (1 without a device profile) and "LOD start level" (0 without one).
float GetLodDistanceFactor();
int GetLodStartLevel();
