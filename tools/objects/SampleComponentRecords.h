#pragma once

#include "Objects/IComponentData.h"

#include <cstdint>
#include <memory>
#include <vector>

// Sample records of every declared component data class, for tests and fuzz seeds: every number, flag,
// byte and string of the record and of its list elements takes the next value of a running counter
// (ints count up, floats add a quarter, flags alternate, bytes run through all 256 values, strings are
// "s" and the count), and every list, nested ones too, holds listSize elements. So two fields never
// hold the same value by chance and a record read out of step cannot compare equal.

// A filled record of the type id's class; null for an id without a sample.
std::unique_ptr<IComponentData> MakeSampleRecord(int32_t typeId, int listSize = 1);
// True when both records are of the same class and every field is equal, lists element by element.
bool RecordsEqual(const IComponentData& a, const IComponentData& b);
// The type ids that have a sample, ascending: every id with a declared record.
std::vector<int32_t> GetSampleRecordTypeIds();
