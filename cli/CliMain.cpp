// zelvora-cli: the program's formats from a terminal or a script. Files go
// through the very FileEncryptOutcome/FileDecryptOutcome the program uses (or
// format 2's engine), and text through ArrayEncrypt/ArrayDecrypt and the
// grouped hexadecimal form of the data box, with the key bytes made by the
// program's own rule: what one side makes, the other opens.

#include "cli/CliMain.h"
#include "cli/CliTexts.h"

#include "cipher/cRijndael.h"
#include "cli/CliCommon.h"
#include "cli/CliFileCommand.h"
#include "cli/CliInfo.h"
#include "cli/CliKey.h"
#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "cli/CliTextCommand.h"
#include "cli/StandardStreams.h"
#include "common/FileError.h"
#include "common/FileIo.h"
#include "common/TextForms.h"
#include "common/Utf8.h"

#include "ZelvoraVersion.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <ostream>
#include <utility>

int StandardOutputDelivered(CliContext& context) {
    // Standard output that was closed at the start holds the null device, which
    // takes everything: nothing would arrive, and nothing would say so.
    if (context.stdoutClosed)
        throw CliFailure{CliExit::kFileFailure,
                         std::string(kCannotWriteStandardOutput) + ": it is closed"};
    // The stream may say why through errno (a plain file buffer) or through the
    // file layer's FileError (a buffer over StandardOutput), passed on here.
    const auto mask = context.out.exceptions();
    std::string reason;
    bool failed = false;
    errno = 0;
    try {
        context.out.exceptions(std::ios::badbit);
        context.out.flush();
        failed = !context.out;
    } catch (const FileError& e) {
        failed = true;
        reason = FileProblemWords(e.Problem(), e.System());
    } catch (const std::ios::failure&) {
        failed = true;
    }
    const int error = errno;
    context.out.clear();
    context.out.exceptions(mask);
    if (!failed) return CliExit::kOk;
    if (reason.empty() && error != 0) reason = std::strerror(error);
    throw CliFailure{CliExit::kFileFailure,
                     kCannotWriteStandardOutput + (reason.empty() ? std::string() : ": " + reason)};
}

int RunZelvoraCli(const std::vector<std::string>& args, CliContext& context) {
    CliOptions o;
    if (const auto error = ParseCliOptions(args, o)) {
        SayUsageError(context.err, *error);
        return CliExit::kUsage;
    }

    try {
        // A script that asks for these reads them: a full disk or a closed pipe
        // is a failure, as it is for every other output.
        if (o.help) {
            context.out << CliHelp();
            return StandardOutputDelivered(context);
        }
        if (o.version) {
            context.out << "zelvora-cli " ZELVORA_VERSION "\n";
            return StandardOutputDelivered(context);
        }
        // Without a key: it only looks.
        if (o.command == "info") return InfoCommand(o, context);
        CliKey key(o, context);
        if (o.FileCommand()) return FileCommand(o, key, context);
        return TextCommand(o, key, context);
    } catch (const CliFailure& f) {
        Say(context.err, f.message);
        return f.code;
    } catch (const FileError& e) {
        Say(context.err, FileFailureWords(e));
        return CliExit::kFileFailure;
    } catch (const std::exception& e) {
        Say(context.err, e.what());
        return CliExit::kFailed;
    }
}

int RunZelvoraCliOnStandardStreams(const std::vector<std::string>& args,
                                   std::vector<OpenStream> inherited,
                                   const ClosedStandardStreams& closed) {
    // A non-blocking pipe is waited on, not taken as ended.
    StandardInputBuffer inBuffer;
    StandardOutputBuffer outBuffer;
    std::istream in(&inBuffer);
    std::ostream out(&outBuffer);
    CliContext context{
        in, out, std::cerr, [] { return AskKeyOnTerminal("Key: "); }, StderrIsTerminal(), true};
    context.stdinClosed = closed.in;
    context.stdoutClosed = closed.out;
    context.inherited = std::move(inherited);
    const int code = RunZelvoraCli(args, context);
    out.flush();
    return code;
}
