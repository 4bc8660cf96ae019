// What the program reads from and writes into its data folder: files that are not plain
// files or too large are skipped at once, lists written by other programs are never
// written over, names too long for the file system are shortened, folders and files stay
// private, and stray temporaries of a killed save go.
#include "toolkit/AtomicFile.h"
#include "toolkit/History.h"
#include "toolkit/ListFile.h"
#include "toolkit/Misc.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace qm;

namespace {

mode_t ModeOf(const std::string &path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

std::string Slurp(const std::string &path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

}  // namespace

TEST(FileRules, OnlyPlainFilesWithinTheirBoundAreRead) {
    QTemporaryDir tmp;
    const std::string d = tmp.path().toStdString();
    ASSERT_EQ(::symlink("/dev/zero", (d + "/zero").c_str()), 0);
    ASSERT_EQ(::mkfifo((d + "/fifo").c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomic(d + "/ten", "0123456789"));
    ASSERT_EQ(::symlink((d + "/ten").c_str(), (d + "/link-to-ten").c_str()), 0);
    struct Case {
        const char *name;
        size_t bound;
        bool read;
    } cases[] = {
        {"zero", kListFileLimit, false},  // a device: no endless read
        {"fifo", kListFileLimit, false},  // no writer: no wait
        {"ten", 10, true},
        {"ten", 9, false},
        {"link-to-ten", 10, true},  // a link to a plain file is that file
        {"missing", 10, false},
    };
    for (const auto &c : cases) {
        std::string bytes = "old";
        EXPECT_EQ(ReadWholeFile(d + "/" + c.name, bytes, c.bound), c.read) << c.name;
        EXPECT_EQ(bytes, c.read ? "0123456789" : "") << c.name;
        EXPECT_EQ(IsReadablePlainFile(d + "/" + c.name, c.bound), c.read) << c.name;
    }
    // The readers built on it: a history, a list and text lines in place of a device or a FIFO.
    for (const char *name : {"zero", "fifo"}) {
        HistoryBox box{"kept", {"a"}};
        EXPECT_FALSE(TMisc::LoadHistory(d + "/" + name, box)) << name;
        EXPECT_EQ(box.entries, StringList{"a"});
        std::vector<ListRecord> records(1);
        EXPECT_FALSE(LoadListFile(d, name, RecordKind::Web, records)) << name;
        EXPECT_EQ(records.size(), 1u);
        StringList lines;
        EXPECT_FALSE(TMisc::LoadTextLines(d + "/" + name, lines)) << name;
    }
}

TEST(FileRules, ListsWrittenByOtherProgramsAreNeverWrittenOver) {
    QTemporaryDir tmp;
    const std::string d = tmp.path().toStdString();
    const std::string utf16("\xff\xfe" "a\0b\0\r\0\n\0", 10);
    struct Case {
        const char *what;
        std::string bytes;
        bool list;
    } cases[] = {
        {"CR only", "a\rb\rc\r-1\r", false},
        {"UTF-16", utf16, false},
        {"NUL bytes", std::string("a\r\n\0\0\r\n", 7), false},
        {"one line without a break", "text", false},
        {"empty", "", true},
        {"records", "s\r\nl\r\nsrc\r\nd\r\nu\r\n3\r\n", true},
    };
    const std::string favorites = d + "/" + FavoritesFileName(RecordKind::Web);
    for (const auto &c : cases) {
        EXPECT_EQ(ReadableAsList(c.bytes), c.list) << c.what;
        ASSERT_TRUE(WriteFileAtomic(favorites, c.bytes));
        std::vector<ListRecord> records;
        EXPECT_EQ(LoadListFile(d, FavoritesFileName(RecordKind::Web), RecordKind::Web, records), c.list) << c.what;
    }
    // A history holding NUL bytes is refused, and saving that box later keeps the file.
    const std::string history = d + "/ComboBox_WEB.INI";
    ASSERT_TRUE(WriteFileAtomic(history, utf16));
    HistoryBox box;
    EXPECT_FALSE(TMisc::LoadHistory(history, box));
    box.editText = "new";
    EXPECT_FALSE(TMisc::SaveHistory(history, box));
    EXPECT_EQ(Slurp(history), utf16);
}

TEST(FileRules, LongNamesAreShortenedByAHashOfTheWholeName) {
    const std::string a = std::string(250, 'q') + "+a.webcache", b = std::string(250, 'q') + "+b.webcache";
    const std::string shortA = NormaliseListFileName(a);
    EXPECT_LE(shortA.size(), kMaxListFileName);
    EXPECT_EQ(shortA, NormaliseListFileName(a));  // the same query finds the same file
    EXPECT_NE(shortA, NormaliseListFileName(b));
    EXPECT_EQ(shortA.substr(shortA.size() - 9), ".webcache");
    EXPECT_EQ(NormaliseListFileName(std::string(200, 'x')), std::string(200, 'x'));  // at the bound: whole
    // A cut never splits a UTF-8 sequence.
    std::string accents;
    while (accents.size() < 300) accents += "\xc3\xa9";
    const std::string cut = NormaliseListFileName(accents);
    EXPECT_LE(cut.size(), kMaxListFileName);
    EXPECT_EQ(cut.find('~') % 2, 0u);

    QTemporaryDir tmp;
    const std::string d = tmp.path().toStdString();
    ASSERT_TRUE(WriteFileAtomic(d + "/" + shortA, ""));
    EXPECT_TRUE(RememberLongName(d, a));
    EXPECT_TRUE(RememberLongName(d, "short.webcache"));  // kept whole: nothing to remember
    ASSERT_TRUE(RememberLongName(d, b));                  // b's file is not there (yet)
    auto names = LongNames(d);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(names[shortA], a);
    ::unlink((d + "/" + shortA).c_str());
    const std::string c = std::string(250, 'q') + "+c.webcache";
    ASSERT_TRUE(RememberLongName(d, c));  // written again: a's file is gone, a is forgotten
    names = LongNames(d);
    EXPECT_EQ(names.count(shortA), 0u);
    EXPECT_EQ(names[NormaliseListFileName(c)], c);
}

TEST(FileRules, FoldersAndFilesArePrivateAndStrayTemporariesGo) {
    QTemporaryDir tmp;
    const std::string d = tmp.path().toStdString();
    ASSERT_TRUE(TMisc::CreatePath(d + "/made/below"));
    EXPECT_EQ(ModeOf(d + "/made"), 0700u);
    EXPECT_EQ(ModeOf(d + "/made/below"), 0700u);
    ASSERT_EQ(::mkdir((d + "/old").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((d + "/old/inner").c_str(), 0775), 0);
    ForEachFolder(d + "/old", true, [](const std::string &f) { EXPECT_TRUE(MakeFolderPrivate(f)); });
    EXPECT_EQ(ModeOf(d + "/old"), 0700u);
    EXPECT_EQ(ModeOf(d + "/old/inner"), 0700u);

    // Files of the data folder: a list and a history.
    HistoryBox web{"", {"x"}};
    ASSERT_TRUE(SaveListFile(d + "/made", "list", RecordKind::Web, {}));
    EXPECT_EQ(ModeOf(d + "/made/list"), 0600u);
    ASSERT_TRUE(TMisc::SaveHistory(d + "/made/h.INI", web));
    EXPECT_EQ(ModeOf(d + "/made/h.INI"), 0600u);

    struct Case {
        const char *name;
        long age;  // seconds
        bool removed;
    } cases[] = {
        {"Favorites_WEB.INI.tmpA1b2C3", 7200, true},
        {".tmpZZZZZZ", 7200, true},
        {"Favorites_WEB.INI.tmpA1b2C4", 60, false},  // a save may be under way
        {"notes.tmp", 7200, false},
        {"Favorites_WEB.INI", 7200, false},
    };
    for (const auto &c : cases) {
        const std::string path = d + "/made/" + c.name;
        ASSERT_TRUE(WriteFileAtomic(path, "x"));
        struct timeval times[2];
        ::gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= c.age;
        times[1] = times[0];
        ASSERT_EQ(::utimes(path.c_str(), times), 0);
    }
    EXPECT_EQ(RemoveStrayTemporaries(d + "/made"), 2);
    for (const auto &c : cases) EXPECT_EQ(TMisc::FileExists(d + "/made/" + c.name), !c.removed) << c.name;
}
