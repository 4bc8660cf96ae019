// Files, folders, line reading, blocks, histories and list files.
#include "toolkit/AtomicFile.h"
#include "toolkit/History.h"
#include "toolkit/ListFile.h"
#include "toolkit/Misc.h"
#include "search/ResultRow.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

using qm::TMisc;

namespace {

class FilesTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::string dir() const { return tmp.path().toStdString(); }
    std::string Write(const std::string &name, const std::string &bytes) {
        std::string path = dir() + "/" + name;
        EXPECT_TRUE(qm::WriteFileAtomic(path, bytes));
        return path;
    }
    std::string Read(const std::string &path) {
        std::string bytes;
        EXPECT_TRUE(qm::ReadWholeFile(path, bytes)) << path;
        return bytes;
    }
};

}  // namespace

TEST_F(FilesTest, ExistsSizeAndFolders) {
    std::string f = Write("a.txt", "12345");
    EXPECT_TRUE(TMisc::FileExists(f));
    EXPECT_FALSE(TMisc::FileExists(dir()));
    EXPECT_FALSE(TMisc::FileExists(dir() + "/missing"));
    EXPECT_EQ(TMisc::FileSize(f), 5u);
    EXPECT_EQ(TMisc::FileSize(dir() + "/missing"), 0u);
    EXPECT_TRUE(TMisc::DirectoryExists(dir()));
    EXPECT_TRUE(TMisc::DirectoryExists(dir() + "/"));
    EXPECT_FALSE(TMisc::DirectoryExists(f));

    EXPECT_TRUE(TMisc::CreatePath(dir() + "/x/y//z"));
    EXPECT_TRUE(TMisc::DirectoryExists(dir() + "/x/y/z"));
    EXPECT_TRUE(TMisc::CreatePath(dir() + "/x/y/z/"));  // already there
    // A file in the way.
    EXPECT_FALSE(TMisc::CreatePath(f + "/sub"));
    EXPECT_FALSE(TMisc::CreatePath(""));

    std::string s = "a/b\\c";
    TMisc::SlashesToBackslashes(s);
    EXPECT_EQ(s, "a\\b\\c");
    TMisc::BackslashesToSlashes(s);
    EXPECT_EQ(s, "a/b/c");
    EXPECT_TRUE(TMisc::EndsWithBackslash("a/"));
}

TEST_F(FilesTest, ReadLineDropsCrAndCutsLongLines) {
    std::string bytes = "ab\r\ncd";
    size_t pos = 0;
    std::string line;
    EXPECT_TRUE(TMisc::ReadLine(bytes, pos, line, 4096));
    EXPECT_EQ(line, "ab");
    EXPECT_FALSE(TMisc::ReadLine(bytes, pos, line, 4096));
    EXPECT_EQ(line, "cd");

    std::string path = Write("long.txt", std::string(5000, 'q') + "\nx\ry\n");
    std::FILE *f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    EXPECT_TRUE(TMisc::ReadLine(f, line, 4096));
    EXPECT_EQ(line.size(), 4095u);
    EXPECT_TRUE(TMisc::ReadLine(f, line, 4096));
    EXPECT_EQ(line.size(), 905u);
    EXPECT_TRUE(TMisc::ReadLine(f, line, 4096));
    EXPECT_EQ(line, "xy");
    EXPECT_FALSE(TMisc::ReadLine(f, line, 4096));
    EXPECT_EQ(line, "");
    std::fclose(f);
}

TEST_F(FilesTest, LoadTextLinesAndBlocks) {
    qm::StringList list{"stale"};
    EXPECT_FALSE(TMisc::LoadTextLines(dir() + "/missing", list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(TMisc::LoadTextLines(Write("l.txt", "a\nb\n"), list));
    EXPECT_EQ(list, (qm::StringList{"a", "b", ""}));
    EXPECT_TRUE(TMisc::LoadTextLines(Write("m.txt", "a\r\nb"), list));
    EXPECT_EQ(list, (qm::StringList{"a", "b"}));
    TMisc::SplitTextLines("", list);
    EXPECT_EQ(list, (qm::StringList{""}));

    qm::StringList lines{"junk", "<@X>", "one", "two", "</@x>", "three"};
    EXPECT_EQ(TMisc::ReadBlock(lines, "<@X>"), "one\r\ntwo\r\n");
    EXPECT_EQ(TMisc::ReadBlock(qm::StringList{"<@X>", "one", "two"}, "<@x>"), "one\r\ntwo\r\n");
    EXPECT_EQ(TMisc::ReadBlock(lines, "<@Y>"), "");
    EXPECT_EQ(TMisc::ReadBlock(lines, ""), "");
    EXPECT_EQ(TMisc::ReadBlock(nullptr, "<@X>"), "");
    // Key and closing tag are found anywhere in a line.
    EXPECT_EQ(TMisc::ReadBlock(qm::StringList{"  <#HELP> x", "a", " </#HELP>"}, "<#HELP>"), "a\r\n");

    qm::StringList out{"kept"};
    EXPECT_FALSE(TMisc::ReadBlockLines(lines, "<@Y>", out));
    EXPECT_EQ(out, (qm::StringList{"kept"}));
    EXPECT_TRUE(TMisc::ReadBlockLines(lines, "<@X>", out));
    EXPECT_EQ(out, (qm::StringList{"one", "two"}));
    EXPECT_TRUE(TMisc::ReadBlockLines(qm::StringList{"<@X>", "</@X>"}, "<@X>", out));
    EXPECT_TRUE(out.empty());
}

TEST(FormatDate, AllKinds) {
    EXPECT_EQ(TMisc::FormatDate(0, 2001, 1, 5), "5 Jan, 2001");
    EXPECT_EQ(TMisc::FormatDate(1, 2001, 1, 5), "20010105");
    EXPECT_EQ(TMisc::FormatDate(2, 2001, 1, 5), "January 5, 2001");
    EXPECT_EQ(TMisc::FormatDate(3, 2001, 1, 5), "5 Janvier 2001");
    EXPECT_EQ(TMisc::FormatDate(3, 2001, 8, 1), "1 Ao\xC3\xBBt 2001");
    EXPECT_EQ(TMisc::FormatDate(3, 2001, 12, 31), "31 D\xC3\xA9" "cembre 2001");
    EXPECT_EQ(TMisc::FormatDate(4, 2001, 1, 5), "2001 / 01 / 05");
    EXPECT_EQ(TMisc::FormatDate(5, 2001, 1, 5), "");
    EXPECT_EQ(TMisc::FormatDate(1).size(), 8u);
}

TEST(SplitUrl, SchemesPortsAndCredentials) {
    TMisc m;
    EXPECT_TRUE(m.SplitUrl("http://www.host.example:8080/path/x.html"));
    EXPECT_EQ(m.UrlParts.Host, "www.host.example");
    EXPECT_EQ(m.UrlParts.Port, "8080");
    EXPECT_EQ(m.UrlParts.Scheme, 2);
    EXPECT_TRUE(m.SplitUrl("ftp://joe:secret@files.example/pub/"));
    EXPECT_EQ(m.UrlParts.Host, "files.example");
    EXPECT_EQ(m.UrlParts.Port, "21");
    EXPECT_EQ(m.UrlParts.Scheme, 1);
    EXPECT_TRUE(m.SplitUrl("  HTTP:\\\\host.example\\ more words"));
    EXPECT_EQ(m.UrlParts.Host, "host.example");
    EXPECT_EQ(m.UrlParts.Port, "80");
    EXPECT_TRUE(m.SplitUrl("smtp://mail.example:0025"));
    EXPECT_EQ(m.UrlParts.Port, "25");
    EXPECT_TRUE(m.SplitUrl("pop3://mail.example/"));
    EXPECT_EQ(m.UrlParts.Host, "mail.example");
    EXPECT_EQ(m.UrlParts.Port, "110");
    // A ":" after the path is not a port.
    EXPECT_TRUE(m.SplitUrl("http://h.example/a:b"));
    EXPECT_EQ(m.UrlParts.Host, "h.example");
    EXPECT_EQ(m.UrlParts.Port, "80");

    for (const char *bad : {"ftp://:pw@files.example/", "ftp://joe:@files.example/",
                            "https://secure.example/", "http://h.example:0/",
                            "http://h.example:70000/", "http://:80/", "http:///x", "htt",
                            "", "mailto:x@y.example", "http://h.example:/"}) {
        EXPECT_FALSE(m.SplitUrl(bad)) << bad;
        EXPECT_FALSE(m.UrlParts.Valid);
        EXPECT_EQ(m.UrlParts.Host, "");
    }
}

TEST(PlaySoundFile, SilentWithoutFileOrDevice) {
    QTemporaryDir tmp;
    const std::string folder = tmp.path().toStdString();
    TMisc m;
    // Neither the name nor folder + name exist: nothing happens.
    m.PlaySoundFile("/Sounds/Start.wav", folder);
    EXPECT_EQ(m.LastSoundFile(), "");
    // A real (tiny) WAV file: plays asynchronously or stays silent without a device.
    ASSERT_TRUE(TMisc::CreatePath(folder + "/Sounds"));
    std::string wav("RIFF\x2C\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1F\0\0\x40\x1F\0\0\x01\0\x08\0data\x08\0\0\0"
                    "\x80\x80\x80\x80\x80\x80\x80\x80", 52);
    ASSERT_TRUE(qm::WriteFileAtomic(folder + "/Sounds/Stop.wav", wav));
    m.PlaySoundFile(" /Sounds/Stop.wav ", folder);
    EXPECT_EQ(m.LastSoundFile(), folder + "/Sounds/Stop.wav");
    m.PlaySoundFile("Sounds/Stop.wav", folder);  // stops the first, plays again
    EXPECT_EQ(m.LastSoundFile(), folder + "/Sounds/Stop.wav");
    m.PlaySoundFile(folder + "/Sounds/Stop.wav", "/nowhere");  // an existing name as it is
    EXPECT_EQ(m.LastSoundFile(), folder + "/Sounds/Stop.wav");
    // A name with ":" is never looked up in the folder.
    m.PlaySoundFile("x:/Sounds/Stop.wav", folder);
    EXPECT_EQ(m.LastSoundFile(), "");
    // Let the effect load and play (or fail quietly) on the event loop.
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- Histories ------------------------------------------------------------------

TEST_F(FilesTest, HistoryLoadShowsFirstLineAndDropsBlanks) {
    qm::HistoryBox box{"old", {"stale"}};
    EXPECT_FALSE(TMisc::LoadHistory(dir() + "/missing.INI", box));
    EXPECT_EQ(box.editText, "old");
    EXPECT_EQ(box.entries, (qm::StringList{"stale"}));

    EXPECT_TRUE(TMisc::LoadHistory(Write("h.INI", " \r\napple\r\n\r\n  \rPear\napple \r\n"), box));
    EXPECT_EQ(box.editText, " ");
    EXPECT_EQ(box.entries, (qm::StringList{"apple", "Pear", "apple "}));

    // All blank: an empty list, the box shows its first line.
    EXPECT_TRUE(TMisc::LoadHistory(Write("b.INI", "\t\r\n \r\n"), box));
    EXPECT_EQ(box.editText, "\t");
    EXPECT_TRUE(box.entries.empty());
    // An empty file leaves an empty box instead of failing.
    EXPECT_TRUE(TMisc::LoadHistory(Write("e.INI", ""), box));
    EXPECT_EQ(box.editText, "");
    EXPECT_TRUE(box.entries.empty());
}

TEST_F(FilesTest, HistoryPushRemoveSave) {
    qm::HistoryBox box{"  APPLE ", {"apple", "pear", "Apple"}};
    TMisc::PushHistory(box);
    EXPECT_EQ(box.editText, "APPLE");
    EXPECT_EQ(box.entries, (qm::StringList{"APPLE", "pear"}));
    // Case folding is ASCII only.
    qm::HistoryBox accented{"\xC9t\xC9", {"\xE9t\xE9", "\xC9T\xC9"}};
    TMisc::RemoveFromHistory(accented);
    EXPECT_EQ(accented.entries, (qm::StringList{"\xE9t\xE9"}));

    std::string path = dir() + "/ComboBox_WEB.INI";
    box.editText = "  ";
    ASSERT_TRUE(TMisc::SaveHistory(path, box));
    EXPECT_EQ(Read(path), " \r\nAPPLE\r\npear\r\n");
    // Saving does not change the box, so saving twice writes the same file.
    ASSERT_TRUE(TMisc::SaveHistory(path, box));
    EXPECT_EQ(Read(path), " \r\nAPPLE\r\npear\r\n");
    // A line break inside an entry would split it at the next load.
    box.entries.push_back("a\r\nb");
    box.editText = " cur ";
    ASSERT_TRUE(TMisc::SaveHistory(path, box));
    EXPECT_EQ(Read(path), "cur\r\nAPPLE\r\npear\r\na  b\r\n");
    qm::HistoryBox back;
    ASSERT_TRUE(TMisc::LoadHistory(path, back));
    EXPECT_EQ(back.editText, "cur");
    EXPECT_EQ(back.entries, (qm::StringList{"APPLE", "pear", "a  b"}));
    // Readable by its owner only, also over a file that was readable by all.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(TMisc::SaveHistory(path, box));
    struct stat hst {};
    ASSERT_EQ(::stat(path.c_str(), &hst), 0);
    EXPECT_EQ(hst.st_mode & 0777, 0600u);
    EXPECT_FALSE(TMisc::SaveHistory(dir() + "/no/such/folder/x.INI", box));
}

TEST_F(FilesTest, StartAndEndOfRun) {
    qm::DataFolders folders{dir() + "/data"};
    ASSERT_TRUE(qm::CreateDataFolders(folders));
    for (const char *sub : qm::kCacheSubfolders)
        EXPECT_TRUE(TMisc::DirectoryExists(folders.CacheSub(sub))) << sub;
    EXPECT_TRUE(TMisc::DirectoryExists(folders.Options()));

    // Two runs: the host keeps its text, the other boxes show a blank.
    qm::Histories h;
    h.web.editText = "big cat";
    TMisc::PushHistory(h.web);
    h.web.editText = "typed but not searched";
    h.dns.editText = "host.example";
    h.news.editText = "group words";
    h.software = {"zip", {"zip", "tar"}};
    ASSERT_TRUE(qm::SaveHistoriesAtEnd(folders, h));
    EXPECT_EQ(Read(folders.HistoryFile(qm::HistoryId::Web)), " \r\n\r\nbig cat\r\n");
    EXPECT_EQ(Read(folders.HistoryFile(qm::HistoryId::Dns)), "host.example\r\nhost.example\r\n");
    EXPECT_EQ(Read(folders.HistoryFile(qm::HistoryId::News)), " \r\n");
    EXPECT_EQ(Read(folders.HistoryFile(qm::HistoryId::Software)), " \r\n\r\nzip\r\ntar\r\n");

    qm::Histories next;
    qm::LoadHistoriesAtStart(folders, next);
    EXPECT_EQ(next.web.editText, " ");
    EXPECT_EQ(next.web.entries, (qm::StringList{"big cat"}));
    EXPECT_EQ(next.dns.editText, "host.example");
    EXPECT_EQ(next.dns.entries, (qm::StringList{"host.example"}));
    EXPECT_EQ(next.software.entries, (qm::StringList{"zip", "tar"}));
    EXPECT_EQ(next.mp3.editText, " ");

    // Session-only web caches: the web history and "*.webcache" plain files go, a
    // folder named like a cache and files in subfolders stay; news caches are kept.
    std::string web = folders.CacheSub("WEBSearch");
    ASSERT_TRUE(qm::WriteFileAtomic(web + "/big+cat.webcache", "x"));
    ASSERT_TRUE(qm::WriteFileAtomic(web + "/Other.WEBCACHE", "x"));
    ASSERT_TRUE(qm::WriteFileAtomic(web + "/keep.txt", "x"));
    ASSERT_TRUE(TMisc::CreatePath(web + "/dir.webcache"));
    ASSERT_TRUE(qm::WriteFileAtomic(web + "/dir.webcache/in.webcache", "x"));
    ASSERT_TRUE(qm::WriteFileAtomic(folders.CacheSub("NEWSSearch") + "/q.newssearch", "x"));
    qm::DeleteSessionFiles(folders, 2, 0);
    EXPECT_FALSE(TMisc::FileExists(folders.HistoryFile(qm::HistoryId::Web)));
    EXPECT_FALSE(TMisc::FileExists(web + "/big+cat.webcache"));
    EXPECT_FALSE(TMisc::FileExists(web + "/Other.WEBCACHE"));
    EXPECT_TRUE(TMisc::FileExists(web + "/keep.txt"));
    EXPECT_TRUE(TMisc::FileExists(web + "/dir.webcache/in.webcache"));
    EXPECT_TRUE(TMisc::FileExists(folders.CacheSub("NEWSSearch") + "/q.newssearch"));
    EXPECT_TRUE(TMisc::FileExists(folders.HistoryFile(qm::HistoryId::News)));
    qm::DeleteSessionFiles(folders, 0, 1);
    EXPECT_FALSE(TMisc::FileExists(folders.CacheSub("NEWSSearch") + "/q.newssearch"));
    EXPECT_FALSE(TMisc::FileExists(folders.HistoryFile(qm::HistoryId::News)));
    EXPECT_TRUE(TMisc::FileExists(folders.HistoryFile(qm::HistoryId::NewsGroup)));
}

// ---- List files -----------------------------------------------------------------

TEST(ListFileName, NormalisedNamesStayInTheirFolder) {
    EXPECT_EQ(qm::NormaliseListFileName("Favorites_WEB.INI"), "Favorites_WEB.INI");
    EXPECT_EQ(qm::NormaliseListFileName("http://www.x.example/a?b=c.webcache"),
              "http...www.x.example.a.b=c.webcache");
    EXPECT_EQ(qm::NormaliseListFileName("\"a\":*?\\<>|"), ".a........");
    EXPECT_EQ(qm::NormaliseListFileName("../../etc/passwd"), "......etc.passwd");
    EXPECT_EQ(qm::NormaliseListFileName("a/b"), "a.b");
    EXPECT_EQ(qm::NormaliseListFileName(std::string("a\0/b", 4)), "a..b");
    EXPECT_EQ(qm::NormaliseListFileName(".."), "_..");
    EXPECT_EQ(qm::NormaliseListFileName("."), "_.");
    EXPECT_EQ(qm::NormaliseListFileName(""), "_");
    EXPECT_EQ(qm::NormaliseListFileName(".webcache"), ".webcache");
    EXPECT_EQ(qm::ListFilePath("/c/WEBSearch", "../x"), "/c/WEBSearch/...x");
    EXPECT_EQ(qm::ListFilePath("/c/", ".."), "/c/_..");
    for (const std::string &hostile : std::vector<std::string>{"../../etc/passwd", "a/b", "..", ".", "/", "x\\..\\y",
                                std::string("..\0/..", 6), std::string("\0", 1)}) {
        std::string n = qm::NormaliseListFileName(hostile);
        EXPECT_EQ(n.find('/'), std::string::npos) << n;
        EXPECT_EQ(n.find('\0'), std::string::npos) << n;
        EXPECT_NE(n, ".");
        EXPECT_NE(n, "..");
        EXPECT_FALSE(n.empty());
    }
}

TEST(ListFileFormat, RecordsRoundTrip) {
    std::vector<qm::ListRecord> recs{{{"Site", "loc", "src", "desc", "http://u.example/"}, 3},
                                     {{"a", "", "", "", ""}, -1},
                                     {{"too", "few"}, 1}};
    std::string bytes = qm::FormatListFile(recs, qm::RecordKind::Web);
    EXPECT_EQ(bytes, "Site\r\nloc\r\nsrc\r\ndesc\r\nhttp://u.example/\r\n3\r\na\r\n\r\n\r\n\r\n\r\n-1\r\n");
    auto back = qm::ParseListFile(bytes, qm::RecordKind::Web);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].texts, recs[0].texts);
    EXPECT_EQ(back[0].image, 3);
    EXPECT_EQ(back[1].image, -1);

    // Software records have nine lines; bytes are kept, line breaks become blanks.
    std::vector<qm::ListRecord> sw{{{"N\xE9", "T", "1 MB", "c\r\nd", "S", "D", "U", "H"}, 2}};
    auto swBack = qm::ParseListFile(qm::FormatListFile(sw, qm::RecordKind::Software), qm::RecordKind::Software);
    ASSERT_EQ(swBack.size(), 1u);
    EXPECT_EQ(swBack[0].texts[0], "N\xE9");
    EXPECT_EQ(swBack[0].texts[3], "c  d");
    EXPECT_EQ(swBack[0].image, 2);
    EXPECT_EQ(qm::FormatListFile(sw, qm::RecordKind::Web), "");

    // A last record without its image line, or with an unterminated image line, is lost.
    EXPECT_EQ(qm::ParseListFile("a\r\nb\r\nc\r\nd\r\ne\r\n", qm::RecordKind::Web).size(), 0u);
    EXPECT_EQ(qm::ParseListFile("a\r\nb\r\nc\r\nd\r\ne\r\n7", qm::RecordKind::Web).size(), 0u);
    auto lf = qm::ParseListFile("a\nb\nc\nd\ne\n7x\nf\n", qm::RecordKind::Newsgroup);
    ASSERT_EQ(lf.size(), 1u);
    EXPECT_EQ(lf[0].image, 7);
    EXPECT_EQ(qm::ParseListFile("", qm::RecordKind::DailyNews).size(), 0u);

    // Long texts are read back whole, so later records stay in step.
    std::vector<qm::ListRecord> big{{{std::string(5000, 'd'), "b", "c", "d", "e"}, 1},
                                    {{"2", "b", "c", "d", "e"}, 2}};
    auto bigBack = qm::ParseListFile(qm::FormatListFile(big, qm::RecordKind::Web), qm::RecordKind::Web);
    ASSERT_EQ(bigBack.size(), 2u);
    EXPECT_EQ(bigBack[0].texts[0].size(), 5000u);
    EXPECT_EQ(bigBack[1].texts[0], "2");
    EXPECT_EQ(bigBack[1].image, 2);
}

TEST_F(FilesTest, FavoritesRowsSurviveRuns) {
    const std::string cache = dir();
    std::vector<qm::ResultRow> rows(2);
    rows[0].subItems = {"Title", "comp.lang.c", "Src", "Desc", "news://x"};
    rows[0].image = 3;
    rows[1].subItems = {"only four", "", "", ""};  // not saved
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(qm::SaveListRows(cache, qm::FavoritesFileName(qm::RecordKind::Newsgroup),
                                     qm::RecordKind::Newsgroup, rows));
        std::vector<qm::ResultRow> loaded{qm::ResultRow{}};
        ASSERT_TRUE(qm::LoadListRows(cache, "Favorites_NEWS.INI", qm::RecordKind::Newsgroup, loaded));
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].caption, "1");
        EXPECT_EQ(loaded[0].image, 3);
        EXPECT_EQ(loaded[0].subItems, rows[0].subItems);
        rows = loaded;
    }
    EXPECT_EQ(Read(cache + "/Favorites_NEWS.INI"),
              "Title\r\ncomp.lang.c\r\nSrc\r\nDesc\r\nnews://x\r\n3\r\n");
    // Favorites are private to their owner, even over a file that was readable by all.
    struct stat st {};
    ASSERT_EQ(::stat((cache + "/Favorites_NEWS.INI").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string open = Write("Favorites_PRG.INI", "");
    ASSERT_EQ(::chmod(open.c_str(), 0644), 0);
    ASSERT_TRUE(qm::SaveListRows(cache, "Favorites_PRG.INI", qm::RecordKind::Software, rows));
    ASSERT_EQ(::stat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Daily news rows have no number.
    std::vector<qm::ResultRow> daily(1);
    daily[0].subItems = {"Headline", "", "CNN", "2001", "http://n.example/"};
    ASSERT_TRUE(qm::SaveListRows(cache, "Favorites_DAILY.INI", qm::RecordKind::DailyNews, daily));
    std::vector<qm::ResultRow> dailyBack;
    ASSERT_TRUE(qm::LoadListRows(cache, "Favorites_DAILY.INI", qm::RecordKind::DailyNews, dailyBack));
    ASSERT_EQ(dailyBack.size(), 1u);
    EXPECT_EQ(dailyBack[0].caption, "");
    EXPECT_EQ(dailyBack[0].image, -1);

    // A missing file leaves the rows alone.
    EXPECT_FALSE(qm::LoadListRows(cache, "Favorites_WEB.INI", qm::RecordKind::Web, dailyBack));
    EXPECT_EQ(dailyBack.size(), 1u);

    // A cache named after an address lands in its folder under the normalised name.
    ASSERT_TRUE(qm::SaveListRows(cache, "http://x.example/?q=1.webcache", qm::RecordKind::Newsgroup, rows));
    EXPECT_TRUE(TMisc::FileExists(cache + "/http...x.example..q=1.webcache"));
    ASSERT_TRUE(qm::SaveListRows(cache, "../escape", qm::RecordKind::Newsgroup, rows));
    EXPECT_TRUE(TMisc::FileExists(cache + "/...escape"));
    EXPECT_FALSE(TMisc::FileExists(cache + "/../escape"));
    // A folder that does not exist: the save fails and reports it.
    EXPECT_FALSE(qm::SaveListRows(cache + "/missing", "Favorites_WEB.INI", qm::RecordKind::Web, rows));
}
