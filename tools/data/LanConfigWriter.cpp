/*
 * Builds the configuration text line by line, leaving out the lines for an empty destination list
 * and for a host that is not online.
 */
#include "tools/data/LanConfigWriter.h"

namespace tools {

std::string LanConfigText(uint16_t port, const std::vector<std::string>& discovery, bool hostsOnline) {
    std::string text = "port=" + std::to_string(port) + "\n";
    if (!discovery.empty()) {
        text += "discovery=";
        for (size_t i = 0; i < discovery.size(); ++i) {
            // The comma goes before every destination but the first: "a:1" and "b:2" give
            // "discovery=a:1,b:2".
            text += (i == 0 ? "" : ",") + discovery[i];
        }
        text += "\n";
    }
    if (hostsOnline) {
        text += "host=online\n";
    }
    return text;
}

} // namespace tools
