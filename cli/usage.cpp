/*
 * Builds the help text as a single string and hands it back, printing nothing itself. Two fixed
 * blocks of prose enclose a middle part made at run time from the table of listing formats, so a
 * row added to that table shows up in the option's value list and gets its own description line.
 * The fixed blocks come from constants and the loop only reads the table, so no state is kept
 * between calls and each call assembles the text afresh. The layout depends on one shared column:
 * the generated lines are indented by a constant, the prose by spaces typed to match it.
 */
#include "usage.h"

#include "options.h"
#include "engine/listing_formats.h"

#include <algorithm>
#include <cstddef>

namespace {

// Where an option's description starts.
constexpr std::size_t kHelpIndent = 25;

// Ends with an empty line, because the generated --format entry follows directly and is the first
// of the option list. The form names in the two --compare usages, and the sentences on each form's
// encoding and line endings, are typed here and do not come from the table: a new or renamed form
// needs them edited by hand.
const char kBeforeFormats[] =
    "Usage: tembrel-list [OPTION]... DIRECTORY [OUTPUT]\n"
    "  or:  tembrel-list --compare OLD [--format text|json|html]\n"
    "                    [--guess-moves] NEW [REPORT]\n"
    "  or:  tembrel-list --compare MANIFEST [--format text|json|html]\n"
    "                    [--extra] DIRECTORY [REPORT]\n"
    "Write a listing of the directory tree under DIRECTORY into the file OUTPUT\n"
    "('-', or no OUTPUT, for standard output), in one of the forms below.\n"
    "XML and text are Windows-1251 (or UTF-8) with lines ending in CR LF;\n"
    "JSON and HTML are UTF-8 with lines ending in LF. On a terminal\n"
    "the listing is in the terminal's encoding (UTF-8 where the locale is; the\n"
    "console's own on Windows) unless --encoding is given. An existing OUTPUT is\n"
    "replaced only by a finished (or stopped) listing: a failed run leaves it as\n"
    "it was.\n"
    "\n"
    "Options go before DIRECTORY. One-letter options run together (-Lx) and take\n"
    "their value attached or apart (-j4, -j 4); long ones take it after '=' or\n"
    "apart (--jobs=4, --jobs 4) and may be shortened while unambiguous.\n"
    "\n";

// Starts right after the last generated format line, which brings its own line break, so there is
// none at the top. Descriptions begin after 25 characters, the value of kHelpIndent, and changing
// that constant moves only the generated lines. An option too long for that column, such as "
// --rehash-older-than DAYS" with 26 characters, has its description on the next line. Limits and
// defaults are plain text: "1 to 64" repeats kMaxJobs and must be changed along with it. Exit
// statuses 130 and 143 follow the shell's custom of 128 plus the signal number, 2 for SIGINT and
// 15 for SIGTERM.
const char kAfterFormats[] =
    "  --encoding utf-8|windows-1251\n"
    "                         encoding of the listing (default: windows-1251,\n"
    "                         as the window program writes it, or on a\n"
    "                         terminal the terminal's); utf-8 keeps every name\n"
    "                         whole, and masks are then UTF-8 too\n"
    "  -j, --jobs N           read directories with N threads (1 to 64; default\n"
    "                         8 on Linux, 2 on Windows): the walk's own and N-1\n"
    "                         reading the directories it enters next; 1 reads\n"
    "                         one at a time. The listing is the same for every N.\n"
    "                         With --hash, also the threads that read files\n"
    "                         (without it: one a processor, one on a spinning disk)\n"
    "  --dirs-only            list directories only, no files\n"
    "  --no-default-excludes  start with no masks instead of BAK, TMP, TDS, ~*\n"
    "  --exclude MASK         also leave out files whose extension (without the\n"
    "                         dot) matches MASK; case-sensitive, '*' or one '?'\n"
    "                         as wildcard; may be repeated\n"
    "  -L, --follow-links     enter symbolic links to directories (on Linux they\n"
    "                         are listed as files and not entered unless this\n"
    "                         is given; on Windows links and junctions always\n"
    "                         are entered)\n"
    "  -x, --one-file-system  list, but do not enter, directories on another\n"
    "                         file system than DIRECTORY\n"
    "  --max-depth N          list entries down to N levels below DIRECTORY\n"
    "                         (1 to 1000000); directories at level N are\n"
    "                         listed, not entered\n"
    "  --sort name|none       each directory's entries by name (bytes, or UTF-16\n"
    "                         units on Windows), or as the system gives them\n"
    "                         (default: none)\n"
    "  --dirs-first           each directory's subdirectories before its files\n"
    "  --ignore GLOB          leave out entries whose whole name matches GLOB\n"
    "                         ('*', '?', '[...]'; case-sensitive); an ignored\n"
    "                         directory is not entered; may be repeated\n"
    "  --sizes                write each file's size in bytes\n"
    "  --times                write each entry's last-write time (ISO 8601,\n"
    "                         UTC, to the second): XML attributes size= and\n"
    "                         modified=, in the text form a comment after the\n"
    "                         line: // 1234 bytes, 2026-12-15T11:10:59Z\n"
    "  --hash sha256|xxh128   write each file's digest (lower-case hex): XML\n"
    "                         attribute sha256= or xxh128=, in the text form's\n"
    "                         comment, a JSON field; may be repeated (both are\n"
    "                         made in one read). Links not followed are not read;\n"
    "                         a file that cannot be read, or changes while it is\n"
    "                         read, gets none and is named on stderr (exit 3).\n"
    "                         The HTML page shows them and finds files by them;\n"
    "                         JSON also gets each file's size, time in ns,\n"
    "                         identity and reading time, for --reuse\n"
    "  --reuse OLD            with --hash: take the digests of the JSON listing\n"
    "                         OLD for files whose identity, size and time are\n"
    "                         OLD's, without reading them (UTF-8 names only)\n"
    "  --rehash-older-than DAYS\n"
    "                         with --reuse: read again the files whose digests\n"
    "                         are DAYS days old or older (0: every file)\n"
    "  --compare OLD          compare the JSON listing OLD with the JSON listing\n"
    "                         NEW (or the directory NEW, listed now with the\n"
    "                         details OLD holds) and write what was added (+),\n"
    "                         removed (-), changed (~) and moved (>) into\n"
    "                         REPORT, sorted by path, as text, (--format\n"
    "                         json) one JSON object a line, or (--format\n"
    "                         html) NEW's listing page with the changes\n"
    "                         marked and a filter to show only them; exit 0\n"
    "                         no difference, 1 differences,\n"
    "                         2 a listing unreadable, 3 a listing incomplete\n"
    "  --guess-moves          with --compare: files without a digest both\n"
    "                         listings hold are moved when size and time match\n"
    "                         (reported as >?)\n"
    "                         OLD may be a sha256sum or xxh128sum manifest and\n"
    "                         NEW a directory: only the files it names are\n"
    "                         read; missing (-), changed (~), unreadable (!)\n"
    "  --extra                with --compare MANIFEST DIRECTORY: files the\n"
    "                         manifest does not name are reported (+)\n"
    "  --summary              at the end, write \"N directories, M files\" (what\n"
    "                         the listing holds, DIRECTORY itself not counted)\n"
    "                         on stderr\n"
    "  -h, --help             show this help and exit\n"
    "  --version              show the version and exit\n"
    "  --                     end of options\n"
    "\n"
    "With --sizes --times a file's line is, in each form:\n"
    "  xml   <... value=\"a.txt\" size=\"12\" modified=\"2026-12-15T11:10:59Z\">\n"
    "  text  ... \"a.txt\" // 12 bytes, 2026-12-15T11:10:59Z\n"
    "  json  {\"type\": \"file\", \"name\": \"a.txt\", \"size\": 12,\n"
    "         \"modified\": \"2026-12-15T11:10:59Z\"}\n"
    "\n"
    "While stderr is a terminal a progress line shows the entries read so far.\n"
    "Ctrl-C or SIGTERM stops the walk: the listing is still closed properly and\n"
    "holds what was read until then; further signals in the next two seconds\n"
    "change nothing. A directory that cannot be read, or a link back to a\n"
    "directory above it, is listed empty and named on stderr.\n"
    "\n"
    "Exit status: 0 done, 1 listing failed, 2 bad command line, 3 written but\n"
    "incomplete (some directories could not be read), 130 stopped by Ctrl-C,\n"
    "143 stopped by SIGTERM.\n";

}  // namespace

// The --format option's lines are the table's: its names, then each form's
// own line.
std::string UsageText() {
    // Both strings are filled in one pass over the table, so the value list and the description
    // lines have the same order.
    std::string names;
    std::string lines;
    for (const ListingFormat& format : ListingFormats()) {
        // The separator goes in front of a name, and only once something is there already, so none
        // leads or trails: rows named xml and text, in that order, give "xml", then "xml|text".
        if (!names.empty()) names += '|';
        names += format.name;
        std::string name = format.name;
        // Pads the name to a column six wide so that the descriptions line up: "xml" gets three
        // spaces, "text" two. The size plus one is for longer names: one of six letters becomes
        // seven wide, which pushes its description out of line but still keeps a space before it.
        // Without that term, resize would cut a name longer than six.
        name.resize(std::max<std::size_t>(name.size() + 1, 6), ' ');
        // The indent is written once for each row, so a row's help has to be a single line; a line
        // break inside it would put the rest at the left margin. The text starts after 25 + 6 = 31
        // characters, which leaves 49 on a terminal 80 wide.
        lines += std::string(kHelpIndent, ' ') + name + format.help + "\n";
    }
    // The parentheses are needed: they make a std::string out of the --format line first, whereas
    // kBeforeFormats + "  --format " would add two character pointers and not compile. The value
    // list has a line to itself, so it can grow without moving the description below it. The
    // default is taken from kDefaultFormat, so the help follows when that constant changes.
    return kBeforeFormats + ("  --format " + names + "\n") + std::string(kHelpIndent, ' ') +
           "form of the listing (default: " + kDefaultFormat + "):\n" + lines + kAfterFormats;
}
