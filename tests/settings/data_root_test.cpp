/*
 * Tests how the program's data root is chosen and filled. ChooseDataRoot and HomeArgument pick a
 * folder from plain inputs, and RunDataRoot applies --home, QUILLMAR_HOME and a demo's temporary
 * folder to a real run. DataRoot lays out the folders, and InstallResources copies bundled files
 * in while a manifest keeps it from overwriting files the user changed or already had. Where a
 * test prepares a root it calls createFolders first, then TidyDataRoot, then InstallResources.
 * Several tests use the real BundledResources and PrepareDataRoot, so they depend on what the
 * program carries.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/DataRoot.h"
#include "settings/KeyValue.h"
#include "settings/Opt.h"
#include "toolkit/Misc.h"
#include "toolkit/AtomicFile.h"

using namespace qm;

namespace {

// Returns the file's bytes as ReadWholeFile fills them into a fresh, empty string.
std::string Read(const std::string &path) {
    std::string s;
    ReadWholeFile(path, s);
    return s;
}

// Binary mode keeps "\r\n" as written. The temporary stream closes at the end of the statement, so
// the file is complete before the next line reads it.
void Write(const std::string &path, const std::string &bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

// The expected order is a non-empty --home, then the environment home, then a writable executable
// folder that is not an installed one, then an absolute XDG data home plus "/quillmar", then the
// user home plus "/.local/share/quillmar". A trailing slash is dropped, so "/a/home/" gives
// "/a/home".
TEST(DataRootChoice, Precedence) {
    DataRootInputs in;
    in.homeArgument = "/a/home/";
    in.envHome = "/b";
    in.executableFolder = "/opt/quillmar/bin";
    in.executableFolderWritable = true;
    in.xdgDataHome = "/xdg";
    in.userHome = "/home/u";
    EXPECT_EQ(ChooseDataRoot(in), "/a/home");
    in.homeArgument = "";  // an empty --home does not count
    EXPECT_EQ(ChooseDataRoot(in), "/b");
    // A missing --home and an empty one give the same answer.
    in.homeArgument.reset();
    EXPECT_EQ(ChooseDataRoot(in), "/b");
    in.envHome.clear();
    EXPECT_EQ(ChooseDataRoot(in), "/opt/quillmar/bin");
    in.installed = true;  // /usr/bin run as root: writable, still not the data root
    EXPECT_EQ(ChooseDataRoot(in), "/xdg/quillmar");
    in.installed = false;
    in.executableFolderWritable = false;
    EXPECT_EQ(ChooseDataRoot(in), "/xdg/quillmar");
    in.xdgDataHome = "relative/xdg";  // not absolute: ignored
    EXPECT_EQ(ChooseDataRoot(in), "/home/u/.local/share/quillmar");
    in.xdgDataHome.clear();
    // A root home of "/" gives "/.local/share/quillmar" with no doubled slash.
    in.userHome = "/";
    EXPECT_EQ(ChooseDataRoot(in), "/.local/share/quillmar");
}

// Both "--home X" and "--home=X" are read, and the first one wins ("/y" over "/z"). A trailing
// "--home" with no value and a longer word such as "--homeless" give nothing.
TEST(DataRootChoice, HomeArgumentForms) {
    EXPECT_EQ(HomeArgument({"--home", "/x"}), "/x");
    EXPECT_EQ(HomeArgument({"query", "--home=/y", "--home", "/z"}), "/y");
    EXPECT_EQ(HomeArgument({"--home"}), std::nullopt);
    EXPECT_EQ(HomeArgument({"--homeless", "/x"}), std::nullopt);
    // The running process: --home wins and a relative one is made absolute.
    DataRootInputs in = CurrentDataRootInputs({"--home", "rel/dir"});
    // Only the leading '/' and the kept "rel/dir" text are checked, because the current folder
    // differs from run to run.
    ASSERT_TRUE(in.homeArgument.has_value());
    EXPECT_EQ(in.homeArgument->front(), '/');
    EXPECT_NE(in.homeArgument->find("rel/dir"), std::string::npos);
    EXPECT_FALSE(in.executableFolder.empty());
}

// InstalledDataFolder looks for share/quillmar beside the given bin folder. It gives "" while that
// folder is absent, and a trailing slash on "bin/" does not change the answer.
TEST(DataRootChoice, InstalledLayoutAndItsBundledData) {
    QTemporaryDir dir;
    const std::string usr = dir.path().toStdString() + "/usr";
    std::filesystem::create_directories(usr + "/bin");
    EXPECT_EQ(InstalledDataFolder(usr + "/bin"), "");  // a build folder: nothing installed
    EXPECT_EQ(InstalledDataFolder(""), "");
    std::filesystem::create_directories(usr + "/share/quillmar/GFX");
    std::filesystem::create_directories(usr + "/share/quillmar/Language");
    EXPECT_EQ(InstalledDataFolder(usr + "/bin/"), usr + "/share/quillmar");
    Write(usr + "/share/quillmar/GFX/logo.gif", "GIF89a");
    Write(usr + "/share/quillmar/Language/English.language", "$BT_WEB = Search\r\n");
    Write(usr + "/share/quillmar/.hidden", "not ours");
    // BundledFilesIn skips the dot-file ".hidden". The test expects the two remaining files in the
    // order GFX, then Language, with paths relative to the folder.
    auto files = BundledFilesIn(usr + "/share/quillmar/");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].relativePath, "GFX/logo.gif");
    EXPECT_EQ(files[0].bytes, "GIF89a");
    EXPECT_EQ(files[1].relativePath, "Language/English.language");

    // What an installed program finds goes into the user's data root.
    DataRoot root(dir.path().toStdString() + "/home/.local/share/quillmar");
    ASSERT_TRUE(root.createFolders());
    EXPECT_EQ(InstallResources(root, files).installed, 2);
    EXPECT_EQ(Read(root.path("GFX/logo.gif")), "GIF89a");
}

TEST(DataRootChoice, RunRootOfHomeDemoAndNeither) {
    QTemporaryDir dir;
    // The getenv pointer may not survive setenv, so its text is copied into saved before the
    // variable is changed.
    const char *old = std::getenv("QUILLMAR_HOME");
    const std::string saved = old ? old : "";
    setenv("QUILLMAR_HOME", (dir.path().toStdString() + "/env").c_str(), 1);
    struct Case {
        std::string home;
        bool demo;
        std::string expected;  // "" for a temporary folder
    } cases[] = {
        {dir.path().toStdString() + "/given/", false, dir.path().toStdString() + "/given"},
        {dir.path().toStdString() + "/given", true, dir.path().toStdString() + "/given"},  // --home wins over --demo
        {"", false, dir.path().toStdString() + "/env"},
        {"", true, ""},
    };
    for (const auto &c : cases) {
        // Declared outside the inner block so the folder can be checked after RunDataRoot's
        // destructor has run at the closing brace.
        std::string temporary;
        {
            RunDataRoot run(c.home, c.demo);
            if (!c.expected.empty()) {
                EXPECT_EQ(run.path(), c.expected) << c.home << " " << c.demo;
                EXPECT_FALSE(run.temporary());
                // A case with a fixed folder has nothing to clean up, so the check after the block
                // is skipped.
                continue;
            }
            EXPECT_TRUE(run.temporary());
            temporary = run.path();
            EXPECT_TRUE(std::filesystem::is_directory(temporary));
            EXPECT_NE(temporary, dir.path().toStdString() + "/env");
        }
        // The RunDataRoot was destroyed at the brace above, so its temporary folder must be gone
        // by now.
        EXPECT_FALSE(std::filesystem::exists(temporary)) << "the demo's folder outlives its run";
    }
    // A relative --home is taken from the current folder.
    RunDataRoot relative("rel/dir", false);
    // The relative "rel/dir" is joined to the current folder and normalised before the comparison.
    EXPECT_EQ(relative.path(), (std::filesystem::current_path() / "rel/dir").lexically_normal().string());
    // Restores the variable so that later tests see the environment they started with.
    if (saved.empty()) unsetenv("QUILLMAR_HOME");
    else setenv("QUILLMAR_HOME", saved.c_str(), 1);
}

// path() turns backslashes into slashes and joins without doubling them. For example, ".../data/"
// plus "\Sounds\Start.wav" gives ".../data/Sounds/Start.wav".
TEST(DataRootFolders, PathsAndCreation) {
    QTemporaryDir dir;
    DataRoot root(dir.path().toStdString() + "/data/");
    EXPECT_EQ(root.path("\\Sounds\\Start.wav"), dir.path().toStdString() + "/data/Sounds/Start.wav");
    EXPECT_EQ(root.optionsFile(), root.root() + "/Options/Configuration.ini");
    ASSERT_TRUE(root.createFolders());
    EXPECT_TRUE(std::filesystem::is_directory(root.optionsDir()));
    // Each of the eight cache folder names must exist as a folder after createFolders.
    ASSERT_EQ(DataRoot::CacheFolderNames().size(), 8u);
    for (const auto &name : DataRoot::CacheFolderNames())
        EXPECT_TRUE(std::filesystem::is_directory(root.cacheFolder(name))) << name;
    // A plain file where the cache folder belongs makes the creation fail.
    DataRoot blocked(dir.path().toStdString() + "/blocked");
    std::filesystem::create_directories(blocked.root());
    // A plain file sitting where the cache folder should go keeps createFolders from making that
    // directory.
    Write(blocked.cacheDir(), "file");
    EXPECT_FALSE(blocked.createFolders());
}

// Checks the real bundled sounds: each is under 50 KiB, has a RIFF/WAVE header, and holds PCM data
// at 16 bits per sample.
TEST(BundledData, TheProgramCarriesItsResources) {
    auto files = BundledResources();
    auto find = [&](const std::string &rel) -> const BundledFile * {
        for (const auto &f : files)
            if (f.relativePath == rel) return &f;
        return nullptr;
    };
    for (const char *wav : {"Sounds/Start.wav", "Sounds/Stop.wav"}) {
        const BundledFile *f = find(wav);
        ASSERT_NE(f, nullptr) << wav;
        EXPECT_LT(f->bytes.size(), 50u * 1024);
        // Requiring more than the 44-byte canonical WAV header keeps the reads at offsets 20 and
        // 34 inside the string.
        ASSERT_GT(f->bytes.size(), 44u);
        EXPECT_EQ(f->bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(f->bytes.substr(8, 4), "WAVE");
        // PCM (format 1), 16 bits per sample.
        EXPECT_EQ(f->bytes[20], 1);
        EXPECT_EQ(f->bytes[34], 16);
    }
    ASSERT_NE(find("Language/English.language"), nullptr);
}

// Three installs follow one after another. The first writes every file and the second finds all of
// them unchanged. After the user edits one file and deletes another, a newer bundle updates only
// untouched files, restores deleted ones, keeps edited ones and refuses a path leading out of the
// root.
TEST(BundledData, InstallNeverOverwritesUserChanges) {
    QTemporaryDir dir;
    DataRoot root(dir.path().toStdString());
    std::vector<BundledFile> v1 = {{"Language/English.language", "$BT_WEB = Search\r\n"},
                                   {"Sounds/Start.wav", "tone 1"},
                                   {"Sounds/Stop.wav", "tone 2"}};
    InstallReport r = InstallResources(root, v1);
    EXPECT_EQ(r.installed, 3);
    EXPECT_EQ(Read(root.path("Sounds/Start.wav")), "tone 1");
    r = InstallResources(root, v1);
    EXPECT_EQ(r.unchanged, 3);
    // The sum being zero proves that an identical rerun counts nothing except unchanged.
    EXPECT_EQ(r.installed + r.updated + r.kept + r.failed, 0);

    // The user edits the language file and deletes a sound.
    Write(root.path("Language/English.language"), "$BT_WEB = Find\r\n");
    std::filesystem::remove(root.path("Sounds/Stop.wav"));
    std::vector<BundledFile> v2 = {{"Language/English.language", "$BT_WEB = Search now\r\n"},
                                   {"Sounds/Start.wav", "tone 1, better"},
                                   {"Sounds/Stop.wav", "tone 2"},
                                   {"../outside", "no"}};
    r = InstallResources(root, v2);
    EXPECT_EQ(Read(root.path("Language/English.language")), "$BT_WEB = Find\r\n");  // user's change kept
    EXPECT_EQ(Read(root.path("Sounds/Start.wav")), "tone 1, better");             // untouched: updated
    EXPECT_EQ(Read(root.path("Sounds/Stop.wav")), "tone 2");                      // missing: reinstalled
    // "../outside" counts as failed, and nothing may appear beside the root.
    EXPECT_FALSE(std::filesystem::exists(dir.path().toStdString() + "/../outside"));
    EXPECT_EQ(r.kept, 1);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.installed, 1);
    EXPECT_EQ(r.failed, 1);

    // Still the user's after yet another version.
    r = InstallResources(root, v2);
    EXPECT_EQ(Read(root.path("Language/English.language")), "$BT_WEB = Find\r\n");
    EXPECT_EQ(r.kept, 1);
}

// A file the install did not write itself is counted as kept and left as it is.
TEST(BundledData, FilesThatWereThereBeforeAreNotReplaced) {
    QTemporaryDir dir;
    DataRoot root(dir.path().toStdString());
    std::filesystem::create_directories(root.path("Sounds"));
    Write(root.path("Sounds/Start.wav"), "the user's own sound");
    InstallReport r = InstallResources(root, {{"Sounds/Start.wav", "bundled"}});
    EXPECT_EQ(r.kept, 1);
    EXPECT_EQ(Read(root.path("Sounds/Start.wav")), "the user's own sound");
    // A damaged manifest is no permission to overwrite.
    Write(root.path(".installed-resources"), "garbage\n\t\nnohash\tSounds/Start.wav\n");
    r = InstallResources(root, {{"Sounds/Start.wav", "bundled"}});
    EXPECT_EQ(Read(root.path("Sounds/Start.wav")), "the user's own sound");
}

// PrepareDataRoot must create the cache folders and install the real sounds and the English
// language file.
TEST(BundledData, PrepareDataRootInstallsTheRealResources) {
    QTemporaryDir dir;
    DataRoot root(dir.path().toStdString() + "/fresh");
    ASSERT_TRUE(PrepareDataRoot(root));
    EXPECT_TRUE(std::filesystem::is_directory(root.cacheFolder("MP3Search")));
    EXPECT_EQ(Read(root.path("Sounds/Start.wav")).substr(0, 4), "RIFF");
    std::vector<std::string> lines;
    ASSERT_TRUE(TMisc::LoadTextLines(root.path("Language/English.language"), lines));
    EXPECT_GT(lines.size(), 1u);

    // The options of that root: the bundled English is a known language there.
    Options opt;
    // A fresh root has no options file yet, so loading reports false.
    EXPECT_FALSE(LoadOptions(opt, root));  // no options file yet
    // "Klingon" has no language file in the root, so the later load does not take it and back
    // keeps its "Deutsch".
    opt.language = "Klingon";
    opt.muteWav = true;
    ASSERT_TRUE(SaveOptions(opt, root));
    Options back;
    back.language = "Deutsch";
    ASSERT_TRUE(LoadOptions(back, root));
    EXPECT_TRUE(back.muteWav);
    EXPECT_EQ(back.language, "Deutsch");  // "Klingon" has no language file: not taken
    ASSERT_TRUE(std::filesystem::exists(root.optionsFile()));
    // The appended lower-case "english" matches the installed English.language and is stored with
    // that file's spelling.
    std::ofstream(root.optionsFile(), std::ios::app) << "$Language = english\r\n";
    ASSERT_TRUE(LoadOptions(back, root));
    EXPECT_EQ(back.language, "English");
}

// A start over an existing data root: its folders become private, a stray temporary of a
// killed save goes, bundled copies are the owner's only, and a data file replaced by a
// device or a FIFO is skipped (kept) without a wait or an endless read.
TEST(BundledData, StartMakesTheRootPrivateAndSkipsWhatIsNoFile) {
    QTemporaryDir dir;
    DataRoot root(dir.path().toStdString() + "/home");
    // Part of the tree is created at 0755 so the test can see it tightened to 0700.
    for (const char *f : {"", "/Options", "/Cache", "/Cache/SoftSearch", "/Cache/SoftSearch/Games", "/Sounds"})
        std::filesystem::create_directories(root.root() + f);
    for (const char *f : {"", "/Options", "/Cache/SoftSearch/Games", "/Sounds"})
        std::filesystem::permissions(root.root() + f, std::filesystem::perms(0755));
    // The name has the shape of a save's temporary file and the file is made two hours old.
    // TidyDataRoot is expected to delete it.
    const std::string stray = root.path("Cache/SoftSearch/Games/Puzzles.softsearch.tmpAbC123");
    Write(stray, "half");
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    std::filesystem::last_write_time(stray, old);
    // A symlink to /dev/zero would read forever, and a FIFO with no writer would block on open.
    // Both must be counted as kept without being read.
    ASSERT_EQ(::symlink("/dev/zero", root.path("Sounds/Stop.wav").c_str()), 0);
    ASSERT_EQ(::mkfifo(root.path("Sounds/Start.wav").c_str(), 0600), 0);

    const std::vector<BundledFile> files = {{"Sounds/Start.wav", "tone 1"},
                                            {"Sounds/Stop.wav", "tone 2"},
                                            {"Language/English.language", "$BT_WEB = Search\r\n"}};
    // The order is: create folders, tidy, then install.
    ASSERT_TRUE(root.createFolders());
    TidyDataRoot(root, files);
    const InstallReport r = InstallResources(root, files);
    EXPECT_EQ(r.kept, 2);  // not ours to replace, and never read
    EXPECT_EQ(r.installed, 1);
    EXPECT_FALSE(std::filesystem::exists(stray));
    // symlink_status reads a link's own mode rather than its target's, and the mask keeps only the
    // permission bits.
    auto mode = [](const std::string &p) {
        return int(std::filesystem::symlink_status(p).permissions() & std::filesystem::perms::all);
    };
    // "/Cache/WEBSearch" and "/Language" did not exist before this start, and they must come out
    // private as well.
    for (const char *f : {"", "/Options", "/Cache", "/Cache/WEBSearch", "/Cache/SoftSearch/Games", "/Sounds",
                          "/Language"})
        EXPECT_EQ(mode(root.root() + f), 0700) << f;
    EXPECT_EQ(mode(root.path("Language/English.language")), 0600);
    EXPECT_EQ(mode(root.path(".installed-resources")), 0600);
}
