/*
 * Handles start-up work that needs no main window: it checks that the libcurl loaded at run time
 * supports HTTP, parses command-line arguments over environment defaults, and answers help,
 * version and argument errors on the console. AnswerWithoutWindow returns -1 when start-up should
 * go on to the window. QuillmarApplication sends every event delivery through
 * DeliverShowingExceptions, so an exception thrown by a handler is shown in a message box instead
 * of escaping the event loop.
 */
#include "app/Startup.h"

#include "app/ShellModel.h"

#include <QMessageBox>

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <exception>

namespace qm {

bool HaveInternetLibrary() {
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    if (!info || !info->protocols) return false;
    // curl_version_info lists the run-time library's protocols as a null-terminated array; only an
    // exact "http" entry counts.
    for (const char *const *p = info->protocols; *p; ++p)
        if (std::strcmp(*p, "http") == 0) return true;
    return false;
}

std::string MissingLibraryText() {
    return "You must have the libcurl library installed on your machine\n"
           "in order to run this application, since it uses it\n"
           "for every request it sends to the search services\n"
           "\n"
           "Install the package of your distribution (on Debian: libcurl4)\n"
           "\n"
           "The library must be built with HTTP support.";
}

StartArgs ParseStartArgs(const std::vector<std::string> &params, const char *envConnectTo, const char *envCaFile) {
    StartArgs a;
    // Environment values are only defaults that the command line overrides.
    if (envConnectTo) a.connectTo = envConnectTo;
    if (envCaFile) a.caFile = envCaFile;
    bool connectFromCommandLine = false;
    auto addConnect = [&](const std::string &v) {
        // The command line replaces the environment's value; several options add up.
        a.connectTo = connectFromCommandLine && !a.connectTo.empty() ? a.connectTo + "," + v : v;
        connectFromCommandLine = true;
    };
    bool options = true;
    for (size_t i = 0; i < params.size(); ++i) {
        const std::string &p = params[i];
        if (!options) {
            a.query.push_back(p);
            continue;
        }
        // Consumes the next parameter by advancing i; when none is left it records the error and
        // returns an empty string, so a trailing --home leaves home empty.
        auto value = [&](const char *name) -> std::string {
            if (i + 1 >= params.size()) {
                a.error = std::string(name) + " needs a value";
                return {};
            }
            return params[++i];
        };
        // After -- every parameter, even one starting with dashes, joins the query, and
        // unrecognised words do too; rfind(prefix, 0) == 0 tests for a prefix, and substr drops it
        // (7 is the length of --home=).
        if (p == "--") options = false;
        else if (p == "--home") a.home = value("--home");
        else if (p.rfind("--home=", 0) == 0) a.home = p.substr(7);
        else if (p == "--connect-to") {
            std::string v = value("--connect-to");
            // An empty value, whether missing or given empty, is not added.
            if (!v.empty()) addConnect(v);
        } else if (p.rfind("--connect-to=", 0) == 0) addConnect(p.substr(13));
        else if (p == "--cacert") a.caFile = value("--cacert");
        else if (p.rfind("--cacert=", 0) == 0) a.caFile = p.substr(9);
        else if (p == "--demo") a.demo = true;
        else if (p == "--help" || p == "-h") a.help = true;
        else if (p == "--version") a.version = true;
        else a.query.push_back(p);
    }
    return a;
}

std::string StartUsage() {
    return "usage: quillmar [--home DIR] [--connect-to ROUTES] [--cacert FILE] [--demo] [QUERY...]\n"
           "       quillmar --help | --version\n"
           "\n"
           "  --home DIR           keep options, histories and caches in DIR\n"
           "  --connect-to ROUTES  route service hosts elsewhere (HOST:PORT:CONNECT-TO-HOST:PORT,...)\n"
           "  --cacert FILE        trust the certificate authorities of FILE (PEM) besides the system's\n"
           "  --demo               run on the built-in fake web, in a fresh temporary folder\n"
           "  QUERY                searched on the web page at once (\"quillmar:?Query=\" is removed)\n";
}

std::string StartVersion() {
    return "quillmar " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + " (build " +
           std::to_string(kVersionBuild) + ")\n";
}

int AnswerWithoutWindow(const StartArgs &args) {
    // Help wins over version, and both win over a parse error; 0 and 2 are exit codes, while -1
    // means no answer was given and start-up goes on.
    if (args.help) {
        std::fputs(StartUsage().c_str(), stdout);
        return 0;
    }
    if (args.version) {
        std::fputs(StartVersion().c_str(), stdout);
        return 0;
    }
    if (!args.error.empty()) {
        std::fprintf(stderr, "quillmar: %s\n\n%s", args.error.c_str(), StartUsage().c_str());
        return 2;
    }
    return -1;
}

QuillmarApplication::QuillmarApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName("quillmar");
    setApplicationDisplayName(QString::fromStdString(AppTitle()));
    setDesktopFileName("quillmar");
}

std::function<void(const std::string &)> &QuillmarApplication::ExceptionDisplay() {
    // A function-local static returned by reference, so callers can replace or clear the display;
    // the default shows a critical box over the active window.
    static std::function<void(const std::string &)> display = [](const std::string &what) {
        QMessageBox::critical(QApplication::activeWindow(), QString::fromStdString(AppTitle()),
                              QString::fromStdString(what));
    };
    return display;
}

bool QuillmarApplication::notify(QObject *receiver, QEvent *event) {
    return DeliverShowingExceptions([&] { return QApplication::notify(receiver, event); });
}

bool DeliverShowingExceptions(const std::function<bool()> &deliver) {
    try {
        // Returns false when delivery threw, after the display shows the exception's text or
        // "Unknown error"; an empty display shows nothing.
        return deliver();
    } catch (const std::exception &e) {
        if (auto &show = QuillmarApplication::ExceptionDisplay()) show(e.what());
    } catch (...) {
        if (auto &show = QuillmarApplication::ExceptionDisplay()) show("Unknown error");
    }
    return false;
}

}  // namespace qm
