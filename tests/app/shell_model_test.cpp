// The main window's display-free logic: title, folders, message table, auto-help rotation,
// side-bar layout, command-line query and the housekeeping tick.
#include "app/ShellModel.h"

#include <gtest/gtest.h>

using namespace qm;

// A root of "/data/qm/" gives folder paths with no trailing slash. FoldersToCreate returns ten
// paths. The eight cache subfolders listed below are checked by membership, not by position.
TEST(ShellModel, TitleVersionAndFolders) {
    EXPECT_EQ(AppTitle(), "Quillmar v1.22 ");
    ShellModel m(ProgramDirs::FromRoot("/data/qm/"));
    EXPECT_EQ(m.versionMajor, 1);
    EXPECT_EQ(m.versionMinor, 22);
    EXPECT_EQ(m.versionBuild, 1170);
    EXPECT_EQ(m.dirs.ProgramDir, "/data/qm");
    EXPECT_EQ(m.dirs.CacheDir, "/data/qm/Cache");
    EXPECT_EQ(m.dirs.OptionsDir, "/data/qm/Options");
    EXPECT_EQ(m.dirs.StartSound, "/data/qm/Sounds/Start.wav");
    EXPECT_EQ(m.dirs.FrontPagePicture, "/data/qm/GFX/FrontPage.gif");
    auto folders = m.dirs.FoldersToCreate();
    ASSERT_EQ(folders.size(), 10u);
    for (const char *sub : {"WEBSearch", "NEWSSearch", "WHOSearch", "Software", "SoftSearch",
                            "DailyNews", "ForumSearch", "MP3Search"})
        EXPECT_NE(std::find(folders.begin(), folders.end(), "/data/qm/Cache/" + std::string(sub)),
                  folders.end())
            << sub;
}

TEST(MessageTable, DefaultsKeysAndReplacement) {
    MessageTable t;
    EXPECT_EQ(t.Text(Msg::Confirm), "Are you sure?");
    EXPECT_EQ(t.Text(Msg::NoSearchString), "You have not typed a search string yet\n\nSearch not started");
    EXPECT_EQ(t.Text(Msg::Slogan), "Quillmar : The easy way to search what you want");
    EXPECT_EQ(t.Text(Msg::UnitTemperature), "Temparture");
    // Every message has a default (the daily news's source-label hint is empty until a
    // language file gives one); keys are unique.
    for (int i = 0; i < kMessageCount; ++i) {
        auto m = static_cast<Msg>(i);
        // For each index below kMessageCount, the default text is empty only for NewsHint and
        // non-empty for every other message.
        EXPECT_EQ(MessageTable::Default(m).empty(), m == Msg::NewsHint) << i;
        auto key = MessageTable::LanguageKey(m);
        // Messages with no language key are skipped. For the rest, looking the key up again must
        // give back the same message, which fails if two messages share a key.
        if (!key.empty()) EXPECT_EQ(MessageTable::FromLanguageKey(key), m) << key;
    }
    // Keys are looked up ignoring case; the plural and singular keys stay distinct.
    EXPECT_EQ(MessageTable::FromLanguageKey("$lang_titles"), Msg::Titles);
    EXPECT_EQ(MessageTable::FromLanguageKey("$LANG_TITLE"), Msg::Title);
    // A key's text need not match the message's name: this bracketed key maps to DomainInvalid.
    EXPECT_EQ(MessageTable::FromLanguageKey("<@ALERT_WHOIS_VALID>"), Msg::DomainInvalid);
    // Msg::Count is the not-found answer, for an unknown key and for an empty one alike.
    EXPECT_EQ(MessageTable::FromLanguageKey("$NOPE"), Msg::Count);
    EXPECT_EQ(MessageTable::FromLanguageKey(""), Msg::Count);
    t.Set(Msg::Search, "Chercher");
    EXPECT_EQ(t.Text(Msg::Search), "Chercher");
    // ResetToDefaults undoes the earlier Set, bringing back the built-in text.
    t.ResetToDefaults();
    EXPECT_EQ(t.Text(Msg::Search), "Search");
}

namespace {

// HelpRecorder keeps every call that an AutoHelp makes through its show function, in order and
// tagged with the panel, so tests can read what each panel last received.
struct HelpRecorder {
    std::vector<std::pair<HelpPanel, std::string>> shown;
    AutoHelp::ShowFn Fn() {
        // The lambda captures this, so the recorder must stay alive as long as the AutoHelp may
        // call the function.
        return [this](HelpPanel p, const std::string &t) { shown.emplace_back(p, t); };
    }
    std::string Last(HelpPanel p) const {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->first == p) return it->second;
        // "<never>" tells a panel that was never shown anything apart from one that was shown an
        // empty string.
        return "<never>";
    }
};

}  // namespace

TEST(AutoHelp, RotatesPairsByDisplayTime) {
    AutoHelp h;
    HelpRecorder r;
    h.SetShow(r.Fn());
    // Entries alternate between text and display time in ticks: "one" for 2, "two" for 1, "three"
    // for 0.
    h.SetList(HelpPanel::Web, {"one", "2", "two", "1", "three", "0"});
    h.Restart(HelpPanel::Web);
    EXPECT_EQ(r.Last(HelpPanel::Web), "one");
    // "one" stays 2 ticks; it changes when the counter exceeds the display time.
    h.Tick(false);
    h.Tick(false);
    EXPECT_EQ(r.Last(HelpPanel::Web), "one");
    // On the third tick the counter passes 2, so the index moves on. "two" then holds through one
    // tick and gives way on the next.
    h.Tick(false);
    EXPECT_EQ(r.Last(HelpPanel::Web), "two");
    // The index counts list entries, not pairs, so the second text sits at 2.
    EXPECT_EQ(h.Get(HelpPanel::Web).index, 2);
    h.Tick(false);
    EXPECT_EQ(r.Last(HelpPanel::Web), "two");
    h.Tick(false);
    EXPECT_EQ(r.Last(HelpPanel::Web), "three");
    // Display time 0: the next tick already moves on, and the index wraps to the start.
    h.Tick(false);
    EXPECT_EQ(r.Last(HelpPanel::Web), "one");
    EXPECT_EQ(h.Get(HelpPanel::Web).index, 0);
}

TEST(AutoHelp, OddLengthListDropsItsLastEntryOnFirstShow) {
    AutoHelp h;
    HelpRecorder r;
    h.SetShow(r.Fn());
    h.SetList(HelpPanel::Mp3, {"a", "0", "b", "0", "lonely"});
    // SetList stores the list as given, with five entries. Restart trims it to an even length,
    // four, before showing anything.
    EXPECT_EQ(h.Get(HelpPanel::Mp3).entries.size(), 5u);
    h.Restart(HelpPanel::Mp3);
    EXPECT_EQ(h.Get(HelpPanel::Mp3).entries.size(), 4u);
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        h.Tick(false);
        seen.push_back(r.Last(HelpPanel::Mp3));
    }
    // Restart showed "a", and both times are 0, so each tick moves on. The display alternates b,
    // a, … and "lonely" never appears.
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "a", "b", "a", "b", "a"}));
    // A one-entry list has no pair at all: nothing is shown, the index stays at 0.
    h.SetList(HelpPanel::Units, {"alone"});
    h.Restart(HelpPanel::Units);
    // The show function is still called, with an empty text, so Last gives "" rather than
    // "<never>".
    EXPECT_EQ(r.Last(HelpPanel::Units), "");
    EXPECT_EQ(h.Get(HelpPanel::Units).index, 0);
    h.Tick(false);
    // Ticking a list that was trimmed to nothing leaves the index at 0.
    EXPECT_EQ(h.Get(HelpPanel::Units).index, 0);
}

TEST(AutoHelp, ShorterListAfterLanguageChangeDoesNotReadPastTheEnd) {
    AutoHelp h;
    HelpRecorder r;
    h.SetShow(r.Fn());
    h.SetList(HelpPanel::News, {"a", "0", "b", "0", "c", "0"});
    // ShowText takes an entry index; index 2 of this list holds "b".
    h.ShowText(HelpPanel::News, 2);
    EXPECT_EQ(r.Last(HelpPanel::News), "b");
    // Replaced in place by a list of 3 entries whose last one is dropped: index 2 is gone.
    h.SetList(HelpPanel::News, {"x", "5", "y"});
    // The new list trims to {"x", "5"}, so index 2 no longer exists. ShowText shows an empty text
    // and resets the index to 0.
    h.ShowText(HelpPanel::News, 2);
    EXPECT_EQ(r.Last(HelpPanel::News), "");
    EXPECT_EQ(h.Get(HelpPanel::News).index, 0);
    // Odd indexes are never shown.
    h.ShowText(HelpPanel::News, 1);
    EXPECT_EQ(r.Last(HelpPanel::News), "");
    // Empty list: ticking never divides by its length.
    h.SetList(HelpPanel::News, {});
    for (int i = 0; i < 3; ++i) h.Tick(false);
    EXPECT_EQ(h.Get(HelpPanel::News).index, 0);
}

TEST(AutoHelp, DisabledShowsFirstTextOfEveryPage) {
    AutoHelp h;
    HelpRecorder r;
    h.SetShow(r.Fn());
    h.SetList(HelpPanel::Web, {"first", "0", "second", "0"});
    h.Restart(HelpPanel::Web);
    h.Tick(false);
    EXPECT_EQ(r.Last(HelpPanel::Web), "second");
    // A true argument goes back to the list's first text, whatever was showing, and keeps it there
    // on later ticks.
    h.Tick(true);
    EXPECT_EQ(r.Last(HelpPanel::Web), "first");
    h.Tick(true);
    EXPECT_EQ(r.Last(HelpPanel::Web), "first");
    // Display times are read like atol.
    h.SetList(HelpPanel::Smart, {"t", "  3 seconds", "u", "x"});
    h.Restart(HelpPanel::Smart);
    // "  3 seconds" gives 3: the leading spaces are skipped, and reading stops at the first
    // non-digit.
    EXPECT_EQ(h.Get(HelpPanel::Smart).displayTime, 3);
    h.ShowText(HelpPanel::Smart, 2);
    // ShowText on index 2 reads the following entry "x" as the display time. With no digits it
    // gives 0.
    EXPECT_EQ(h.Get(HelpPanel::Smart).displayTime, 0);
}

// Sixteen positions with separators at 1, 7 and 12. PageAtSideBar gives PageId::None for a
// separator and for a position outside 0..15.
TEST(SideBarLayout, EntriesSeparatorsAndStartPage) {
    const auto &e = SideBarEntries();
    ASSERT_EQ(e.size(), 16u);
    EXPECT_STREQ(e[0].caption, "Smart search");
    EXPECT_STREQ(e[2].caption, "Web Search");
    EXPECT_STREQ(e[15].caption, "Domain Name");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(e[static_cast<size_t>(i)].IsSeparator(), i == 1 || i == 7 || i == 12) << i;
    EXPECT_EQ(PageAtSideBar(2), PageId::Web);
    EXPECT_EQ(PageAtSideBar(13), PageId::Catalogue);
    EXPECT_EQ(PageAtSideBar(7), PageId::None);
    EXPECT_EQ(PageAtSideBar(-1), PageId::None);
    EXPECT_EQ(PageAtSideBar(16), PageId::None);
    // A page with no side-bar entry reports position -1.
    EXPECT_EQ(SideBarPositionOf(PageId::Favorites), -1);

    ShellModel m;
    EXPECT_EQ(m.StartPage(), PageId::Web);  // default 2
    m.options.startupTab = 12;               // a separator opens no page
    // A startup tab that opens no page, whether a separator or out of range, falls back to
    // PageId::Smart.
    EXPECT_EQ(m.StartPage(), PageId::Smart);
    m.options.startupTab = 99;
    EXPECT_EQ(m.StartPage(), PageId::Smart);
    m.options.startupTab = 9;
    EXPECT_EQ(m.StartPage(), PageId::Units);
}

// Parameters are joined with single spaces, the "quillmar:?Query=" prefix is removed, and the
// result is trimmed.
TEST(CommandLine, JoinsParametersAndRemovesThePrefix) {
    EXPECT_EQ(CommandLineQuery({}), "");
    EXPECT_EQ(CommandLineQuery({"quillmar:?Query=linux"}), "linux");
    EXPECT_EQ(CommandLineQuery({"quillmar:?Query=free", "software"}), "free software");
    EXPECT_EQ(CommandLineQuery({"a", "quillmar:?Query=b", "quillmar:?Query=c"}), "a b c");
    // A removal that brings a new prefix together removes that one too.
    EXPECT_EQ(CommandLineQuery({"quillmar:?quillmar:?Query=Query=x"}), "x");
    // The prefix is compared exactly.
    EXPECT_EQ(CommandLineQuery({"QUILLMAR:?query=x"}), "QUILLMAR:?query=x");
    // "  spaced  " joined with "" gives "  spaced   ", which trims to "spaced".
    EXPECT_EQ(CommandLineQuery({"  spaced  ", ""}), "spaced");
}

// Each Tick adds to TickCount, calls pump and reports busy or idle to onGauge. It rotates the
// auto-help, starts the configuration download and steps the banner only on ticks where
// configApplied returns true.
TEST(Tick, CountsDrivesGaugeStartsServiceLinkOnceAndRotatesHelp) {
    ShellModel m;
    std::vector<bool> gauge;
    int pumps = 0, configStarts = 0, bannerSteps = 0;
    bool applied = false;
    m.onGauge = [&](bool busy) { gauge.push_back(busy); };
    m.pump = [&] { ++pumps; };
    m.hooks.startConfigDownload = [&] { ++configStarts; };
    m.hooks.configApplied = [&] { return applied; };
    m.hooks.bannerStep = [&] { ++bannerSteps; };
    HelpRecorder r;
    m.autoHelp.SetShow(r.Fn());
    m.autoHelp.SetList(HelpPanel::Web, {"w1", "0", "w2", "0"});
    m.autoHelp.Restart(HelpPanel::Web);

    m.Tick();
    EXPECT_EQ(m.TickCount, 1);
    EXPECT_EQ(pumps, 1);
    // The display time is 0, so the very first tick already moves Web's help to "w2".
    EXPECT_EQ(r.Last(HelpPanel::Web), "w2");
    // Flag returns a reference. Setting an activity to 1 makes the next tick report busy, just as
    // searching() does.
    m.Flag(Activity::Mp3Search) = 1;
    m.Tick();
    m.Flag(Activity::Mp3Search) = 0;
    m.searching() = 1;
    m.Tick();
    m.searching() = 0;
    m.Tick();
    EXPECT_EQ(gauge, (std::vector<bool>{false, true, true, false}));
    // Four ticks with configApplied false start the download only once.
    EXPECT_EQ(configStarts, 1);
    EXPECT_EQ(bannerSteps, 0);
    applied = true;
    m.Tick();
    m.Tick();
    // Once configApplied is true, each tick steps the banner once, and the download is not started
    // again.
    EXPECT_EQ(bannerSteps, 2);
    EXPECT_EQ(configStarts, 1);
    EXPECT_EQ(m.TickCount, 6);
    // Once the window closes, a tick only counts.
    m.closing = 1;
    m.Tick();
    EXPECT_EQ(bannerSteps, 2);
    EXPECT_EQ(gauge.size(), 6u);
}
