#include "cli/CliCommon.h"

#include "cipher/cRijndael.h"
#include "cli/CliMain.h"
#include "cli/CliOutput.h"

#include <ostream>

void TellEngineMessages(cRijndael& cipher, std::ostream& err, std::function<void()> before) {
    cipher.SetNotifier([&err, before](const std::string& message) {
        if (before) before();
        std::string text;
        for (char c : message)
            if (c != '\r') text.push_back(c);
        Say(err, text);
    });
}

void RefuseLoss(const std::u16string& input, LossyInput what, const CliOptions& o) {
    if (o.lossy) return;
    if (const auto refusal = LossRefusal(input, what))
        throw CliFailure{CliExit::kRefused, *refusal};
}
