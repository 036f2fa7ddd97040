// An iCloud document's contents from arbitrary bytes: its date is read only from a copy whose container
// passes its checks, and whatever the facts around it, a copy without a date never replaces the local
// save and an unwanted copy is always declined.
#include "tools/bundle/SampleSaveSealKey.h"
#include "Data/CSaveCipher.h"
#include "FuzzProperty.h"
#include "Save/SaveCopyDecision.h"
#include "Save/SaveFileContainer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

const CSaveCipher& CloudFuzzCipher() {
    static CSaveCipher* cipher = [] {
        auto* made = new CSaveCipher;
        made->Init(*ParseSaveSealKey(tools::kSampleSaveSealKey));
        return made;
    }();
    return *cipher;
}

} // namespace

int FuzzCloudDocument(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    CloudFuzzCipher();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<double> anyDate = ReadSaveCopyDate(bytes, false);
    const std::optional<double> cloudDate = ReadSaveCopyDate(bytes, true);
    RequireProperty(!anyDate || IsValidSaveContainer(bytes.substr(8)), "a date comes with a valid container");
    RequireProperty(!cloudDate || std::isfinite(*cloudDate), "a copy's date is a finite number");
    RequireProperty(cloudDate.has_value() == (anyDate.has_value() && std::isfinite(*anyDate)),
                    "both readings agree on a finite date");

    for (int facts = 0; facts < 8; ++facts) {
        SSaveCopyFacts copy;
        copy.loadNeeded = (facts & 1) != 0;
        copy.playerChoseICloud = (facts & 2) != 0;
        copy.cloudEmpty = size == 0;
        copy.cloudDate = cloudDate;
        copy.localDate = (facts & 4) != 0 ? anyDate : std::nullopt;
        const SSaveCopyDecision decision = DecideSaveCopy(copy);
        RequireProperty(copy.loadNeeded || decision.action == ESaveCopyAction::Decline, "an unwanted copy is declined");
        RequireProperty(decision.action != ESaveCopyAction::ReplaceLocal || copy.cloudDate.has_value(),
                        "only a valid copy replaces the local save");
    }
    return 0;
}
