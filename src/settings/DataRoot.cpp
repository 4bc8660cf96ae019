/*
 * Picks the data root for a run, builds paths inside it, and prepares it at start-up.
 * ChooseDataRoot applies a fixed precedence to inputs that CurrentDataRootInputs gathers from the
 * arguments, the environment and the executable's location. PrepareDataRoot creates the folders,
 * reads the bundled files once, and hands that same list to TidyDataRoot and then to
 * InstallResources. InstallResources compares SHA-256 hashes against a manifest in the root to
 * decide whether each file is copied, replaced or left alone. RunDataRoot holds one run's path
 * and, for a demo, owns a temporary folder for as long as it lives.
 */
#include "settings/DataRoot.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <pwd.h>
#include <unistd.h>

#include "settings/KeyValue.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/Misc.h"

namespace qm {

namespace fs = std::filesystem;

namespace {

constexpr const char *kManifest = ".installed-resources";

std::string StripTrailingSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string Env(const char *name) {
    const char *v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string Absolute(const std::string &p) {
    // Empty or absolute paths come back unchanged, and so does the input when fs::absolute fails.
    // Otherwise the result is normalised: "data/../x" from "/home/u" gives "/home/u/x".
    if (p.empty() || p.front() == '/') return p;
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    return ec ? p : abs.lexically_normal().string();
}

std::string Sha256(std::string_view bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// A bundled path must stay inside the root.
bool SafeRelative(std::string_view rel) {
    if (rel.empty() || rel.front() == '/') return false;
    for (const auto &part : fs::path(std::string(rel)))
        if (part == ".." || part == ".") return false;
    return true;
}

std::map<std::string, std::string> ReadManifest(const std::string &file) {
    std::map<std::string, std::string> m;
    std::vector<std::string> lines;
    // A missing or unreadable manifest gives an empty map, so every present file that differs from
    // its bundled copy is then kept.
    if (!TMisc::LoadTextLines(file, lines)) return m;
    for (const auto &line : lines) {
        size_t tab = line.find('\t');
        // Each line is "hash TAB path". Lines with no tab, an empty hash or an empty path are
        // skipped, which includes the header line. A later duplicate path overrides an earlier
        // one.
        if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) continue;
        m[line.substr(tab + 1)] = line.substr(0, tab);
    }
    return m;
}

bool WriteManifest(const std::string &file, const std::map<std::string, std::string> &m) {
    std::string out = "# Files installed by Quillmar: hash, path. Changed files are never replaced.\n";
    // The map iterates in path order, so the file is written in the same order every time.
    for (const auto &[path, hash] : m) out += hash + "\t" + path + "\n";
    return WriteFileAtomic(file, out, /*ownerOnly=*/true);
}

}  // namespace

std::string ExecutableFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString();
    char buf[PATH_MAX];
    // readlink does not add a terminating NUL, so the returned length n bounds the string; a
    // failed read gives "".
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return fs::path(std::string(buf, static_cast<size_t>(n))).parent_path().string();
}

std::string InstalledDataFolder(const std::string &executableFolder) {
    if (executableFolder.empty()) return {};
    // "/usr/bin" gives "/usr/share/quillmar", but only when that folder exists.
    fs::path folder = (fs::path(executableFolder) / ".." / "share" / "quillmar").lexically_normal();
    std::error_code ec;
    return fs::is_directory(folder, ec) ? StripTrailingSlashes(folder.string()) : std::string();
}

std::string ChooseDataRoot(const DataRootInputs &in) {
    // An empty value such as "--home=" falls through to the next source.
    if (in.homeArgument && !in.homeArgument->empty()) return StripTrailingSlashes(*in.homeArgument);
    if (!in.envHome.empty()) return StripTrailingSlashes(in.envHome);
    // When the program is installed, its folder is skipped even if it is writable.
    if (!in.executableFolder.empty() && in.executableFolderWritable && !in.installed)
        return StripTrailingSlashes(in.executableFolder);
    // A relative $XDG_DATA_HOME is ignored.
    if (!in.xdgDataHome.empty() && in.xdgDataHome.front() == '/')
        return StripTrailingSlashes(in.xdgDataHome) + "/quillmar";
    std::string home = in.userHome.empty() ? std::string(".") : StripTrailingSlashes(in.userHome);
    // A HOME of "/" gives "/.local/share/quillmar" instead of "//.local/...". With no HOME at all,
    // the result is "./.local/share/quillmar".
    if (home == "/") home.clear();
    return home + "/.local/share/quillmar";
}

std::optional<std::string> HomeArgument(const std::vector<std::string> &args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--home") {
            // A trailing "--home" with no value ends the search with nothing; a later "--home=DIR"
            // is not looked at.
            if (i + 1 < args.size()) return args[i + 1];
            return std::nullopt;
        }
        if (args[i].rfind("--home=", 0) == 0) return args[i].substr(7);
    }
    return std::nullopt;
}

DataRootInputs CurrentDataRootInputs(const std::vector<std::string> &args) {
    DataRootInputs in;
    if (auto h = HomeArgument(args)) in.homeArgument = Absolute(*h);
    in.envHome = Absolute(Env("QUILLMAR_HOME"));
    in.executableFolder = ExecutableFolder();
    // access() checks the folder for write permission.
    in.executableFolderWritable = !in.executableFolder.empty() && ::access(in.executableFolder.c_str(), W_OK) == 0;
    in.installed = !InstalledDataFolder(in.executableFolder).empty();
    in.xdgDataHome = Env("XDG_DATA_HOME");
    in.userHome = Env("HOME");
    if (in.userHome.empty()) {
        // When $HOME is unset, the password entry of the running user supplies the home folder.
        if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir) in.userHome = pw->pw_dir;
    }
    return in;
}

std::string ResolveDataRoot(const std::string &home) {
    // No arguments are passed, so only the explicit `home` can act as --home; the environment is
    // still read.
    DataRootInputs in = CurrentDataRootInputs({});
    if (!home.empty()) in.homeArgument = Absolute(home);
    return ChooseDataRoot(in);
}

DataRoot::DataRoot(std::string root) : root_(StripTrailingSlashes(std::move(root))) {}

std::string DataRoot::path(std::string_view relative) const {
    std::string rel(relative);
    for (char &c : rel)
        if (c == '\\') c = '/';
    size_t start = rel.find_first_not_of('/');
    // Leading separators are removed: for root "/data", "\Sounds\Start.wav" gives
    // "/data/Sounds/Start.wav", and a path made only of slashes gives the root itself.
    rel = start == std::string::npos ? std::string() : rel.substr(start);
    if (rel.empty()) return root_;
    return root_ == "/" ? "/" + rel : root_ + "/" + rel;
}

const std::vector<std::string> &DataRoot::CacheFolderNames() {
    static const std::vector<std::string> names = {"WEBSearch", "NEWSSearch", "WHOSearch", "Software",
                                                   "SoftSearch", "DailyNews", "ForumSearch", "MP3Search"};
    return names;
}

bool DataRoot::createFolders() const {
    std::vector<std::string> folders = {root_, optionsDir(), cacheDir()};
    for (const auto &n : CacheFolderNames()) folders.push_back(cacheFolder(n));
    bool ok = true;
    // The loop does not stop at a failure, so every folder is still attempted and the result
    // reports whether any failed.
    for (const auto &f : folders)
        if (!TMisc::CreatePath(f)) ok = false;
    return ok;
}

namespace {

// Every file under `base` (which ends with "/"), dot files left out, sorted by path.
std::vector<BundledFile> FilesUnder(const QString &base) {
    std::vector<BundledFile> files;
    QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString p = it.next();
        // Dot files are skipped, as are entries that are not regular files, files larger than
        // kBundledFileLimit and files that cannot be opened.
        if (it.fileName().startsWith('.')) continue;
        if (!it.fileInfo().isFile() || it.fileInfo().size() > qint64(kBundledFileLimit)) continue;
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly)) continue;
        QByteArray data = f.readAll();
        files.push_back({p.mid(base.size()).toStdString(), data.toStdString()});
    }
    // Sorting keeps the order the same whatever order the directory is listed in.
    std::sort(files.begin(), files.end(),
              [](const BundledFile &a, const BundledFile &b) { return a.relativePath < b.relativePath; });
    return files;
}

}  // namespace

std::vector<BundledFile> BundledFilesIn(const std::string &folder) {
    // The slash is added after stripping, so that cutting off the base leaves relative paths with
    // no leading "/".
    return FilesUnder(QString::fromStdString(StripTrailingSlashes(folder)) + "/");
}

std::vector<BundledFile> BundledResources() {
    const std::string installed = InstalledDataFolder(ExecutableFolder());
    if (!installed.empty()) {
        std::vector<BundledFile> files = BundledFilesIn(installed);
        // An installed folder that yields no files falls back to the copy compiled into the
        // program.
        if (!files.empty()) return files;
    }
    return FilesUnder(QStringLiteral(":/bundled/"));
}

InstallReport InstallResources(const DataRoot &root, const std::vector<BundledFile> &files) {
    InstallReport report;
    const std::string manifestFile = root.path(kManifest);
    std::map<std::string, std::string> manifest = ReadManifest(manifestFile);
    bool manifestChanged = false;
    for (const auto &file : files) {
        // A path that could escape the root is counted as failed and nothing is written.
        if (!SafeRelative(file.relativePath)) {
            ++report.failed;
            continue;
        }
        const std::string target = root.path(file.relativePath);
        const std::string bundledHash = Sha256(file.bytes);
        std::error_code ec;
        // symlink_status counts a symlink, even a dangling one, as present, so it goes through the
        // read-and-compare branch instead of being written directly.
        const bool exists = fs::exists(fs::symlink_status(target, ec));
        bool write = false;
        if (!exists) {
            write = true;
        } else {
            std::string current;
            if (fs::is_directory(target, ec) || !ReadWholeFile(target, current, kBundledFileLimit)) {
                ++report.kept;
                continue;
            }
            const std::string currentHash = Sha256(current);
            if (currentHash == bundledHash) {
                ++report.unchanged;
                // operator[] inserts an empty hash for an unrecorded path. An identical file is
                // thereby recorded as ours, even when it was not recorded before.
                if (manifest[file.relativePath] != bundledHash) {
                    manifest[file.relativePath] = bundledHash;
                    manifestChanged = true;
                }
                continue;
            }
            auto known = manifest.find(file.relativePath);
            // A file is replaced only when its current hash equals the one recorded at
            // installation. A file the user edited has a different hash and is kept.
            if (known != manifest.end() && known->second == currentHash) write = true;  // ours, untouched
            else {
                ++report.kept;
                continue;
            }
        }
        if (write) {
            TMisc::CreatePath(fs::path(target).parent_path().string());
            if (!WriteFileAtomic(target, file.bytes, /*ownerOnly=*/true)) {
                ++report.failed;
                continue;
            }
            // `exists` decides whether the write counts as an update or as a fresh install.
            ++(exists ? report.updated : report.installed);
            manifest[file.relativePath] = bundledHash;
            manifestChanged = true;
        }
    }
    // The manifest is written once at the end, and only when it changed; a failed write adds one
    // to failed.
    if (manifestChanged && !WriteManifest(manifestFile, manifest)) ++report.failed;
    return report;
}

void TidyDataRoot(const DataRoot &root, const std::vector<BundledFile> &files) {
    // The root, and below it only the folders this program keeps there: the root may be
    // the executable's own folder, with the program's build or install beside them.
    std::set<std::string> tops = {"Options", "Cache"};
    // The first path component of each bundled file is added to the set of top-level entries to
    // tidy.
    for (const auto &f : files) tops.insert(f.relativePath.substr(0, f.relativePath.find('/')));
    auto tidy = [](const std::string &folder) {
        MakeFolderPrivate(folder);
        RemoveStrayTemporaries(folder);
    };
    // The executable's own folder stays as installed: others may run the program from it.
    if (root.root() != ExecutableFolder()) MakeFolderPrivate(root.root());
    RemoveStrayTemporaries(root.root());
    for (const auto &top : tops)
        if (SafeRelative(top)) ForEachFolder(root.path(top), true, tidy);
}

bool PrepareDataRoot(const DataRoot &root) {
    // If the folders cannot be made, the function stops before tidying and installing. The install
    // report is not looked at, so files that fail to install still give true.
    if (!root.createFolders()) return false;
    const std::vector<BundledFile> files = BundledResources();
    TidyDataRoot(root, files);
    InstallResources(root, files);
    return true;
}

struct RunDataRoot::Temp {
    // QTemporaryDir replaces the XXXXXX and, by default, removes the folder when it is destroyed,
    // which happens together with temp_.
    QTemporaryDir dir{QDir::tempPath() + "/quillmar-demo-XXXXXX"};
};

RunDataRoot::RunDataRoot(const std::string &home, bool demo) {
    // A demo gets a temporary folder only when no --home was given.
    if (home.empty() && demo) {
        temp_ = std::make_unique<Temp>();
        if (temp_->dir.isValid()) {
            path_ = temp_->dir.path().toStdString();
            temporary_ = true;
            return;
        }
        temp_.reset();  // no temporary folder: the usual root rather than none
    }
    path_ = ResolveDataRoot(home);
}

// Defined here, where Temp is a complete type, as std::unique_ptr<Temp> requires for its deletion.
RunDataRoot::~RunDataRoot() = default;

}  // namespace qm
