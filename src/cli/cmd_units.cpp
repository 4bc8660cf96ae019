// quillmar-cli units: the unit-conversion grid without a window.
//   units --list                              every category with its units, in list order
//   units --category NAME -- VALUE UNIT       VALUE typed into UNIT's row, then Enter
#include "cli/WebCli.h"
#include "tools/UnitGrid.h"

#include <cstdio>

namespace {

constexpr const char *kUsage = "--list | --category NAME [--format json|tsv] -- VALUE UNIT";

// Writes the message and usage to stderr and returns 2 for every argument error.
int Fail(const std::string &message) {
    std::fprintf(stderr, "quillmar-cli units: %s\nusage: quillmar-cli units %s\n", message.c_str(), kUsage);
    return 2;
}

// One grid is reused for all categories: SelectCategory(i) replaces its rows, so each object lists
// that category's unit names in grid order. Categories go from index 0 to kUnitCategoryCount − 1
// of UnitCategories().
std::string ListJson() {
    qm::UnitGrid grid;
    std::string out = "[";
    for (int i = 0; i < qm::kUnitCategoryCount; ++i) {
        grid.SelectCategory(i);
        // A comma and newline come before every object except the first, which keeps the array
        // valid JSON.
        out += i ? ",\n  {\"category\": " : "\n  {\"category\": ";
        qm::AppendJsonString(out, qm::UnitCategories()[size_t(i)].caption);
        out += ", \"units\": [";
        for (size_t r = 0; r < grid.Rows().size(); ++r) {
            if (r) out += ", ";
            qm::AppendJsonString(out, grid.Rows()[r].name);
        }
        out += "]}";
    }
    return out + "\n]\n";
}

// The global options are not used. With --list, every unit is printed. Otherwise one value is
// converted within one category.
int RunUnits(const qm::cli::GlobalOptions &, std::vector<std::string> args) {
    bool list = false;
    std::string category, format = "json";
    std::vector<std::string> words;
    const std::string error = qm::cli::SplitArguments(
        args, {"--category", "--format"}, {"--list"},
        [&](const std::string &a, const std::string &v) -> std::string {
            if (a == "--list") list = true;
            else if (a == "--category") category = v;
            else if (a == "--format") format = v;
            return "";
        },
        words);
    if (!error.empty()) return Fail(error);
    if (format != "json" && format != "tsv") return Fail("unknown format " + format);
    if (list) {
        // --list rejects positional words and --category, but --format is still honoured.
        if (!words.empty() || !category.empty()) return Fail("--list takes nothing else");
        std::string out;
        if (format == "json") {
            out = ListJson();
        } else {
            qm::UnitGrid grid;
            for (int i = 0; i < qm::kUnitCategoryCount; ++i) {
                grid.SelectCategory(i);
                // TSV listing: one line per unit, made of the category caption, a tab, and the
                // unit name.
                for (const auto &r : grid.Rows()) out += std::string(qm::UnitCategories()[size_t(i)].caption) + "\t" + r.name + "\n";
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }
    // Exactly two words are required, VALUE first and then UNIT, for example "-- 3 km".
    if (words.size() != 2) return Fail("expected VALUE and UNIT");
    const int index = qm::FindUnitCategory(category);
    if (index < 0) return Fail("unknown category \"" + category + "\"");
    qm::UnitGrid grid;
    grid.SelectCategory(index);
    // FindRowByPrefix returns -2 when the prefix matches more than one unit and another negative
    // value when it matches none. Either error lists the category's unit names.
    const int row = grid.FindRowByPrefix(words[1]);
    if (row < 0)
        return Fail(std::string(row == -2 ? "more than one unit begins with \"" : "no unit \"") + words[1] + "\" in " +
                    qm::UnitCategories()[size_t(index)].caption + " (units: " + grid.RowNames() + ")");
    words[1] = grid.Rows()[size_t(row)].name;  // the name as the grid shows it
    // The value is stored before ConvertFrom runs, so the conversion starts from the typed value
    // in that row.
    grid.SetValue(row, words[0]);
    grid.ConvertFrom(row, 1);
    // The JSON from UnitGridJson is closed with "}" here. The TSV form is returned complete.
    const std::string out = format == "json" ? qm::UnitGridJson(grid, words[1], words[0]) + "}\n" : qm::UnitGridTsv(grid);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

qm::cli::CommandRegistration registration("units", kUsage, RunUnits);

}  // namespace
