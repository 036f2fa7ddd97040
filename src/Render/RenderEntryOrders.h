#pragma once

#include "vantor/scene/SSceneNodeEntries.h"
#include "vantor/video/CMaterial.h"

#include <cstdint>
#include <vector>

// The orders the game's frame draws its render lists in, and the test of whether two materials may be drawn as
// one batch. Where two entries would otherwise tie on a node, a material or a light record, the one made first
// comes first (their creation serials), so that an order never depends on where objects lie in memory.

// The skip mask (semantics "Bone Matrices" and "Weight Mask") the batching test and its callers pass.
constexpr uint32_t kBatchingSkipMaskLow = 0x22000;

// The render-state key of a technique: the first pass's shader id in the high 16 bits (0xFFFF without a
// shader), the hash of its fixed render state in the low 16 bits, recomputed when the technique has more than
// one pass or its first pass changed. 0xFFFFFFFF for a technique the renderer lacks.
uint32_t GetTechniqueStateKey(const vantor::video::CMaterial& material, uint8_t technique);
// The material's cached key of the parameter values the technique's first-pass shader reads, recomputed when
// the values changed since; 0xFFFFFFFF for a technique of more than one pass.
uint32_t GetParameterKey(vantor::video::CMaterial& material, uint8_t technique);

// True when a is drawn before b: by the 64-bit key interleaving the two keys of each material's current
// technique (state high half, parameters high half, state low half, parameters low half), smaller first; then
// by light record, then by material, each in creation order (none first).
bool CompareMaterials(vantor::video::CMaterial& a, vantor::video::CMaterial& b);
// True when the two materials can be drawn as one batch: equal render-state keys, parameter keys, light
// records and pass counts, the same shader and fixed render state pass by pass, and equal parameter values
// apart from the semantics whose bits the 64-bit mask (low, high) sets.
bool AreSegmentsBatchable(vantor::video::CMaterial& a, uint8_t techniqueA, vantor::video::CMaterial& b,
                          uint8_t techniqueB, uint32_t maskLow, uint32_t maskHigh);

// Solid entries: higher key first; then the nearer depth band; then, when a material is missing, entries without material first (two of
// them by node); different materials by CompareMaterials; one material's entries by the node's render-data
// sort value, lower first, then by node creation order and render data.
bool DefaultEntryDrawsFirst(const vantor::scene::SDefaultNodeEntry& a, const vantor::scene::SDefaultNodeEntry& b);
// Transparent entries: higher key first; then back to front (larger distance first); then as solid entries,
// except that entries of batchable materials keep together by render-data sort value (then node and data).
bool TransparentEntryDrawsFirst(const vantor::scene::STransparentNodeEntry& a,
                                const vantor::scene::STransparentNodeEntry& b);

// In-place heap sorts by those orders, without allocating.
void SortDefaultEntries(std::vector<vantor::scene::SDefaultNodeEntry>& entries);
void SortTransparentEntries(std::vector<vantor::scene::STransparentNodeEntry>& entries);
