/*
 * Tests the disk cache of web search results. It checks how a query becomes a file name, how rows
 * are encoded to and decoded from line-based records, how WebResultCache writes files and recalls
 * them through caller-supplied hooks under each CacheMode, and how the end of a run removes cache
 * files. The helpers Row, Read and Write build rows and touch files directly, so the tests can
 * check bytes without going through the cache. The later tests tie the cache to the history files
 * across two simulated runs and check that a query too long for a file name is still found.
 */
#include "search/ResultCache.h"
#include "toolkit/History.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qm;

namespace {

// Fills the five sub-items in list column order: site, address, source, description and an empty
// last field. The image defaults to -1, so a row without an icon can be told from one with image
// 0.
ResultRow Row(std::string site, int image = -1) {
    ResultRow r;
    r.image = image;
    r.subItems = {site, "http://" + site + ".example/", "Lycos", "about " + site, ""};
    return r;
}

// Returns the marker "<missing>" when the file can't be opened, so an absent file never compares
// equal to an empty one.
std::string Read(const std::string &path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

// Plants files the cache itself would not create. On a failed open, ASSERT_TRUE returns only from
// this helper, not from the calling test.
void Write(const std::string &path, const std::string &bytes) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

}  // namespace

TEST(ListtoolsCache, NamesFollowTheQuery) {
    // Blanks at either end are trimmed, inner blanks become "+", and each "?" or "/" becomes ".".
    // So "../../etc/passwd" yields a name with no path separator that stays inside the cache
    // folder.
    EXPECT_EQ(CacheFileName("  big cat "), "big+cat.webcache");
    // An empty or all-blank query still yields the bare extension; the empty-box case in a later
    // test deletes that file.
    EXPECT_EQ(CacheFileName(""), ".webcache");
    EXPECT_EQ(CacheFileName("   "), ".webcache");
    EXPECT_EQ(CacheFileName("what? a/b"), "what.+a.b.webcache");
    EXPECT_EQ(CacheFileName("../../etc/passwd"), "......etc.passwd.webcache");
}

TEST(ListtoolsCache, RecordsRoundTripAndBadRecordsDrop) {
    std::vector<ResultRow> rows = {Row("one", 3), Row("two"), Row("three", 0)};
    // A CR LF inside a field would end the record early, so the encoder must replace it; after
    // decoding, each of the two bytes reads as a space.
    rows[1].subItems[3] = "line\r\nbreak";
    ResultRow odd;
    odd.subItems = {"only", "two"};
    // This two-field row sits second and is expected to be absent after decoding: three rows come
    // back, not four.
    rows.insert(rows.begin() + 1, odd);
    std::string bytes = EncodeResultList(rows);
    // Each record is the five fields and then the image index, every line ending in CR LF, so one
    // row takes six lines.
    const std::string first = "one\r\nhttp://one.example/\r\nLycos\r\nabout one\r\n\r\n3\r\n";
    EXPECT_EQ(bytes.substr(0, first.size()), first);
    auto back = DecodeResultList(bytes);
    ASSERT_EQ(back.size(), 3u);
    // Captions are not stored. Decoding numbers the kept rows from "1" in order, so the dropped
    // short row leaves no gap.
    EXPECT_EQ(back[0].caption, "1");
    EXPECT_EQ(back[0].image, 3);
    EXPECT_EQ(back[1].caption, "2");
    EXPECT_EQ(back[1].subItems[3], "line  break");
    // The short row was inserted at index 1, so the original third row now sits at rows[3].
    EXPECT_EQ(back[2].subItems, rows[3].subItems);
    EXPECT_EQ(back[2].image, 0);

    // An incomplete last record, or a last line without its line break, is dropped.
    EXPECT_EQ(DecodeResultList(bytes.substr(0, bytes.size() - 2)).size(), 2u);
    // Two extra lines are less than a six-line record and add nothing.
    EXPECT_EQ(DecodeResultList(bytes + "a\r\nb\r\n").size(), 3u);
    // LF alone also ends lines; a non-numeric image line reads as 0.
    auto lf = DecodeResultList("a\nb\nc\r\nd\n\nx7\n");
    ASSERT_EQ(lf.size(), 1u);
    EXPECT_EQ(lf[0].subItems[2], "c");
    EXPECT_EQ(lf[0].image, 0);
    EXPECT_TRUE(DecodeResultList("").empty());
}

TEST(ListtoolsCache, WriteAndRecallInTheThreeModes) {
    QTemporaryDir dir;
    WebResultCache cache(dir.path().toStdString());
    std::vector<ResultRow> rows = {Row("cat"), Row("lion", 2)};

    // The leading blank is trimmed before naming. The final true turns the disk cache on for this
    // write.
    ASSERT_TRUE(cache.Write(rows, " big cat", true));
    EXPECT_EQ(Read(cache.Folder() + "/big+cat.webcache"), EncodeResultList(rows));
    struct stat st {};
    // stat reads the permission bits of the file the cache just created.
    ASSERT_EQ(::stat((cache.Folder() + "/big+cat.webcache").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // what the user searched is nobody else's business
    // Writing no rows still creates the file, empty, rather than leaving none.
    ASSERT_TRUE(cache.Write({}, "nothing", true));
    EXPECT_EQ(Read(cache.Folder() + "/nothing.webcache"), "");
    ResultRow notice;  // the "Nothing found for" row is never kept
    notice.subItems = {"Nothing found for < nothing >...", "", "", "", ""};
    // A list holding only the notice row is written as an empty file, the same as writing no rows.
    ASSERT_TRUE(cache.Write({notice}, "nothing", true));
    EXPECT_EQ(Read(cache.Folder() + "/nothing.webcache"), "");
    // With the disk cache off nothing is written, and an older cache stays.
    ASSERT_TRUE(cache.Write({Row("x")}, "big cat", false));
    EXPECT_EQ(Read(cache.Folder() + "/big+cat.webcache"), EncodeResultList(rows));

    bool searching = false, ended = false, verifying = false;
    std::vector<ResultRow> shown;
    int shows = 0;
    // The hooks are, in order: is a search running, end the search, is a verification running, and
    // show rows. The flags steer OnQueryBoxChanged, and shows counts every display.
    WebResultCache::Hooks hooks{[&] { return searching; }, [&] { ended = true; searching = false; },
                                [&] { return verifying; },
                                [&](std::vector<ResultRow> &&r) { shown = std::move(r); ++shows; }};

    // In Always mode a matching file is loaded and shown. Captions are renumbered on the way back
    // and the image index survives.
    EXPECT_EQ(cache.OnQueryBoxChanged("big cat", CacheMode::Always, hooks), WebResultCache::Recall::Loaded);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].subItems, rows[1].subItems);
    EXPECT_EQ(shown[1].image, 2);
    EXPECT_EQ(shown[1].caption, "2");
    // A prefix of a cached query names a different file and finds nothing. CurrentSession and
    // Never don't read the disk even though the file exists, so shows stays at 1.
    EXPECT_EQ(cache.OnQueryBoxChanged("big ca", CacheMode::Always, hooks), WebResultCache::Recall::Nothing);
    EXPECT_EQ(cache.OnQueryBoxChanged("big cat", CacheMode::CurrentSession, hooks), WebResultCache::Recall::Nothing);
    EXPECT_EQ(cache.OnQueryBoxChanged("big cat", CacheMode::Never, hooks), WebResultCache::Recall::Nothing);
    EXPECT_EQ(shows, 1);

    // A running search is ended before the cache is shown; a verification refuses the load.
    searching = true;
    // The file for "nothing" is empty, so this load shows no rows yet still counts as Loaded.
    EXPECT_EQ(cache.OnQueryBoxChanged("nothing", CacheMode::Always, hooks), WebResultCache::Recall::Loaded);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(shown.empty());
    verifying = true;
    EXPECT_EQ(cache.OnQueryBoxChanged("big cat", CacheMode::Always, hooks), WebResultCache::Recall::Refused);
    verifying = false;

    // A query holding "?" and "/" is stored inside the cache folder and recalled.
    ASSERT_TRUE(cache.Write(rows, "what is a/b?", true));
    // Blanks become "+", "/" and "?" each become ".", so "what is a/b?" gives
    // what+is+a.b..webcache.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(cache.Folder() + "/what+is+a.b..webcache")));
    EXPECT_EQ(cache.OnQueryBoxChanged("what is a/b?", CacheMode::Always, hooks), WebResultCache::Recall::Loaded);
    EXPECT_EQ(shown.size(), 2u);

    // An empty box deletes the file named ".webcache".
    Write(cache.Folder() + "/.webcache", "x\r\n");
    // An all-blank box maps to the bare ".webcache" name; that file is removed instead of loaded.
    EXPECT_EQ(cache.OnQueryBoxChanged("  ", CacheMode::Always, hooks), WebResultCache::Recall::DeletedEmptyName);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(cache.Folder() + "/.webcache")));
}

TEST(ListtoolsCache, EndOfRunDeletesOnlyPlainCacheFilesUnlessAlways) {
    QTemporaryDir dir;
    WebResultCache cache(dir.path().toStdString());
    ASSERT_TRUE(cache.Write({Row("a")}, "a", true));
    ASSERT_TRUE(cache.Write({Row("b")}, "b", true));
    // UPPER.WEBCACHE differs from the cache files only in case, and sub.webcache is a folder, not
    // a file.
    Write(cache.Folder() + "/UPPER.WEBCACHE", "");
    Write(cache.Folder() + "/keep.txt", "");
    ASSERT_TRUE(QDir(QString::fromStdString(cache.Folder())).mkdir("sub.webcache"));

    // Always keeps everything, so nothing is removed.
    EXPECT_EQ(cache.EndOfRun(CacheMode::Always), 0);
    // The count of 3 is a, b and UPPER.WEBCACHE: the extension match ignores case, while the
    // folder and keep.txt stay.
    EXPECT_EQ(cache.EndOfRun(CacheMode::CurrentSession), 3);
    QDir folder(QString::fromStdString(cache.Folder()));
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"keep.txt", "sub.webcache"}));
    ASSERT_TRUE(cache.Write({Row("c")}, "c", true));
    // Never deletes as well; only c's file was left to remove.
    EXPECT_EQ(cache.EndOfRun(CacheMode::Never), 1);
}

// Two runs of the program under each cache mode: the search writes its cache and (unless
// "Never") its query enters the history; the end of the run keeps or deletes them.
TEST(ListtoolsCache, ThreeModesAcrossTwoRuns) {
    // Each mode goes through CacheModeFromInt. The expectations make 0 the only mode that keeps
    // both cache and history into run 2, and 2 the only one that skips the history push.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        DataFolders folders{dir.path().toStdString()};
        ASSERT_TRUE(CreateDataFolders(folders));
        WebResultCache cache(folders.Cache());
        std::vector<ResultRow> shown;
        WebResultCache::Hooks hooks;
        hooks.show = [&](std::vector<ResultRow> &&r) { shown = std::move(r); };

        // Run 1.
        {
            Histories h;
            LoadHistoriesAtStart(folders, h);
            h.web.editText = "big cat";
            if (mode != 2) TMisc::PushHistory(h.web);
            // This takes the data root and an already-joined name. The check below shows it lands
            // in the folder and file name WebResultCache uses for "big cat".
            ASSERT_TRUE(WriteWebSearchCache(folders.root, {Row("lion")}, "big+cat", true));
            EXPECT_TRUE(QFile::exists(QString::fromStdString(cache.Folder() + "/big+cat.webcache")));
            // Only mode 0 loads in the same run, matching the earlier test where CurrentSession
            // and Never skip the disk.
            EXPECT_EQ(cache.OnQueryBoxChanged("big cat", CacheModeFromInt(mode), hooks) == WebResultCache::Recall::Loaded,
                      mode == 0);
            ASSERT_TRUE(SaveHistoriesAtEnd(folders, h));
            DeleteSessionFiles(folders, mode, 0);
        }
        // Run 2.
        {
            Histories h;
            LoadHistoriesAtStart(folders, h);
            // Mode 1 pushed the query too, yet it is gone here, so what run 1 did at its end drops
            // the history entry outside mode 0.
            bool inHistory = std::find(h.web.entries.begin(), h.web.entries.end(), "big cat") != h.web.entries.end();
            EXPECT_EQ(inHistory, mode == 0);
            EXPECT_EQ(QFile::exists(QString::fromStdString(cache.Folder() + "/big+cat.webcache")), mode == 0);
            shown.clear();
            EXPECT_EQ(cache.OnQueryBoxChanged("big cat", CacheModeFromInt(mode), hooks) == WebResultCache::Recall::Loaded,
                      mode == 0);
            if (mode == 0) {
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].subItems[0], "lion");
            }
        }
    }
}

// A query too long for a file name is cached under a shortened name that the same query
// finds again; the folder keeps the whole query for the listing.
TEST(ListtoolsCache, AQueryTooLongForAFileNameIsCachedAndRecalled) {
    QTemporaryDir tmp;
    WebResultCache cache(tmp.path().toStdString());
    // Both queries are 255 characters and differ only in the last one. Names that merely cut the
    // query short would collide, and the second write would replace the first.
    const std::string query(255, 'q'), other = std::string(254, 'q') + "z";
    ASSERT_TRUE(cache.Write({Row("long")}, query, true));
    ASSERT_TRUE(cache.Write({Row("other")}, other, true));
    std::vector<ResultRow> rows;
    WebResultCache::Hooks hooks;
    hooks.show = [&](std::vector<ResultRow> &&shown) { rows = std::move(shown); };
    ASSERT_EQ(cache.OnQueryBoxChanged(query, CacheMode::Always, hooks), WebResultCache::Recall::Loaded);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].subItems[0], "long");
    // LongNames maps each shortened file name in the folder to the full query's file name. Two
    // entries show the two queries got distinct names.
    const auto names = LongNames(cache.Folder());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names.at(CacheFileName(query)), query + ".webcache");
}
