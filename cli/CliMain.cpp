// zelvora-cli: the program's formats from a terminal or a script. Files go
// through the very FileEncryptOutcome/FileDecryptOutcome the program uses, and
// text through ArrayEncrypt/ArrayDecrypt and the grouped hexadecimal form of the
// data box, with the key bytes made by the program's own rule: what one side
// makes, the other opens.

#include "cli/CliMain.h"

#include "cipher/cRijndael.h"
#include "cli/CliCommon.h"
#include "cli/CliFileCommand.h"
#include "cli/CliKey.h"
#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "cli/CliTextCommand.h"
#include "common/FileIo.h"
#include "common/TextForms.h"

#include "ZelvoraVersion.h"

#include <ostream>

int RunZelvoraCli(const std::vector<std::string>& args, CliContext& context) {
    CliOptions o;
    if (const auto error = ParseCliOptions(args, o)) {
        SayUsageError(context.err, *error);
        return CliExit::kUsage;
    }
    if (o.help) {
        context.out << CliHelp();
        return CliExit::kOk;
    }
    if (o.version) {
        context.out << "zelvora-cli " ZELVORA_VERSION "\n";
        return CliExit::kOk;
    }

    try {
        FileIdentity keyFile;
        const std::u16string keyText = KeyText(o, context, keyFile);
        if (!KeyIsHexDigits(keyText, o.hexKey, o.keyBits)) RefuseLoss(keyText, LossyInput::Key, o);
        const std::vector<uint8_t> key = KeyBytesFromText(keyText, o.hexKey, o.keyBits);
        cRijndael cipher;
        cipher.SetCipherKey(key, o.keyBits);
        if (o.FileCommand()) return FileCommand(o, cipher, context, keyFile);
        return TextCommand(o, cipher, context);
    } catch (const CliFailure& f) {
        Say(context.err, f.message);
        return f.code;
    } catch (const std::exception& e) {
        Say(context.err, e.what());
        return CliExit::kFailed;
    }
}
