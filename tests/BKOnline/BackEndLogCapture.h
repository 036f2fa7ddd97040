#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"

#include <string>
#include <vector>

namespace bkonline_tests {

// The back-end log's one listener for every test of this program (the first registration is the one
// that stays, process-wide): it keeps the lines.
class BackEndLogCapture {
public:
    static void Install() {
        BKBaseLib::Log::AddLogListener(&Take);
        Lines().clear();
    }
    static std::vector<BKBaseLib::LogEvent>& Lines() {
        static std::vector<BKBaseLib::LogEvent> lines;
        return lines;
    }
    static bool Contains(const std::string& part) {
        for (const BKBaseLib::LogEvent& line : Lines()) {
            if (line.GetErrorMsg().find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    static void Take(BKBaseLib::EventDispatcher&, BKBaseLib::BKXEvent& event) {
        Lines().push_back(static_cast<BKBaseLib::LogEvent&>(event));
    }
};

} // namespace bkonline_tests
