// quillmar-cli recording audio|video [settings] -- VALUE UNIT: the recording size calculators.
// Settings are read as typed, like the page's boxes; VALUE is typed into UNIT's row and Enter
// pressed. The output is that of "units" plus the two rates in bytes per second.
#include "cli/WebCli.h"
#include "toolkit/Misc.h"
#include "tools/UnitGrid.h"

#include <cstdio>

namespace {

// Printed by Fail after each argument error.
constexpr const char *kUsage =
    "audio [--rate TEXT] [--precision 8|12|16|20|24|32] [--channels mono|stereo] [--mp3 BITRATE]\n"
    "               | video [--width TEXT] [--height TEXT] [--fps TEXT] [--color rgb|gray|cmyk]\n"
    "                 [--video-bitrate TEXT] [--audio-bitrate TEXT] [--audio]\n"
    "               [--format json|tsv] -- VALUE UNIT";

// Prints the message and the usage to stderr and returns 2.
int Fail(const std::string &message) {
    std::fprintf(stderr, "quillmar-cli recording: %s\nusage: quillmar-cli recording %s\n", message.c_str(), kUsage);
    return 2;
}

int RunRecording(const qm::cli::GlobalOptions &, std::vector<std::string> args) {
    qm::UnitGrid grid;
    // The default format here is json, unlike the tsv default of the search commands.
    std::string format = "json";
    // These record which calculator's settings were given. They are checked only once the
    // audio|video word is known, because options may come before that word.
    bool audioOnly = false, videoOnly = false;
    std::vector<std::string> words;
    const std::string error = qm::cli::SplitArguments(
        args,
        {"--rate", "--precision", "--channels", "--mp3", "--width", "--height", "--fps", "--color", "--video-bitrate",
         "--audio-bitrate", "--format"},
        {"--audio"},
        [&](const std::string &a, const std::string &v) -> std::string {
            // Both references point into the grid, so each setting is written straight into the
            // settings the grid's calculators read.
            qm::AudioSettings &au = grid.audio;
            qm::VideoSettings &vi = grid.video;
            if (a == "--format") {
                format = v;
                return "";
            }
            // Every option except --format is sorted into one side: the four audio options mark
            // audioOnly, and all others, including the --audio flag, mark videoOnly.
            const bool audio = a == "--rate" || a == "--precision" || a == "--channels" || a == "--mp3";
            (audio ? audioOnly : videoOnly) = true;
            if (a == "--rate") au.rate = v;
            else if (a == "--precision") {
                bool known = false;
                // A precision is accepted only when it matches one of kAudioPrecisions as plain
                // decimal text: "16" matches 16, but "016" does not.
                for (int bits : qm::kAudioPrecisions)
                    if (v == std::to_string(bits)) au.bitsPerSample = bits, known = true;
                if (!known) return "unknown precision " + v;
            } else if (a == "--channels") {
                if (v == "mono") au.channels = 1;
                else if (v == "stereo") au.channels = 2;
                else return "unknown channels " + v;
            } else if (a == "--mp3") au.mp3Bitrate = qm::Atol(v);
            else if (a == "--width") vi.width = v;
            else if (a == "--height") vi.height = v;
            else if (a == "--fps") vi.fps = v;
            else if (a == "--color") {
                bool known = false;
                // Colors are matched without regard to case against each depth's caption, and
                // bytesPerPixel is taken from the matching entry.
                for (const auto &c : qm::kColorDepths)
                    if (qm::SameTextNoCase(v, c.caption)) vi.bytesPerPixel = c.bytesPerPixel, known = true;
                if (!known) return "unknown color " + v;
            } else if (a == "--video-bitrate") vi.videoBitrate = v;
            else if (a == "--audio-bitrate") vi.audioBitrate = v;
            else if (a == "--audio") vi.withAudio = true;
            return "";
        },
        words);
    if (!error.empty()) return Fail(error);
    if (format != "json" && format != "tsv") return Fail("unknown format " + format);
    // Exactly three words are needed: the calculator, the value and the unit.
    if (words.size() != 3 || (words[0] != "audio" && words[0] != "video")) return Fail("expected audio|video VALUE UNIT");
    const bool audio = words[0] == "audio";
    // Settings of the other calculator are refused. For example, "audio --width 640 ... 1 MB"
    // fails, because --width marked videoOnly.
    if (audio ? videoOnly : audioOnly) return Fail("settings of the other calculator");
    grid.SelectCategory(audio ? qm::kAudioCategory : qm::kVideoCategory);
    // FindRowByPrefix returns -2 when the prefix fits several units and another negative value
    // when it fits none. The error then lists the category's row names.
    const int row = grid.FindRowByPrefix(words[2]);
    if (row < 0)
        return Fail(std::string(row == -2 ? "more than one unit begins with \"" : "no unit \"") + words[2] + "\" in " +
                    qm::UnitCategories()[size_t(grid.Category())].caption + " (units: " + grid.RowNames() + ")");
    // The typed prefix is replaced by the unit's full name, so the output names the unit the way
    // the grid does.
    words[2] = grid.Rows()[size_t(row)].name;  // the name as the grid shows it
    // Setting the value and then converting from that row mirrors typing into the row and pressing
    // Enter.
    grid.SetValue(row, words[1]);
    grid.ConvertFrom(row, 1);
    // The two rates come from the calculator's settings, not from the value typed into the grid.
    const qm::RecordingRates rates = audio ? qm::AudioRates(grid.audio) : qm::VideoRates(grid.video);
    std::string out;
    if (format == "json") {
        out = qm::UnitGridJson(grid, words[2], words[1]) + ", \"rates\": {\"raw\": " + std::to_string(rates.raw) +
              ", \"compressed\": " + std::to_string(rates.compressed) + "}}\n";
    } else {
        out = qm::UnitGridTsv(grid) + "raw rate\t" + std::to_string(rates.raw) + "\ncompressed rate\t" +
              std::to_string(rates.compressed) + "\n";
    }
    // The whole output string is written in one call.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

qm::cli::CommandRegistration registration("recording", "audio|video [SETTINGS] [--format json|tsv] -- VALUE UNIT",
                                          RunRecording);

}  // namespace
