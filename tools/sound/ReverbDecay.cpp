/*
 * Measures decay on the energy remaining from each sample to the end, a curve that cannot rise, so
 * the first crossing of a level is well defined even when the response oscillates.
 */
#include "tools/sound/ReverbDecay.h"

#include <cmath>

namespace tools {

double DecayTimeSeconds(const std::vector<double>& response, float rate) {
    std::vector<double> energy(response.size() + 1, 0.0);
    for (size_t i = response.size(); i-- > 0;) {
        energy[i] = energy[i + 1] + response[i] * response[i];
    }
    // Energy is already squared amplitude, hence the division by 10: -5 dB is about 0.316 of the
    // total. A silent response crosses at once and gives 0 seconds.
    const auto crossing = [&](double db) {
        const double level = energy[0] * std::pow(10.0, db / 10.0);
        size_t i = 0;
        while (i < response.size() && energy[i] > level) {
            ++i;
        }
        return static_cast<double>(i) / rate;
    };
    // The fall between the two levels is 20 dB, a third of 60.
    return 3.0 * (crossing(-25.0) - crossing(-5.0));
}

} // namespace tools
