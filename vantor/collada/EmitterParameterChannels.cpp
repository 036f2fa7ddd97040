/*
 * Resolves the numeric type of an emitter animation channel to the name of the particle parameter
 * it drives and, for some types, the name of the parameter that gates it. The whole mapping is one
 * constant table with a row per type, so a lookup is a range check and an index, with no search
 * and no state to set up. The mapping runs one way only: BirthRate, for example, belongs to both
 * type 32 and type 55, so a name alone does not tell which type it came from.
 */
#include "vantor/collada/EmitterParameterChannels.h"

#include <array>

namespace vantor::collada {

namespace {

// The table has no type numbers of its own; a row's position plus this value is its type. Rows
// must therefore stay in type order without gaps, because a row inserted or removed in the middle
// shifts the meaning of all later types.
constexpr uint32_t kFirstType = 32;
// Inclusive, hence the + 1 in the table's size: 98 - 32 + 1 = 67 rows. Raising it without adding
// rows still compiles, and the extra entries at the end then hold a null parameter name.
constexpr uint32_t kLastType = 98;

// Types 32 to 54 name the parameters of the first particle family, 55 to 98 those of the second.
constexpr std::array<SEmitterParameterChannel, kLastType - kFirstType + 1> kChannels = {{
    {"BirthRate", nullptr},                                    // 32
    {"TargetSize", nullptr},                                   // 33
    {"SizeVariation", nullptr},                                // 34
    {"Speed", nullptr},                                        // 35
    {"SpeedVariation", nullptr},                               // 36
    {"Direction", nullptr},                                    // 37
    {"DirectionVariation", nullptr},                           // 38
    {"SpinTime", nullptr},                                     // 39
    {"SpinVariation", nullptr},                                // 40
    {"SpinPhase", nullptr},                                    // 41
    {"SpinPhaseVariation", nullptr},                           // 42
    {"SpinAxis", nullptr},                                     // 43
    {"SpinAxisVariation", nullptr},                            // 44
    {"AnimOffset", nullptr},                                   // 45
    {"AnimOffsetVariation", nullptr},                          // 46
    {"DiffuseColorAnimLength", nullptr},                       // 47
    {"DiffuseColorAnimLengthVariation", nullptr},              // 48
    {"DiffuseColorAnimScaleMultiplier", nullptr},              // 49
    {"DiffuseColorAnimScaleMultiplierVariation", nullptr},     // 50
    {"TextureTranformAnimLength", nullptr},                    // 51
    {"TextureTranformAnimLengthVariation", nullptr},           // 52
    {"TextureTransformAnimScaleMultiplier", nullptr},          // 53
    {"TextureTransformAnimScaleMultiplierVariation", nullptr}, // 54
    {"BirthRate", nullptr},                                    // 55
    {"BirthRateVariation", nullptr},                           // 56
    {"Life", nullptr},                                         // 57
    {"LifeVariation", nullptr},                                // 58
    {"TargetSize", nullptr},                                   // 59
    {"TargetSize", nullptr},                                   // 60
    {"TargetSize", nullptr},                                   // 61
    {"TargetSize", nullptr},                                   // 62
    {"SizeVariation", nullptr},                                // 63
    {"SizeVariation", nullptr},                                // 64
    {"SizeVariation", nullptr},                                // 65
    {"SizeVariation", nullptr},                                // 66
    {"SizeScale", "SizeScaleOverLife"},                        // 67
    {"SizeScale", "SizeScaleOverLife"},                        // 68
    {"SizeScale", "SizeScaleOverLife"},                        // 69
    {"SizeScale", "SizeScaleOverLife"},                        // 70
    {"Speed", nullptr},                                        // 71
    {"SpeedVariation", nullptr},                               // 72
    {"SpeedScale", "SpeedScaleOverLife"},                      // 73
    {"Direction", nullptr},                                    // 74
    {"Direction", nullptr},                                    // 75
    {"Direction", nullptr},                                    // 76
    {"Direction", nullptr},                                    // 77
    {"DirectionVariation", nullptr},                           // 78
    {"DirectionVariation", nullptr},                           // 79
    {"DirectionVariation", nullptr},                           // 80
    {"DirectionVariation", nullptr},                           // 81
    {"RadiusLength", nullptr},                                 // 82
    {"Width", nullptr},                                        // 83
    {"Height", nullptr},                                       // 84
    {"SpinPhase", nullptr},                                    // 85
    {"SpinPhaseVariation", nullptr},                           // 86
    {"SpinTime", nullptr},                                     // 87
    {"SpinVariation", nullptr},                                // 88
    {"SpinScale", "SpinScaleOverLife"},                        // 89
    {"SpinPivotPoint", nullptr},                               // 90
    {"SpinPivotPoint", nullptr},                               // 91
    {"SpinPivotPoint", nullptr},                               // 92
    {"SpinPivotPoint", nullptr},                               // 93
    {"MotionRandom", nullptr},                                 // 94
    {"MotionRandomVariation", nullptr},                        // 95
    {"MotionRandomScale", "MotionRandomScaleOverLife"},        // 96
    {"MotionRandomChangeTime", "MotionRandomChangeTimeOverLife"}, // 97
    {"MotionRandomRandomness", "MotionRandomRandomnessOverLife"}, // 98
}};

} // namespace

// The result points into the constant table, so it stays valid for the whole run and the caller
// must not free it. It does not say which part of a vector is animated: types 59 to 62 all give
// TargetSize, and a caller that needs the component must work it out from the type, 59 being the
// whole vector and 60, 61 and 62 its x, y and z.
const SEmitterParameterChannel* findEmitterParameterChannel(uint32_t type) {
    // Both bounds are checked before the subtraction below, which is unsigned: type 0 would wrap
    // round to a huge index instead of going negative.
    if (type < kFirstType || type > kLastType) {
        return nullptr;
    }
    // Type 67 gives index 35, the first SizeScale row with its gate SizeScaleOverLife; type 98
    // gives index 66, the last row.
    return &kChannels[type - kFirstType];
}

} // namespace vantor::collada
