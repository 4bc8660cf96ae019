/*
 * Builds the network-tool panels into their pages and wires them to their controllers: a DnsPanel
 * on the NetKit page drives a NetToolsController, and a WhoisPanel on the Domain page drives a
 * WhoisLookup. Each controller gets an environment of callbacks that read the options, histories
 * and model each time they are called, not once when wiring. Clicks and Enter pass the box's typed
 * text to the controller, and the controller's signals update the memo, the buttons, the activity
 * flags and the cursor. The existing load and save hooks are wrapped so both boxes stay in step
 * with the shared history data.
 */
#include "app/NetToolsBinding.h"

#include "app/MainWindow.h"
#include "app/NetToolsPage.h"
#include "app/Pages.h"
#include "net/HttpCli.h"
#include "net/Proxy.h"
#include "service/RemoteConfig.h"
#include "settings/DataRoot.h"
#include "toolkit/DisplayText.h"
#include "tools/NetTools.h"
#include "tools/Whois.h"
#include "tools/ToolServices.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qm {

namespace {

// Puts the text into the box and moves it to the front of the box's history.
void PushBox(QComboBox &box, HistoryBox &history, const std::string &text) {
    // Signals from the box are held while it is filled, so handlers such as the domain box's
    // editTextChanged lookup don't fire for text the program put there itself.
    const QSignalBlocker quiet(&box);
    box.setEditText(DisplayText(text));
    // The order matters: the new edit text must reach the history before PushHistory reorders it,
    // and only writing the history back shows the reordered list.
    BoxToHistory(box, history);
    TMisc::PushHistory(history);
    HistoryToBox(history, box);
}

// Lines are separated by '\n' with none after the last; {"a","b"} gives "a\nb", and an empty
// vector gives an empty string.
QString Joined(const std::vector<std::string> &lines) {
    QString text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += DisplayText(lines[i]);
    }
    return text;
}

}  // namespace

// The NetKit and Domain pages are dereferenced without a check, so both must exist before this
// runs.
void BindNetTools(TMain &window) {
    TMain *w = &window;
    // Each call looks the text up in the model's current messages, so a later language change is
    // seen.
    MessageFn message = [w](const std::string &english) { return w->Model().messages.TextOf(english); };

    // ---- "DNS": ping, local addresses, name resolution ----
    FeaturePage *kitPage = window.Page(PageId::NetKit);
    auto *dns = new DnsPanel(kitPage->Body());
    kitPage->BodyLayout()->addWidget(dns, 1);
    kitPage->SetFocusTarget(dns->HostBox());

    NetToolsEnvironment kitEnv;
    kitEnv.message = message;
    kitEnv.alert = [w](const std::string &text) { w->ShowAlert(text, AlertKind::Error); };
    kitEnv.focusHostBox = [dns] { dns->HostBox()->setFocus(Qt::OtherFocusReason); };
    kitEnv.showPingOptions = [w] { RunHook(w->Hooks().showOptionsWindow, 3); };  // its miscellaneous page
    kitEnv.pushHistory = [w, dns](const std::string &host) { PushBox(*dns->HostBox(), w->QueryHistories().dns, host); };
    // Amount and delay are read from the options at each call, so a change made in the options
    // window applies to the next ping.
    kitEnv.pingAmount = [w] { return static_cast<long long>(w->OptionsModel().get().pingAmount); };
    kitEnv.pingDelay = [w] { return static_cast<long long>(w->OptionsModel().get().pingDelay); };
    // Parented to the main window, so the controller is deleted with it.
    auto *kit = new NetToolsController(std::move(kitEnv), w);
    kit->setObjectName("NetToolsController");

    // Reads the box when the button is pressed, not when the connection is made.
    auto typedHost = [dns] { return TypedText(dns->HostBox()->currentText()); };
    QObject::connect(dns->PingButton(), &QPushButton::clicked, kit, [kit, typedHost] { kit->Ping(typedHost()); });
    QObject::connect(dns->LocalIpButton(), &QPushButton::clicked, kit, [kit] { kit->LocalIp(); });
    QObject::connect(dns->DnsButton(), &QPushButton::clicked, kit, [kit, typedHost] { kit->Resolve(typedHost()); });
    QObject::connect(dns, &DnsPanel::enterInHostBox, kit, [kit, typedHost] { kit->Enter(typedHost()); });
    QObject::connect(kit, &NetToolsController::lineWritten, dns->Memo(), [dns](const QString &line) {
        dns->Memo()->appendPlainText(line);
    });
    // The NetworkKit flag is 0 only while both ping and DNS are enabled; ping disabled with DNS
    // enabled gives 1.
    auto kitBusy = [w, kit] {
        w->Model().Flag(Activity::NetworkKit) = (kit->PingEnabled() && kit->DnsEnabled()) ? 0 : 1;
    };
    QObject::connect(kit, &NetToolsController::pingEnabledChanged, dns->PingButton(), &QPushButton::setEnabled);
    QObject::connect(kit, &NetToolsController::dnsEnabledChanged, dns->DnsButton(), &QPushButton::setEnabled);
    // Both enabled signals recompute the flag, so a change in either one keeps it correct.
    QObject::connect(kit, &NetToolsController::pingEnabledChanged, kit, kitBusy);
    QObject::connect(kit, &NetToolsController::dnsEnabledChanged, kit, kitBusy);

    // ---- "WHO": domain name search ----
    FeaturePage *domainPage = window.Page(PageId::Domain);
    auto *who = new WhoisPanel(domainPage->Body());
    domainPage->BodyLayout()->addWidget(who, 1);
    domainPage->SetFocusTarget(who->DomainBox());

    WhoisEnvironment whoEnv;
    whoEnv.message = message;
    whoEnv.alert = [w](const std::string &text) { w->ShowAlert(text, AlertKind::Error); };
    whoEnv.ask = [w](const std::string &text) { return AskConfirm(w, text); };
    whoEnv.openInBrowser = [w](const std::string &address) { w->OpenInBrowser(address); };
    // Blocked like PushBox, so putting a domain into the box doesn't trigger ShowCached.
    whoEnv.setBoxText = [who](const std::string &domain) {
        const QSignalBlocker quiet(who->DomainBox());
        who->DomainBox()->setEditText(DisplayText(domain));
    };
    // Takes the domain from the box's current text rather than from a parameter.
    whoEnv.pushHistory = [w, who] {
        PushBox(*who->DomainBox(), w->QueryHistories().whois, TypedText(who->DomainBox()->currentText()));
    };
    whoEnv.proxy = [w] { return ToProxySettings(w->OptionsModel().get().proxy); };
    whoEnv.cacheFolder = [w] { return DataRoot(w->Model().dirs.ProgramDir).cacheFolder(kWhoisCacheFolder); };
    whoEnv.service = [w] { return w->OptionsModel().get().whoisService; };
    // ToolClientFactory returns a callable that is invoked at once, so each client is built from
    // the options in force at that moment.
    whoEnv.makeClient = [w] { return ToolClientFactory(w->OptionsModel().get())(); };
    // Built fresh on each call from the current options; the RDAP data is kept in its own "RDAP"
    // cache folder.
    whoEnv.domainSettings = [w] {
        const Options &o = w->OptionsModel().get();
        DomainSettings s;
        s.bootstrapUrl = o.rdapBootstrap;
        s.whoisServer = o.whoisServer;
        s.folder = DataRoot(w->Model().dirs.ProgramDir).cacheFolder("RDAP");
        s.proxy = ToProxySettings(o.proxy);
        return s;
    };
    whoEnv.disableQuestion = [w] { return w->OptionsModel().get().disableWhoQuestion; };
    // The home site's configuration names the gateway and the registration page (empty: defaults).
    whoEnv.gatewayAddress = [] { return CurrentServiceConfig().whoisUrl; };
    // True only when the configuration gives a non-empty address.
    whoEnv.gatewayFromConfiguration = [] { return !CurrentServiceConfig().whoisUrl.empty(); };
    whoEnv.registerPage = [] { return CurrentServiceConfig().whoisSponsor; };
    auto *lookup = new WhoisLookup(std::move(whoEnv), w);
    lookup->setObjectName("WhoisLookup");

    auto typedDomain = [who] { return TypedText(who->DomainBox()->currentText()); };
    QObject::connect(who->LookupButton(), &QPushButton::clicked, lookup,
                     [lookup, typedDomain] { lookup->Lookup(typedDomain()); });
    // Enter looks up, and while a lookup runs it starts again.
    QObject::connect(who, &WhoisPanel::enterInDomainBox, lookup, [lookup, typedDomain] { lookup->Lookup(typedDomain()); });
    // Both typing and choosing an entry show the cached result for that text; typing calls
    // ShowCached once per edit.
    QObject::connect(who->DomainBox(), &QComboBox::editTextChanged, lookup,
                     [lookup](const QString &text) { lookup->ShowCached(TypedText(text)); });
    QObject::connect(who->DomainBox(), &QComboBox::textActivated, lookup,
                     [lookup](const QString &text) { lookup->ShowCached(TypedText(text)); });
    // The memo is replaced as a whole with all current lines on every change.
    QObject::connect(lookup, &WhoisLookup::linesChanged, who->Memo(), [who, lookup] {
        who->Memo()->setPlainText(Joined(lookup->Lines()));
    });
    QObject::connect(lookup, &WhoisLookup::runningChanged, who, [w, who](bool running) {
        who->LookupButton()->setEnabled(!running);
        w->Model().Flag(Activity::WhoisSearch) = running ? 1 : 0;
        // Override cursors stack in Qt, so each running=true must be followed by one running=false
        // for the normal cursor to return.
        if (running)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });

    // ---- Histories of both boxes, with the web box's at show and close ----
    ShellHooks &h = window.Hooks();
    // The previous load hook runs first, so the boxes are filled from histories that are already
    // loaded.
    h.loadHistoriesAndFavorites = [load = h.loadHistoriesAndFavorites, w, dns, who] {
        RunHook(load);
        HistoryToBox(w->QueryHistories().dns, *dns->HostBox());
        HistoryToBox(w->QueryHistories().whois, *who->DomainBox());
    };
    // Both controllers are shut down before anything is saved; the boxes are copied into the
    // histories, the previous save runs, and the boxes are refilled to show whatever the save left
    // there.
    h.saveHistories = [save = h.saveHistories, w, dns, who, kit, lookup] {
        kit->Shutdown();  // the window closes: nothing more is written
        lookup->Shutdown();
        BoxToHistory(*dns->HostBox(), w->QueryHistories().dns);
        BoxToHistory(*who->DomainBox(), w->QueryHistories().whois);
        RunHook(save);
        HistoryToBox(w->QueryHistories().dns, *dns->HostBox());
        HistoryToBox(w->QueryHistories().whois, *who->DomainBox());
    };
}

}  // namespace qm
