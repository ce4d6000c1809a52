/*
 * Turns the argument list into a CliOptions and builds the --help text, both from one table of
 * options, so that a row added there is parsed and listed at once. Parsing goes in two steps: a
 * scan hands each option's value to its row's function, then the finished set is checked for
 * combinations that make no sense, since a command may stand after its options. Mistakes come back
 * as a message and success as nullopt. The format 2 refusals are a function of their own that
 * looks at the options alone. The help is put together whole before its code page marks are
 * replaced.
 */
#include "cli/CliOptions.h"

#include "cli/LossRefusal.h"

#include <string_view>

namespace {

// What an option does with its value (empty for a switch): nothing when it
// takes it, otherwise what is wrong with it.
using Apply = std::optional<std::string> (*)(CliOptions&, const std::string& value);

// One row of the option table. ParseCliOptions uses the names, valueName, valueMissing and apply;
// CliHelp uses name, valueName and help. The views point into string literals, so they hold for
// the whole run.
struct Option {
    // Compared whole, with its dashes: abbreviations such as --key are not taken.
    std::string_view name;
    // Used for matching only; CliHelp prints the long name alone.
    std::string_view shortName;  // or empty
    // Shown after the name in --help; empty for a switch, which takes no value.
    std::string_view valueName;
    // Said when the value is missing at the end of the command line.
    std::string_view valueMissing;
    // Lines of --help, the first beside the name.
    std::string_view help;
    // A plain function pointer, which a lambda without captures turns into; that lets the whole
    // table be constexpr. An apply sees one option at a time, so a rule that involves the command
    // or another option belongs after the scan in ParseCliOptions.
    Apply apply;
};

// The order here is the order in --help. A new option that shapes the key also needs adding by
// hand to the info check in ParseCliOptions and, if format 2 has no use for it, to
// Format1OnlyOptionRefusal: neither of them walks this table.
constexpr Option kOptions[] = {
    {"--key-bits", "", "128|192|256", "--key-bits needs a value: 128, 192 or 256",
     "key size (default 128)",
     [](CliOptions& o, const std::string& v) -> std::optional<std::string> {
         // Compared as text, not as a number, so "0128" or "128x" is refused too, and the stoi
         // below sees nothing it could throw on.
         if (v != "128" && v != "192" && v != "256")
             return "--key-bits must be 128, 192 or 256, not '" + v + "'";
         o.keyBits = std::stoi(v);
         // Kept apart from the value, since 128 is also the default: --key-bits 128 together with
         // --format 2 is refused although it changes nothing.
         o.keyBitsGiven = true;
         return std::nullopt;
     }},
    {"--format", "", "1|2", "--format needs a value: 1 or 2",
     "encrypt-file and encrypt-text: the format written.\n"
     "1 (the default) is the .dvp format. 2 makes the key\n"
     "of the key text as typed (UTF-8, nothing cut or\n"
     "converted) with Argon2id and a random salt, and\n"
     "seals every chunk, so that a wrong key and any\n"
     "change are told for certain; --key-bits, --hex-key\n"
     "and --lossy have no meaning there and are refused.\n"
     "Decryption tells the format by the first 16 bytes",
     [](CliOptions& o, const std::string& v) -> std::optional<std::string> {
         // Only these two exact strings pass, so the choice below needs no third case.
         if (v != "1" && v != "2") return "--format must be 1 or 2, not '" + v + "'";
         o.format = v == "2" ? 2 : 1;
         // Marks that the option was typed, whatever its value: --format 1 with decrypt-file is
         // refused though 1 is the default.
         o.formatGiven = true;
         return std::nullopt;
     }},
    {"--hex-key", "", "", "",
     "the key is exactly key-bits/4 hexadecimal digits (32 at\n"
     "128 bits), which are the key bytes; one leading 0x, and\n"
     "spaces, ':' or '-' between bytes, may stand with them.\n"
     "Any other count, or anything else, is refused (exit 3),\n"
     "where the program's hex mode would take it as text",
     [](CliOptions& o, const std::string&) -> std::optional<std::string> {
         // Only noted here. The digits are counted once the key is read (HexKeyDigits), because
         // --key-bits may still follow on the command line and the key's text is not known yet.
         o.hexKey = true;
         return std::nullopt;
     }},
    {"--key-file", "", "PATH", "--key-file needs a file name",
     "the key is the first line of PATH (UTF-8, or UTF-16\n"
     "with its byte-order mark; the line ending and a\n"
     "leading byte-order mark not counted). Reading stops\n"
     "at the first line end; a line over 4,096 bytes, or\n"
     "one with control characters (a file of raw bytes),\n"
     "is refused, as is UTF-16 with half a character (an\n"
     "unpaired surrogate, an odd last byte). A terminal as\n"
     "PATH is asked without echo. OUT may not be the key\n"
     "file, nor PATH the data's own stream: standard input\n"
     "(by any name) when the data comes from it, or IN.",
     [](CliOptions& o, const std::string& v) -> std::optional<std::string> {
         // Reached by --key-file= or an empty quoted argument; valueMissing covers only an option
         // that ends the command line.
         if (v.empty()) return "--key-file needs a file name";
         // Given twice, the last one counts. The file is not touched during parsing; KeyText opens
         // it later.
         o.keyFile = v;
         return std::nullopt;
     }},
    {"--force", "", "", "",
     "decrypt-file: write the decrypted bytes even when the key\n"
     "looks wrong (exit 5 all the same), but only to a name\n"
     "where no file exists yet. Format 1 only: a format 2\n"
     "input with --force is refused before any work",
     [](CliOptions& o, const std::string&) -> std::optional<std::string> {
         // Whether the command allows it is checked after the scan, because the command may come
         // later than this option.
         o.force = true;
         return std::nullopt;
     }},
    {"--lossy", "", "", "",
     "go on with a key or text that CODE-PAGE cannot\n"
     "hold whole (its missing characters become '?' or\n"
     "look-alikes)",
     [](CliOptions& o, const std::string&) -> std::optional<std::string> {
         o.lossy = true;
         return std::nullopt;
     }},
    {"--help", "-h", "", "", "this text",
     [](CliOptions& o, const std::string&) -> std::optional<std::string> {
         // Does not end the scan: with --help --nonsense the unknown option is still reported, and
         // no help is printed.
         o.help = true;
         return std::nullopt;
     }},
    {"--version", "", "", "", "the program's version",
     [](CliOptions& o, const std::string&) -> std::optional<std::string> {
         // When --help is given as well, the help wins, because RunZelvoraCli asks for it first.
         o.version = true;
         return std::nullopt;
     }},
};

// Looks a name up by exact match and gives nullptr when no row has it. The pointer leads into the
// static table, so it stays valid. The test for an empty shortName keeps rows without a short form
// from matching an empty name.
const Option* FindOption(std::string_view name) {
    for (const Option& option : kOptions)
        if (name == option.name || (!option.shortName.empty() && name == option.shortName))
            return &option;
    return nullptr;
}

// Printed first by CliHelp. It ends with the heading of the option list, so the table's rows must
// follow it directly.
constexpr std::string_view kCommands =
    "usage: zelvora-cli COMMAND [OPTIONS] [IN OUT]\n"
    "\n"
    "commands:\n"
    "  encrypt-file IN OUT   encrypt file IN into OUT (.dvp, or --format 2)\n"
    "  decrypt-file IN OUT   decrypt IN, of either format, into OUT\n"
    "                        IN may be - for standard input, OUT - for standard output\n"
    "  encrypt-text          standard input to grouped hexadecimal on standard output\n"
    "  decrypt-text          grouped hexadecimal on standard input to text on standard output\n"
    "  info FILE             what FILE (or - for standard input) is, without its key:\n"
    "                        format 1 or 2 and its settings, as key: value lines\n"
    "\n"
    "options (before or after the file names):\n";

// Printed after the option rows. The system mark is joined straight to the end of a sentence: its
// replacement brings its own leading line break, and where the replacement is empty no gap is
// left.
constexpr std::string_view kDetails =
    "\n"
    "Without --key-file the key is asked for on the terminal, without echo. The key\n"
    "is never taken from the command line, where other users and the shell history\n"
    "would see it. A terminal whose locale is GBK, GB2312 or GB18030 is read as code\n"
    "page 936, any other as UTF-8. Ctrl+C, SIGTERM or SIGHUP at the prompt give the\n"
    "terminal its echo back and end with 128 + the signal. Key text becomes\n"
    "CODE-PAGE bytes exactly as in the program, so files and text made by\n"
    "either open in the other.SYSTEM-CODE-PAGE\n"
    "\n"
    "Only the first key-bits/8 of the key's bytes count: 16 at 128 bits (sixteen\n"
    "ASCII characters, or eight Chinese ones), 24 at 192, 32 at 256. Keys that\n"
    "differ only after them are the same key, and open each other's files; each\n"
    "time a longer key is used a note on standard error says so.\n"
    "\n"
    "A key, or a text to encrypt, with characters that CODE-PAGE\n"
    "cannot hold is refused (exit 3) with the first of them and its position, since\n"
    "they would become '?' or a look-alike: the key would be a different, weaker key\n"
    "and the text would not come back. --lossy uses them as they come out all the\n"
    "same.\n"
    "\n"
    "Text is UTF-8, taken and given byte for byte: nothing is added or removed at the\n"
    "end (echo adds a line break; printf '%s' does not). Decrypted text ends before\n"
    "its first NUL, as in the program's data box: the zero padding goes, and so does\n"
    "whatever followed a NUL inside the text. Text goes through a chunk (256 KiB)\n"
    "at a time, so any size fits in memory; a refusal found past the first chunk\n"
    "(a character that is lost, bytes that are not UTF-8, a ciphertext that is no\n"
    "whole number of blocks) comes when output has gone, and it says how much.\n"
    "\n"
    "Files: IN is read to its end, so a pipe gives all its bytes; a file that another\n"
    "program writes into while it is read is refused (its size or times moved), as\n"
    "the result would mix old and new bytes. Files of /proc and /sys are read as\n"
    "streams. A named pipe nobody writes into is given up after 5 seconds. A disk or\n"
    "partition (a block device) is read like a file; a character device other than\n"
    "a terminal is refused (/dev/zero and /dev/urandom never end). OUT is written\n"
    "to a temporary file beside it that nobody else can read, which replaces OUT\n"
    "only once complete and on the disk; on POSIX systems it then takes on the old\n"
    "OUT's mode, owner, group, access list and extended attributes, and a note says\n"
    "what could not be kept (another user's file becomes yours; other hard links of\n"
    "the old OUT keep the old content). A stop that comes once OUT has begun to take\n"
    "its place waits until it is in place, and is then told as written. On any\n"
    "failure, on Ctrl+C, or when the process is killed, an existing OUT is left as\n"
    "it was. A symbolic link as OUT is written through: the file it leads to is\n"
    "replaced; not a link another user made in a shared sticky folder such as /tmp.\n"
    "OUT that is a folder, device, pipe or socket is refused. Decrypting a file onto\n"
    "itself (under any name or link) is refused: with a wrong key the only copy\n"
    "would be lost. Standard output (-) gets the bytes as they are made, with no\n"
    "temporary file: after a failure part of the output may already be out. A file\n"
    "named - is given as ./-.\n"
    "\n"
    "The program's own streams by name: OUT that leads to standard output in any\n"
    "way (/dev/stdout, /dev/fd/1, /proc/self/fd/1, or the file that > or >> opened\n"
    "for it) is -: written as a stream, appended to where the shell opened it so,\n"
    "never replaced. OUT that leads to standard error or another descriptor the\n"
    "program was started with open for writing (/dev/stderr, /dev/fd/3, OUT log\n"
    "with 2>>log) is refused (exit 3) and left as it is: give - as OUT and redirect\n"
    "standard output there. IN that leads to standard input (/dev/stdin) is read as\n"
    "- when that is a pipe, socket or terminal, and by its name when it is a file.\n"
    "\n"
    "A wrong key in format 1: the last block of a .dvp file holds the number of\n"
    "bytes in it and zeros before that number. When it decrypts to anything else,\n"
    "the key (or key size) is wrong, and nothing is written (exit 5); about one\n"
    "wrong key in 255 slips through. An ordinary file's last block is tested before\n"
    "anything else, so this costs nothing however large the file. Standard input is\n"
    "tested when it ends: to a file, nothing is written; to standard output (-) the\n"
    "last chunk (up to 4,000,000 bytes) is held back, but every byte before it has\n"
    "already gone out, and the message says how many. A format 1 text (decrypt-text)\n"
    "has no such block, and a wrong key there cannot be told.\n"
    "\n"
    "Format 2 (--format 2 to encrypt; read whenever IN or the text begins with its\n"
    "16-byte mark): the key is the key text exactly as typed, as UTF-8 (a key file's\n"
    "first line without its line end), with no code page, cutting or key size. The\n"
    "key is derived once per command with Argon2id (a fraction of a second, on\n"
    "purpose), and checked before any output exists: a wrong key is certain (exit 5,\n"
    "nothing written, --force refused). Every chunk of the data is sealed; a\n"
    "changed, cut or reordered file is refused at the first chunk that fails (exit\n"
    "6) and nothing is written, or, to standard output, the chunks before it have\n"
    "gone out and the message says how many bytes. A format 2 text is the same bytes\n"
    "marked as text, in the grouped hexadecimal form; it keeps every character\n"
    "(UTF-8). One that holds bytes instead (made in the window's hex mode) is given\n"
    "back as hexadecimal digits, every byte kept. The text commands hold a format 2\n"
    "text's bytes in memory, whole: nothing goes out before every chunk has passed\n"
    "its check. info FILE tells, without the key, which format a file is and, for\n"
    "format 2, its settings.\n"
    "\n"
    "exit codes:\n"
    "  0  done. A .dvp file has no integrity check: for decrypt-file, 0 does not\n"
    "     prove that the file was whole or unchanged (one cut short just after a\n"
    "     block whose plaintext was all zero bytes, or changed inside, decrypts\n"
    "     without a word); for a format 2 input it does. info: FILE was described\n"
    "  1  unforeseen failure\n"
    "  2  wrong command line, or no key (no --key-file and no terminal); also an\n"
    "     option that format 2 has no use for, once IN is found to be format 2\n"
    "  3  refused: empty key or none typed (the input ended), key file or typed\n"
    "     key not text, --hex-key not exactly key-bits/4 digits, key file that is\n"
    "     the data's own stream, key or text that CODE-PAGE cannot\n"
    "     hold (without --lossy), no data, text not hexadecimal,\n"
    "     ciphertext length not a multiple of 16, decrypting a file onto itself,\n"
    "     OUT that is the key file, standard error or another open descriptor;\n"
    "     nothing written\n"
    "  4  a file or standard output could not be read or written (the message\n"
    "     names it and why)\n"
    "  5  wrong key or key size: the last block is not what the right key gives;\n"
    "     or, under the right key, a .dvp file that was cut short or damaged.\n"
    "     Nothing is written; with --force the decrypted bytes are written to an\n"
    "     OUT that did not exist (an existing OUT is kept, and the message says so).\n"
    "     Format 2: the key is wrong, certainly; nothing is written\n"
    "  6  format 2 input changed or damaged: a chunk that fails its check (the\n"
    "     message names it, counting from 1), a file cut short or lengthened, or a\n"
    "     header that is damaged or made by a newer program. Nothing is written\n"
    "     (to standard output: the message says how many bytes had gone out)\n"
    "  128+N  stopped by signal N: 130 for Ctrl+C (also Ctrl+Break on Windows),\n"
    "     143 for SIGTERM, 129 for SIGHUP, at the key prompt or during the work;\n"
    "     the temporary file is removed and an\n"
    "     existing OUT is left as it was. A stop that came too late to keep OUT\n"
    "     from being written is said so, with the exit code of the work done\n"
    "\n"
    "On a terminal, the file commands show on standard error how far they are,\n"
    "how fast and how long is left; nothing when standard error is not a terminal.\n";

// Stand in the texts above for the code page's name and, on a Windows set to
// a code page other than 936, for what that means: the help names the code
// page really used, as the refusals do.
constexpr std::string_view kCodePageMark = "CODE-PAGE";
// Ends with the text of kCodePageMark, so the order in which CliHelp replaces the two matters.
constexpr std::string_view kSystemCodePageMark = "SYSTEM-CODE-PAGE";

// Where an option's help starts: past the longest "--name VALUE" and two spaces.
constexpr size_t kHelpColumn = 26;

}  // namespace

// Fills o from args and returns nullopt, or returns the message for the first mistake found. It
// expects a freshly made o, since it adds to files and takes an empty command to mean that none
// was seen yet. After an error o is partly filled and not to be used.
std::optional<std::string> ParseCliOptions(const std::vector<std::string>& args, CliOptions& o) {
    // Set by "--": everything after it is a command or file name, even with a leading dash. In
    // encrypt-file -- -a -b the files are -a and -b.
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The size test lets a lone "-" through as a file name, which is how the standard streams
        // are given, and keeps arg[0] from being read on an empty argument.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            // The command is found by position among the names, not among all arguments: in
            // --key-bits 256 encrypt-file a b it is encrypt-file, and a and b go to files.
            if (o.command.empty())
                o.command = arg;
            else
                o.files.push_back(arg);
            continue;
        }
        // Tested before the table lookup, which would report it as unknown. Only the first one is
        // swallowed; a second "--" is taken as a name by the branch above.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // --name=value and --name value are the same.
        std::string name = arg;
        // Optional rather than an empty string, so that --key-file= (a value, but empty) is told
        // apart from --key-file (value still to come).
        std::optional<std::string> value;
        const auto eq = arg.find('=');
        // Only long options are split, so -h=1 stays whole and matches nothing. The cut is at the
        // first '=', which leaves later ones to the value: --key-file=a=b gives the name
        // --key-file and the value a=b.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        // The lookup uses the part before '=', while the message below quotes the argument as it
        // was typed.
        const Option* option = FindOption(name);
        // A switch given a value is not that switch.
        if (!option || (option->valueName.empty() && value)) return "unknown option '" + arg + "'";
        if (!option->valueName.empty() && !value) {
            // Stops before the next argument is read past the end of args.
            if (i + 1 == args.size()) return std::string(option->valueMissing);
            // The next argument is the value whatever it looks like: --key-file --force reads the
            // key from a file named --force. Moving i on keeps the scan from meeting the value
            // again as an option or a name.
            value = args[++i];
        }
        // A switch gets an empty string, which its function ignores. The first value that is
        // refused ends the scan.
        if (auto error = option->apply(o, value.value_or(std::string()))) return error;
    }
    // Comes before the checks on commands and files, so that --help or --version alone is enough
    // and an incomplete command line beside them does not matter.
    if (o.help || o.version) return std::nullopt;
    // An empty argument list ends here too, as the scan then has nothing to go through.
    if (o.command.empty()) return "no command given";
    const bool textCommand = o.command == "encrypt-text" || o.command == "decrypt-text";
    // Settled completely in this block, because the checks below would call info an unknown
    // command.
    if (o.command == "info") {
        // A lone "-" counts as the one name, since the scan put it among the files.
        if (o.files.size() != 1)
            return std::string(
                "info needs one file name, FILE (- for "
                "standard input)");
        // It reads no key, so nothing that shapes one is taken without a word.
        if (o.keyFile || o.keyBitsGiven || o.formatGiven || o.hexKey || o.lossy || o.force)
            return std::string("info takes no key and no options: it only looks at FILE");
        return std::nullopt;
    }
    if (!o.FileCommand() && !textCommand) return "unknown command '" + o.command + "'";
    const bool encrypt = o.command == "encrypt-file" || o.command == "encrypt-text";
    // Later code relies on this count: RefuseKeyFileThatIsTheData reads files[0] without looking
    // at the size.
    if (o.FileCommand() && o.files.size() != 2)
        return o.command + " needs two file names, IN and OUT";
    if (textCommand && !o.files.empty())
        return o.command + " reads standard input and takes no file names";
    // Together with the next check this means that --force and --format 2 cannot both get past
    // here: one needs decrypt-file, the other an encrypting command.
    if (o.force && o.command != "decrypt-file") return "--force is for decrypt-file only";
    if (o.formatGiven && !encrypt)
        return "--format is for encrypting: " + o.command +
               " tells the format by the first 16 bytes of its input";
    // Only the encrypting commands get this far with format 2. For decryption the format is known
    // only once the input has been looked at, so nothing can be refused on its account here.
    if (o.format == 2)
        if (auto refusal = Format1OnlyOptionRefusal(o)) return refusal;
    return std::nullopt;
}

// Gives the refusal for the first option set that format 2 has no use for, or nullopt when there
// is none. It does not look at o.format: the caller must already know that format 2 is what is
// being worked on. With several such options only one is named, in the order of the tests.
std::optional<std::string> Format1OnlyOptionRefusal(const CliOptions& o) {
    // Tests that the option was typed, not its value, because keyBits holds a number in either
    // case.
    if (o.keyBitsGiven)
        return std::string(
            "--key-bits has no meaning for format 2: its key is always made of "
            "the whole key text by Argon2id");
    if (o.hexKey)
        return std::string(
            "--hex-key has no meaning for format 2: its key is the key text "
            "itself, as typed (UTF-8), hexadecimal digits or not");
    if (o.lossy)
        return std::string(
            "--lossy has no meaning for format 2: its key and text are UTF-8, "
            "and no character is lost");
    // Not reached from ParseCliOptions, which has turned --force away from the encrypting commands
    // by then; it answers a caller that learned the format from the input to be decrypted.
    if (o.force)
        return std::string(
            "--force has no meaning for format 2: a wrong key is told for "
            "certain there, before anything is decrypted, and the bytes it "
            "would give are noise");
    return std::nullopt;
}

// Joins kCommands, the option rows and kDetails, then puts the code page's name in place of the
// marks. The replacing works on the finished text, so marks in an option's help, such as that of
// --lossy, are covered as well.
std::string CliHelp(uint32_t codePage) {
    std::string help(kCommands);
    for (const Option& option : kOptions) {
        std::string head = "  ";
        head += option.name;
        if (!option.valueName.empty()) (head += ' ') += option.valueName;
        // Pads with spaces, but would also cut a longer head. The longest now is "  --key-bits
        // 128|192|256" with 24 characters, which leaves the two spaces before column 26; a longer
        // name or value name needs a larger kHelpColumn.
        head.resize(kHelpColumn, ' ');
        std::string_view lines = option.help;
        // The option's name stands beside its first help line only; the lines after it get blanks
        // of the same width, so the texts line up.
        for (bool first = true; !lines.empty(); first = false) {
            // On the last line this is npos, and substr(0, npos) then takes all that is left. Help
            // texts therefore need no line break at their end.
            const auto end = lines.find('\n');
            help += first ? head : std::string(kHelpColumn, ' ');
            help += lines.substr(0, end);
            help += '\n';
            // The npos case must be kept apart: npos + 1 wraps round to 0, so substr would give
            // the same last line again and the loop would not end.
            lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
        }
    }
    help += kDetails;
    // Starts with a line break and ends without one, to fit where its mark stands in kDetails. For
    // 936 it is empty, and the mark just disappears.
    const std::string systemNote =
        codePage == 936 ? std::string()
                        : "\nThis Windows is set to " + CodePageName(codePage) +
                              ",\nwhich keys and text use, as the program's window does here. "
                              "Zelvora is made\nfor code page 936 (GBK): a key or text beyond "
                              "ASCII gives other bytes than on a\nChinese Windows.";
    // Must run before the loop below: replacing CODE-PAGE first would also hit the end of
    // SYSTEM-CODE-PAGE and leave "SYSTEM-" with a code page name behind it. Each round searches
    // from the start again, so a replacement must not contain the mark itself, or the loop would
    // go on for ever.
    for (size_t at; (at = help.find(kSystemCodePageMark)) != std::string::npos;)
        help.replace(at, kSystemCodePageMark.size(), systemNote);
    for (size_t at; (at = help.find(kCodePageMark)) != std::string::npos;)
        help.replace(at, kCodePageMark.size(), CodePageName(codePage));
    return help;
}
