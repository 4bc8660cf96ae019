/*
 * Builds and runs the settings dialog: a page list on the left selects one of five scrolled pages
 * (search tabs, proxy, cache, miscellaneous, browsing) held in a stack, in the same order as
 * OptionsPage. Each control writes one field of Options through Edit, which copies the current
 * Options, changes the copy and sets it back, but does nothing while loading_ is set. LoadControls
 * fills every control from Options under loading_, ApplyTexts swaps in captions from language
 * texts, and the Apply* methods recompute which controls show. The cache page lists the words and
 * files of one cache type at a time. Host callbacks supply history boxes, confirmation, colour
 * preview and close notice.
 */
#include "app/Keyed.h"

#include <array>
#include "app/OptionsWindow.h"
#include "engines/vertical/ForumMp3Search.h"
#include "engines/web/EngineList.h"
#include "engines/web/WebSearchController.h"

#include "app/Pages.h"
#include "settings/KeyValue.h"
#include "toolkit/DisplayText.h"
#include "toolkit/Misc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>
#include <cstdlib>

namespace qm {

namespace {

// ToFile packs red into the low byte, green into the next and blue into the third: red 255, green
// 0, blue 128 gives 255 + (128 << 16) = 8388863. FromFile splits such a value back through the
// Color* helpers.
QColor FromFile(int v) { return QColor(ColorRed(v), ColorGreen(v), ColorBlue(v)); }
int ToFile(QColor c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
// Every string crossing between Options and the widgets goes through these two converters, in both
// directions.
QString Q(const std::string &s) { return DisplayText(s); }
std::string S(const QString &s) { return TypedText(s); }

// The validator accepts only digits from 0 to INT_MAX, so a user cannot type a negative or
// non-numeric value into these boxes. Setting the text in code is not checked against it.
QLineEdit *NumberBox(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaximumWidth(90);
    e->setValidator(new QIntValidator(0, INT_MAX, e));  // what the file can hold
    return e;
}

// Returns the same pointer with its full type, so a widget can be created, named and stored in one
// expression.
template <typename T>
T *Named(T *w, const char *name) {
    w->setObjectName(name);
    return w;
}

}  // namespace

// Function-local static, so there is a single replaceable program chooser. It starts empty, and
// the browse buttons then fall back to a QFileDialog.
ProgramDialogFn &ProgramDialogSlot() {
    static ProgramDialogFn fn;
    return fn;
}

// Same pattern for the swatch colour chooser. While it is empty, ChangeSwatch falls back to
// QColorDialog::getColor.
ColorDialogFn &ColorDialogSlot() {
    static ColorDialogFn fn;
    return fn;
}

// Order matters here. Every Build* call must run before LoadControls, which writes to their
// widgets unconditionally. Pages are added to pages_ in the same order as the rows of pageList_,
// so row r, stack index r and OptionsPage(r) all name one page.
TMainOPT::TMainOPT(OptionsHolder &options, MessageTable &messages, OptionsWindowHost host, QWidget *parent)
    : QDialog(parent), options_(options), messages_(messages), host_(std::move(host)) {
    setObjectName("TMainOPT");
    setWindowTitle("Settings");
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    outer->addLayout(row, 1);

    pageList_ = Named(new QListWidget(this), "LVBOPT");
    // Five rows whose order must match the pages_ order below and the pages array in ApplyTexts.
    for (const char *e : {"Search settings", "Proxy options", "Cache", "Miscellaneous", "Browsing"}) {
        auto *item = new QListWidgetItem(e, pageList_);
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(120, 56));
    }
    pageList_->setFixedWidth(130);
    row->addWidget(pageList_);
    // currentRowChanged reports -1 when no row is current; that value is skipped rather than cast
    // to a page.
    connect(pageList_, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r >= 0) ShowPage(OptionsPage(r));
    });

    auto *right = new QVBoxLayout;
    row->addLayout(right, 1);
    title_ = Named(new QLabel("Search settings", this), "PNL_INFO");
    title_->setStyleSheet("background: black; color: white; font-weight: bold; padding: 4px;");
    right->addWidget(title_);
    pages_ = Named(new QStackedWidget(this), "PC");
    right->addWidget(pages_, 1);

    // The web tab is added first, so tab index 0 is the web search; Open relies on that.
    findTabs_ = Named(new QTabWidget(this), "PC_FIND");
    findTabs_->addTab(BuildSearchTab(web_, true), "WEB Search");
    findTabs_->addTab(BuildSearchTab(news_, false), "Newsgroups search");
    // Each page scrolls when the screen is too short for it (640 x 480), rather than overlap.
    for (QWidget *page : {static_cast<QWidget *>(findTabs_), BuildProxyPage(), BuildCachePage(), BuildMiscPage(),
                          BuildNavPage()}) {
        // Resizable, with the horizontal bar off, so each page stretches to the stack's width and
        // only ever scrolls vertically.
        auto *scroll = new QScrollArea(pages_);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(page);
        pages_->addWidget(scroll);
    }

    auto *bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    langFrame_ = Named(new QGroupBox("Language", this), "RG_LANG");
    auto *ll = new QHBoxLayout(langFrame_);
    langBox_ = Named(new QComboBox(langFrame_), "CB_LANG");
    ll->addWidget(langBox_);
    bottom->addWidget(langFrame_);
    bottom->addStretch(1);
    ok_ = Named(new QPushButton("OK", this), "BT_OK");
    bottom->addWidget(ok_);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // activated fires only on a user choice, not on setCurrentIndex, so LoadControls refilling the
    // box sends nothing to the host. The language is stored first, then the host is told.
    connect(langBox_, &QComboBox::activated, this, [this](int i) {
        const std::string name = S(langBox_->itemText(i));
        Edit([&](Options &o) { o.language = name; });
        if (host_.chooseLanguage) host_.chooseLanguage(name);
    });

    resize(720, 520);
    // Fills the controls once they all exist, then shows the search page as the starting page.
    LoadControls();
    ShowPage(OptionsPage::Search);
}

// The guard makes every fill done in code (LoadControls, ApplyTexts, ShowNewsSwitches) harmless
// even when it fires a signal. The change always applies to a fresh copy taken from get(), never
// to an earlier one.
void TMainOPT::Edit(const std::function<void(Options &)> &change) {
    if (loading_) return;
    Options o = options_.get();
    change(o);
    options_.set(o);
}

namespace {
// What a row of the web tab's engine list is (beside Qt::UserRole, true for a live engine).
constexpr int kEngineRowRole = Qt::UserRole + 1;
// Stored as an int under kEngineRowRole. Rows that never got that role read back as 0 (WebRow),
// which covers the built-in web rows and the live engines.
enum class EngineRowKind { WebRow = 0, PageTitle, PageRow, NewsRow };
}  // namespace

// Keeps the newsgroup switch shown in two places in step with Options. These are every row of the
// hidden newsgroup list and each NewsRow of the web list. loading_ is saved and restored rather
// than cleared, so the call also works inside LoadControls, where loading_ must stay set.
void TMainOPT::ShowNewsSwitches() {
    const bool wasLoading = loading_;
    loading_ = true;  // what is shown is not an edit
    const Options &o = options_.get();
    for (QListWidget *list : {web_.engines, news_.engines}) {
        if (!list) continue;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            const bool newsRow = list == news_.engines ||
                                 EngineRowKind(item->data(kEngineRowRole).toInt()) == EngineRowKind::NewsRow;
            // Computed for every row, but applied only to newsgroup rows and only when it differs.
            // The blocker keeps itemChanged from re-entering the handler that called this method.
            const Qt::CheckState state = o.newsEngineEnabled(S(item->text())) ? Qt::Checked : Qt::Unchecked;
            if (newsRow && item->checkState() != state) {
                const QSignalBlocker quiet(list);
                item->setCheckState(state);
            }
        }
    }
    loading_ = wasLoading;
}

// Called twice, for web and for newsgroups, filling c with that tab's widgets and wiring each one
// to Edit. The web list holds, in order: the built-in web names, then live web engines, then for
// each other page a bold title row, its built-in rows and its live engines. LoadControls sets
// check states by row index from the stored engine list, so the built-in names must stay first.
QWidget *TMainOPT::BuildSearchTab(SearchControls &c, bool web) {
    auto *page = Named(new QWidget, web ? "TS_WEB" : "TS_NEWS");
    auto *grid = new QGridLayout(page);
    c.engines = Named(new QListWidget(page), web ? "LV_WEB" : "LV_NEWS");
    const auto &names = web ? WebEngineNames() : NewsEngineNames();
    for (const auto &n : names) {
        auto *item = new QListWidgetItem(Q(n), c.engines);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Checked by default; LoadControls overwrites this from Options.
        item->setCheckState(Qt::Checked);
    }
    if (web) {
        // Built-in rows whose service no longer exists stay greyed; the live engines of the
        // search button follow, their switches kept in their own file.
        const std::vector<bool> retired = RetiredWebRows();
        // Bounded by both sizes, so a retired list shorter or longer than the name list only
        // affects the rows they share.
        for (int i = 0; i < c.engines->count() && size_t(i) < retired.size(); ++i)
            if (retired[size_t(i)]) {
                QListWidgetItem *item = c.engines->item(i);
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
                item->setToolTip(QString::fromUtf8(kRetiredText));
            }
        TemplateEngineTable live;
        // Live definitions are loaded from the root folder, then ApplyTo sets each one's included
        // flag from the switches file. That flag is what the tick below shows.
        LoadLiveEngines(live, host_.folders.root, std::nullopt);
        DefinitionSwitches(SwitchesFile(host_.folders.root)).ApplyTo(live);
        // Captures live by reference and is called once per kind. Each call scans all definitions
        // and appends only those of that kind, so each live engine appears once, under its own
        // page.
        auto addLive = [&](DefinitionKind kind) {
            for (const TWebBot &d : live.Definitions()) {
                if (d.kind != kind) continue;
                auto *item = new QListWidgetItem(Q(d.engineName), c.engines);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(d.included ? Qt::Checked : Qt::Unchecked);
                // This marker sends the row's tick changes to the switches file instead of
                // Options; see the itemChanged handler below.
                item->setData(Qt::UserRole, true);  // a live engine
                item->setToolTip(Q(d.homePage));
            }
        };
        addLive(DefinitionKind::Web);
        // The engines of the other pages follow under each page's name: its built-in rows
        // (greyed when their service no longer exists; only the newsgroup row has a switch, the
        // one of the newsgroup tab), then its live engines, their switches in the same file.
        const std::vector<EngineListEntry> builtIn =
            VerticalEngineEntries(options_.get().newsEngineEnabled(kNewsEngineName));
        const std::pair<DefinitionKind, const char *> pages[] = {{DefinitionKind::Software, "$BT_FIND_WARE"},
                                                                 {DefinitionKind::Forum, "$MNU_EXTRA_FORUM"},
                                                                 {DefinitionKind::Mp3, "$MNU_EXTRA_MP3"},
                                                                 {DefinitionKind::News, "$W_TS_NEWS"}};
        for (const auto &[kind, caption] : pages) {
            auto *title = new QListWidgetItem(c.engines);
            // Enabled only, so the title row can be neither selected nor ticked. Its PageTitle
            // kind makes itemChanged ignore it.
            title->setFlags(Qt::ItemIsEnabled);
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            title->setData(kEngineRowRole, int(EngineRowKind::PageTitle));
            KeyedEntry(c.engines, c.engines->count() - 1, caption);
            for (const EngineListEntry &e : builtIn) {
                if (e.kind != kind) continue;
                auto *item = new QListWidgetItem(Q(e.name), c.engines);
                const bool news = kind == DefinitionKind::News;
                // Only newsgroup rows can be ticked by the user. Other page rows still show their
                // check state but cannot change it.
                item->setFlags(news ? item->flags() | Qt::ItemIsUserCheckable : item->flags() & ~Qt::ItemIsUserCheckable);
                item->setCheckState(e.enabled ? Qt::Checked : Qt::Unchecked);
                item->setData(kEngineRowRole, int(news ? EngineRowKind::NewsRow : EngineRowKind::PageRow));
                if (e.retired) {
                    item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
                    item->setToolTip(QString::fromUtf8(news ? kNoNewsServiceText : kRetiredText));
                }
            }
            addLive(kind);
        }
    }
    grid->addWidget(c.engines, 0, 0, 4, 1);
    // The list still exists while hidden because LoadControls and ShowNewsSwitches read and set
    // its tick.
    if (!web) c.engines->hide();  // the one newsgroup engine's tick is kept, not shown
    // Connected after the rows are filled, so building them fires nothing. Live rows go to the
    // switches file. That write is skipped while loading_, because it does not pass through Edit's
    // guard. Title and plain page rows are ignored. Any row of the newsgroup list, or a NewsRow of
    // the web list, sets the newsgroup switch; every other row sets a web engine.
    connect(c.engines, &QListWidget::itemChanged, this, [this, web](QListWidgetItem *item) {
        const std::string name = S(item->text());
        const bool on = item->checkState() == Qt::Checked;
        if (item->data(Qt::UserRole).toBool()) {
            if (!loading_) DefinitionSwitches(SwitchesFile(host_.folders.root)).Set(name, on);
            return;
        }
        const auto row = EngineRowKind(item->data(kEngineRowRole).toInt());
        if (row == EngineRowKind::PageTitle || row == EngineRowKind::PageRow) return;
        const bool news = !web || row == EngineRowKind::NewsRow;
        Edit([&](Options &o) { news ? o.setNewsEngineEnabled(name, on) : o.setWebEngineEnabled(name, on); });
        // Mirrors the change into the other list. Signals are blocked there, so this handler does
        // not run again.
        if (news) ShowNewsSwitches();  // the web tab's newsgroup row and the newsgroup tab's
    });

    c.historyGroup = Named(new QGroupBox("History", page), "GB_HIST");
    auto *hl = new QVBoxLayout(c.historyGroup);
    c.history = Named(new QComboBox(c.historyGroup), web ? "CB_WEB_KEY" : "CB_NEWS_KEY");
    // Item order gives cacheMode its values: 0 always, 1 current session only, 2 never.
    c.history->addItems({"Always", "Only current session", "Never"});
    hl->addWidget(c.history);
    grid->addWidget(c.historyGroup, 0, 1);
    // The combo index is stored as cacheMode, then ApplyHistoryRule shows or hides the disk-cache
    // box for the new mode.
    connect(c.history, &QComboBox::activated, this, [this, web](int i) {
        Edit([&](Options &o) { (web ? o.web : o.news).cacheMode = i; });
        ApplyHistoryRule();
    });

    c.amountGroup = Named(new QGroupBox("Amount to find", page), "GB_QTY");
    auto *al = new QGridLayout(c.amountGroup);
    c.maxLabel = new QLabel("Maximum results", c.amountGroup);
    c.max = NumberBox(c.amountGroup, web ? "ED_WEB_MAX" : "ED_NEWS_MAX");
    al->addWidget(c.maxLabel, 0, 0);
    al->addWidget(c.max, 0, 1);
    c.modeGroup = Named(new QGroupBox("Amount", c.amountGroup), web ? "RG_WEB_MAX" : "RG_NEWS_MAX");
    auto *ml = new QHBoxLayout(c.modeGroup);
    c.total = new QRadioButton("in total", c.modeGroup);
    c.perEngine = new QRadioButton("per engine    ", c.modeGroup);
    ml->addWidget(c.total);
    ml->addWidget(c.perEngine);
    al->addWidget(c.modeGroup, 1, 0, 1, 2);
    grid->addWidget(c.amountGroup, 1, 1);
    connect(c.max, &QLineEdit::textEdited, this, [this, web](const QString &t) {
        // textEdited fires only on user typing, so LoadControls' setText does not write back here.
        Edit([&](Options &o) { (web ? o.web : o.news).maxResults = kv::ToInt(S(t)); });
    });
    // Switching between the two buttons fires toggled on both, one off and one on. Only the one
    // turning on writes, so each switch gives one Edit: resultMode 0 is in total, 1 is per engine.
    connect(c.total, &QRadioButton::toggled, this, [this, web](bool on) {
        if (on) Edit([&](Options &o) { (web ? o.web : o.news).resultMode = 0; });
    });
    connect(c.perEngine, &QRadioButton::toggled, this, [this, web](bool on) {
        if (on) Edit([&](Options &o) { (web ? o.web : o.news).resultMode = 1; });
    });

    c.diskCache = Named(new QCheckBox("backup results on disk", page), web ? "CHK_WEB_CACHE" : "CHK_NEWS_CACHE");
    grid->addWidget(c.diskCache, 2, 1);
    connect(c.diskCache, &QCheckBox::toggled, this, [this, web](bool on) {
        Edit([&](Options &o) { (web ? o.web : o.news).useDiskCache = on; });
    });
    // The caption is a placeholder. ListCacheTypeNow replaces it from the listing of cache type 0
    // (web) or 1 (newsgroups).
    c.cacheSize = Named(new ClickLabel("Results cache size : 2.55 MB", page),
                        web ? "LBL_WEB_CACHESIZE" : "LBL_NEWS_CACHESIZE");
    c.cacheSize->setStyleSheet("color: blue; text-decoration: underline;");
    c.cacheSize->setCursor(Qt::PointingHandCursor);
    grid->addWidget(c.cacheSize, 3, 1, Qt::AlignTop);
    // Type 0 is the web cache and type 1 the newsgroup cache, matching the labels that
    // ListCacheTypeNow writes.
    connect(c.cacheSize, &ClickLabel::clicked, this, [this, web] { OpenCacheSizeLink(web ? 0 : 1); });

    if (web) {
        // These two boxes exist only on the web tab. LoadControls uses them without a check, so
        // the web tab must always be built.
        merge_ = Named(new QCheckBox(page), "CHK_WEB_MERGE");
        Keyed(merge_, "$W_CHK_WEB_MERGE");
        engineStatus_ = Named(new QCheckBox(page), "CHK_WEB_STATUS");
        Keyed(engineStatus_, "$W_CHK_WEB_STATUS");
        grid->addWidget(merge_, 4, 0, 1, 2);
        grid->addWidget(engineStatus_, 5, 0, 1, 2);
        connect(merge_, &QCheckBox::toggled, this, [this](bool on) { Edit([&](Options &o) { o.mergeSameSite = on; }); });
        connect(engineStatus_, &QCheckBox::toggled, this,
                [this](bool on) { Edit([&](Options &o) { o.showEngineStatus = on; }); });
    }
    grid->setRowStretch(3, 1);  // the engine list takes the room left (it holds every page's engines)
    return page;
}

// Builds the proxy page. The type combo's index 0, 1 or 2 is stored as the proxy mode.
// ApplyProxyRules then decides which of the server, authentication and SOCKS controls show for
// that mode.
QWidget *TMainOPT::BuildProxyPage() {
    auto *page = Named(new QWidget, "TS_PRX");
    auto *grid = new QGridLayout(page);
    proxyTypeLabel_ = new QLabel("Type", page);
    proxyType_ = Named(new QComboBox(page), "CB_PRX");
    proxyType_->addItems({"", "", ""});
    // Three empty items are added first so that KeyedEntry has rows 0 to 2 to caption.
    for (int i = 0; i < 3; ++i) KeyedEntry(proxyType_, i, std::array{"$W_PRX_NONE", "$W_PRX_HTTP", "$W_PRX_SOCKS"}[size_t(i)]);
    grid->addWidget(proxyTypeLabel_, 0, 0);
    grid->addWidget(proxyType_, 0, 1);
    proxyAddrLabel_ = new QLabel("Address", page);
    proxyAddr_ = Named(new QLineEdit(page), "ED_PRX_ADDR");
    proxyPortLabel_ = new QLabel("Port", page);
    proxyPort_ = Named(new QLineEdit(page), "ED_PRX_PORT");
    proxyPort_->setMaximumWidth(90);
    // The port is kept as text in ProxyOptions; the validator only limits typing to 1 through
    // 65535.
    proxyPort_->setValidator(new QIntValidator(1, 65535, proxyPort_));
    grid->addWidget(proxyAddrLabel_, 1, 0);
    grid->addWidget(proxyAddr_, 1, 1);
    grid->addWidget(proxyPortLabel_, 2, 0);
    grid->addWidget(proxyPort_, 2, 1);
    proxyAuth_ = Named(new QCheckBox("Authentication is required", page), "CHK_PRX_PWD");
    grid->addWidget(proxyAuth_, 3, 0, 1, 2);
    authFrame_ = Named(new QGroupBox(page), "GB_PRX_AUTH");
    auto *al = new QGridLayout(authFrame_);
    proxyUserLabel_ = new QLabel("Username", authFrame_);
    proxyUser_ = Named(new QLineEdit(authFrame_), "ED_PRX_USER");
    proxyPassLabel_ = new QLabel("Password", authFrame_);
    proxyPass_ = Named(new QLineEdit(authFrame_), "ED_PRX_PASS");  // shown as typed
    al->addWidget(proxyUserLabel_, 0, 0);
    al->addWidget(proxyUser_, 0, 1);
    al->addWidget(proxyPassLabel_, 1, 0);
    al->addWidget(proxyPass_, 1, 1);
    grid->addWidget(authFrame_, 4, 0, 1, 2);
    socksGroup_ = Named(new QGroupBox("SOCKS level", page), "RG_SOCKS");
    auto *sl = new QHBoxLayout(socksGroup_);
    // The three buttons share socksGroup_ as their parent, and that alone makes them exclusive.
    // Index 0, 1 or 2 is stored as socksLevel and read back the same way in LoadControls.
    const char *levels[3] = {"4", "4a", "5"};
    for (int i = 0; i < 3; ++i) {
        socks_[size_t(i)] = new QRadioButton(levels[i], socksGroup_);
        sl->addWidget(socks_[size_t(i)]);
        connect(socks_[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) Edit([&](Options &o) { o.proxy.socksLevel = i; });
        });
    }
    grid->addWidget(socksGroup_, 5, 0, 1, 2);
    idleLabel_ = new QLabel(page);
    Keyed(idleLabel_, "$W_LBL_NET_IDLE");
    idleLabel_->setWordWrap(true);
    idle_ = NumberBox(page, "ED_NET_IDLE");
    grid->addWidget(idleLabel_, 6, 0);
    grid->addWidget(idle_, 6, 1);
    grid->setRowStretch(7, 1);

    connect(proxyType_, &QComboBox::activated, this, [this](int i) {
        Edit([&](Options &o) { o.proxy.mode = i; });
        ApplyProxyRules();
    });
    connect(proxyAuth_, &QCheckBox::toggled, this, [this](bool on) {
        Edit([&](Options &o) { o.proxy.usePassword = on; });
        ApplyProxyRules();
    });
    // A pointer to a ProxyOptions member lets one wiring serve all four text fields. Each value is
    // trimmed before it is stored.
    auto text = [this](QLineEdit *e, std::string ProxyOptions::*f) {
        connect(e, &QLineEdit::textEdited, this,
                [this, f](const QString &t) { Edit([&](Options &o) { o.proxy.*f = Trim(S(t)); }); });
    };
    text(proxyAddr_, &ProxyOptions::address);
    text(proxyPort_, &ProxyOptions::port);
    text(proxyUser_, &ProxyOptions::user);
    text(proxyPass_, &ProxyOptions::password);
    connect(idle_, &QLineEdit::textEdited, this,
            [this](const QString &t) { Edit([&](Options &o) { o.idleTimeout = std::max(0, kv::ToInt(S(t))); }); });
    return page;
}

QWidget *TMainOPT::BuildCachePage() {
    auto *page = Named(new QWidget, "TS_CACHE");
    auto *v = new QVBoxLayout(page);
    cacheInfo1_ = new QLabel(page);
    cacheInfo2_ = new QLabel(page);
    cacheInfo1_->setWordWrap(true);
    cacheInfo2_->setWordWrap(true);
    v->addWidget(cacheInfo1_);
    v->addWidget(cacheInfo2_);
    cacheTypeGroup_ = Named(new QGroupBox("Cache type", page), "RGC");
    auto *g = new QGridLayout(cacheTypeGroup_);
    // Button ids are cache type indexes, so idClicked passes the type straight to ChooseCacheType.
    // idClicked is not fired by setChecked in code.
    cacheTypes_ = new QButtonGroup(this);
    for (int i = 0; i < kCacheTypeCount; ++i) {
        auto *r = new QRadioButton(CacheType(i).entry, cacheTypeGroup_);
        cacheTypes_->addButton(r, i);
        // Two columns: type 0 at (0,0), 1 at (0,1), 2 at (1,0), and so on.
        g->addWidget(r, i / 2, i % 2);
    }
    // Starts with type 0 checked, which is also the default cacheType_ is compared with.
    cacheTypes_->button(0)->setChecked(true);
    connect(cacheTypes_, &QButtonGroup::idClicked, this, [this](int id) { ChooseCacheType(id); });
    v->addWidget(cacheTypeGroup_);

    cacheTabs_ = Named(new QTabWidget(page), "PC_CACHE");
    auto *wc = Named(new QWidget, "TS_WC");
    auto *wl = new QGridLayout(wc);
    words_ = Named(new QTreeWidget(wc), "LV_WC");
    words_->setHeaderLabels({"Search words"});
    words_->setRootIsDecorated(false);
    words_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    words_->setSelectionBehavior(QAbstractItemView::SelectRows);
    wordsAll_ = Named(new QPushButton("Select all", wc), "BT_WC_All");
    wordsDel_ = Named(new QPushButton("Remove", wc), "BT_WC_Del");
    wordsDel_->setEnabled(false);
    wl->addWidget(words_, 0, 0, 3, 1);
    wl->addWidget(wordsAll_, 0, 1);
    wl->addWidget(wordsDel_, 1, 1);
    cacheTabs_->addTab(wc, "Search words");

    auto *cd = Named(new QWidget, "TS_CD");
    auto *cl = new QGridLayout(cd);
    files_ = Named(new QTreeWidget(cd), "LV_CD");
    files_->setHeaderLabels({"Search cache name", "Size"});
    files_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    files_->setRootIsDecorated(false);
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files_->setSelectionBehavior(QAbstractItemView::SelectRows);
    files_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    filesAll_ = Named(new QPushButton("Select all", cd), "BT_CD_All");
    filesDel_ = Named(new QPushButton("Remove", cd), "BT_CD_Del");
    filesDel_->setEnabled(false);
    cacheTotal_ = Named(new QLabel("Cache : 00.00 MB", cd), "LBL_CACHE");
    cl->addWidget(files_, 0, 0, 3, 1);
    cl->addWidget(filesAll_, 0, 1);
    cl->addWidget(filesDel_, 1, 1);
    cl->addWidget(cacheTotal_, 3, 0, 1, 2);
    cacheTabs_->addTab(cd, "Disk cache");
    v->addWidget(cacheTabs_, 1);

    // Gives the words list and the files list identical wiring: the remove button follows the
    // selection, the all button toggles, a header click sorts, and the Delete key is filtered.
    for (auto [listBound, removeBound, all] :
         {std::tuple{words_, wordsDel_, wordsAll_}, std::tuple{files_, filesDel_, filesAll_}}) {
        QTreeWidget *list = listBound;  // plain copies: not every compiler captures structured bindings
        QPushButton *remove = removeBound;
        connect(list, &QTreeWidget::itemSelectionChanged, this,
                [list, remove] { remove->setEnabled(!list->selectedItems().isEmpty()); });
        connect(all, &QPushButton::clicked, this, [this, list, remove] { ToggleAll(list, remove); });
        // A click on the column title sorts once; rows added later are not kept sorted.
        list->header()->setSectionsClickable(true);
        // Sorts by the first column whichever header was clicked.
        connect(list->header(), &QHeaderView::sectionClicked, this, [list](int) { list->sortItems(0, Qt::AscendingOrder); });
        // Routes key events to eventFilter, where Delete removes the selected rows.
        list->installEventFilter(this);
    }
    connect(wordsDel_, &QPushButton::clicked, this, &TMainOPT::RemoveSelectedWords);
    connect(filesDel_, &QPushButton::clicked, this, &TMainOPT::RemoveSelectedFiles);
    return page;
}

QWidget *TMainOPT::BuildMiscPage() {
    auto *page = Named(new QWidget, "TS_MISC");
    auto *v = new QVBoxLayout(page);
    pingGroup_ = Named(new QGroupBox("PING settings", page), "GB_PING");
    auto *pg = new QGridLayout(pingGroup_);
    pingLabel1_ = new QLabel("Amount of Pings to perform", pingGroup_);
    pingAmount_ = NumberBox(pingGroup_, "ED_NbPing");
    pingLabel2_ = new QLabel("Delay between 2 pings", pingGroup_);
    pingDelay_ = NumberBox(pingGroup_, "ED_PING_Delay");
    pg->addWidget(pingLabel1_, 0, 0);
    pg->addWidget(pingAmount_, 0, 1);
    pg->addWidget(pingLabel2_, 1, 0);
    pg->addWidget(pingDelay_, 1, 1);
    pg->addWidget(new QLabel("ms", pingGroup_), 1, 2);
    v->addWidget(pingGroup_);
    connect(pingAmount_, &QLineEdit::textEdited, this,
            [this](const QString &t) { Edit([&](Options &o) { o.pingAmount = kv::ToInt(S(t)); }); });
    connect(pingDelay_, &QLineEdit::textEdited, this,
            [this](const QString &t) { Edit([&](Options &o) { o.pingDelay = kv::ToInt(S(t)); }); });

    mute_ = Named(new QCheckBox("Disable audio alerts", page), "CHK_WAV_Off");
    noHelp_ = Named(new QCheckBox("Arrêter le panneau d'aide automatique", page), "CHK_NOAUTOHELP");
    ah1_ = new QLabel("Autohelp is the rotation system which shows", page);
    ah2_ = new QLabel("periodically tips for the section you are using", page);
    noWho_ = Named(new QCheckBox("No domain registration question", page), "CHK_WHOQOFF");
    dnq1_ = new QLabel("If you don't want to register a domain", page);
    dnq2_ = new QLabel("tick this option", page);
    noLogo_ = Named(new QCheckBox("Disable the statup welcome window", page), "CHK_NOLOGO");
    for (QWidget *w : std::initializer_list<QWidget *>{mute_, noHelp_, ah1_, ah2_, noWho_, dnq1_, dnq2_, noLogo_})
        v->addWidget(w);
    v->addStretch(1);
    // One wiring for the four plain checkbox flags, each a pointer to a bool member of Options.
    auto flag = [this](QCheckBox *c, bool Options::*f) {
        connect(c, &QCheckBox::toggled, this, [this, f](bool on) { Edit([&](Options &o) { o.*f = on; }); });
    };
    flag(mute_, &Options::muteWav);
    flag(noHelp_, &Options::disablePanelHelp);
    flag(noWho_, &Options::disableWhoQuestion);
    flag(noLogo_, &Options::noStartupLogo);

    // Which service each tool asks: "auto" takes the classic one only where the run routes
    // its host (the demo) and today's everywhere else.
    auto *services = Named(new QGroupBox(page), "GB_TOOL_SERVICES");
    Keyed(services, "$GB_TOOL_SERVICES");
    auto *sg = new QGridLayout(services);
    // Each entry has a caption key, an object name, the Options field it writes and the values
    // offered. The first value, "auto", is used when the stored value is not among them.
    const struct {
        const char *key, *name;
        std::string Options::*field;
        std::vector<const char *> choices;
    } choices[] = {
        {"$LBL_SRV_CURRENCY", "CB_SRV_CURRENCY", &Options::currencyService, {"auto", "ecb", "classic"}},
        {"$LBL_SRV_DOMAIN", "CB_SRV_WHOIS", &Options::whoisService, {"auto", "rdap", "whois", "classic"}},
        {"$LBL_SRV_ROAD", "CB_SRV_ROAD", &Options::roadService, {"auto", "osrm", "classic"}},
    };
    int row = 0;
    // One line of the box: the keyed caption, then its control.
    auto addRow = [&](const char *key, QWidget *control) {
        auto *label = new QLabel(services);
        Keyed(label, key);
        sg->addWidget(label, row, 0);
        sg->addWidget(control, row++, 1);
    };
    for (const auto &c : choices) {
        auto *box = Named(new QComboBox(services), c.name);
        for (const char *v : c.choices) box->addItem(v);
        addRow(c.key, box);
        // Kept so LoadControls can select each box's stored value later.
        serviceChoices_.emplace_back(box, c.field);
        // Unlike activated, currentTextChanged also fires on changes made in code. LoadControls
        // therefore blocks each box's signals while selecting, on top of Edit's loading_ guard.
        connect(box, &QComboBox::currentTextChanged, this, [this, f = c.field](const QString &t) {
            Edit([&](Options &o) { o.*f = S(t); });
        });
    }
    const struct {
        const char *key, *name;
        std::string Options::*field;
    } servers[] = {
        {"$LBL_SRV_ECB", "ED_SRV_ECB", &Options::ecbUrl},
        {"$LBL_SRV_RDAP", "ED_SRV_RDAP", &Options::rdapBootstrap},
        {"$LBL_SRV_WHOIS", "ED_SRV_WHOIS", &Options::whoisServer},
        {"$LBL_SRV_NOMINATIM", "ED_SRV_NOMINATIM", &Options::nominatimUrl},
        {"$LBL_SRV_OSRM", "ED_SRV_OSRM", &Options::osrmUrl},
    };
    for (const auto &s : servers) {
        auto *edit = Named(new QLineEdit(services), s.name);
        addRow(s.key, edit);
        // Kept so LoadControls can fill each address field from its Options member.
        serviceServers_.emplace_back(edit, s.field);
        connect(edit, &QLineEdit::textEdited, this, [this, f = s.field](const QString &t) {
            Edit([&](Options &o) { o.*f = Trim(S(t)); });
        });
    }
    // Inserts at count - 1, which is the stretch added above, so the stretch stays last and the
    // box sits just before it.
    v->insertWidget(v->count() - 1, services);
    return page;
}

QWidget *TMainOPT::BuildNavPage() {
    auto *page = Named(new QWidget, "TS_NAV");
    auto *v = new QGridLayout(page);
    browseGroup_ = Named(new QGroupBox("Browse results", page), "GB_BROWSE");
    auto *bl = new QGridLayout(browseGroup_);
    navDefault_ = Named(new QRadioButton("Use your default internet navigator", browseGroup_), "RG_NAV_1");
    navOther_ = Named(new QRadioButton("Specify another navigator (ie: Netscape)", browseGroup_), "RG_NAV_2");
    navPath_ = Named(new QLineEdit(browseGroup_), "ED_NAV");
    navBrowse_ = Named(new QPushButton("...", browseGroup_), "BT_NAV");
    navBrowse_->setMaximumWidth(30);
    bl->addWidget(navDefault_, 0, 0, 1, 2);
    bl->addWidget(navOther_, 1, 0, 1, 2);
    bl->addWidget(navPath_, 2, 0);
    bl->addWidget(navBrowse_, 2, 1);
    v->addWidget(browseGroup_, 0, 0, 1, 2);
    // Only the default button is wired. Choosing the other button turns this one off, so one
    // handler writes browseMode for both choices and hides the path field and its button whenever
    // the default is on.
    connect(navDefault_, &QRadioButton::toggled, this, [this](bool on) {
        navPath_->setVisible(!on);
        navBrowse_->setVisible(!on);
        Edit([&](Options &o) { o.browseMode = on ? BrowseMode::DefaultNavigator : BrowseMode::ExternalNavigator; });
    });
    connect(navPath_, &QLineEdit::textEdited, this,
            [this](const QString &t) { Edit([&](Options &o) { o.externalNavigator = Trim(S(t)); }); });
    // Makes one click handler per target field. The chooser opens in the folder of the path
    // already typed; a replacement from ProgramDialogSlot is used when one is set.
    auto browse = [this](QLineEdit *target, std::string Options::*f) {
        return [this, target, f] {
            QString folder = QFileInfo(target->text()).absolutePath();
            ProgramDialogFn &slot = ProgramDialogSlot();
            QString chosen;
            if (slot) {
                chosen = slot(this, folder);
            } else {
                QFileDialog dialog(this, QString(), folder);
                dialog.setFileMode(QFileDialog::ExistingFile);
                // Directories are listed so the user can move between folders, alongside
                // executable files; ExistingFile allows one file to be picked.
                dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
                if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                    chosen = dialog.selectedFiles().front();
            }
            if (chosen.isEmpty()) return;  // cancelled
            // setText does not emit textEdited, so the choice is written to Options explicitly on
            // the next line.
            target->setText(chosen);
            Edit([&](Options &o) { o.*f = S(chosen); });
        };
    };
    connect(navBrowse_, &QPushButton::clicked, this, browse(navPath_, &Options::externalNavigator));

    surfGroup_ = Named(new QGroupBox("Surf mode", page), "RG_SURF");
    auto *sl = new QVBoxLayout(surfGroup_);
    surfNew_ = new QRadioButton("Open sites in a new navigator window", surfGroup_);
    surfSame_ = new QRadioButton("Open sites in the same navigator window", surfGroup_);
    sl->addWidget(surfNew_);
    sl->addWidget(surfSame_);
    v->addWidget(surfGroup_, 1, 0, 1, 2);
    // Only the same-window button is wired; turning it off, by picking the other button, stores
    // InNewWindow.
    connect(surfSame_, &QRadioButton::toggled, this, [this](bool on) {
        Edit([&](Options &o) { o.surfMode = on ? SurfMode::InSameWindow : SurfMode::InNewWindow; });
    });

    // The download choice is kept in the file; the group is never shown.
    dlGroup_ = Named(new QGroupBox("Download option", page), "GB_DL");
    auto *dg = new QGridLayout(dlGroup_);
    const char *dl[3] = {"Use your the default download agent (Internet Explorer..)",
                         "Send download information into the Clipboard",
                         "Speciify the download agent (Gozilla/getright / ect...)"};
    for (int i = 0; i < 3; ++i) {
        dl_[size_t(i)] = new QRadioButton(dl[i], dlGroup_);
        dg->addWidget(dl_[size_t(i)], i, 0, 1, 2);
        // Skipped while loading_, because LoadControls checks one of these buttons, and
        // ChooseDownload would otherwise probe PATH and rewrite the agent path.
        connect(dl_[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !loading_) ChooseDownload(i);
        });
    }
    dlPath_ = Named(new QLineEdit(dlGroup_), "ED_DL");
    dlBrowse_ = Named(new QPushButton("...", dlGroup_), "BT_DL");
    dg->addWidget(dlPath_, 3, 0);
    dg->addWidget(dlBrowse_, 3, 1);
    connect(dlPath_, &QLineEdit::textEdited, this,
            [this](const QString &t) { Edit([&](Options &o) { o.downloadAgent = Trim(S(t)); }); });
    connect(dlBrowse_, &QPushButton::clicked, this, browse(dlPath_, &Options::downloadAgent));
    dlGroup_->hide();
    v->addWidget(dlGroup_, 2, 0, 1, 2);

    colGroup_ = Named(new QGroupBox("Desktop colors", page), "GB_COL");
    auto *cl = new QHBoxLayout(colGroup_);
    colorBox_ = Named(new QComboBox(colGroup_), "CB_COL");
    // Editable so a new model name can be typed. NoInsert keeps typed text out of the item list;
    // SaveColorModelClicked adds it only on save.
    colorBox_->setEditable(true);
    colorBox_->setInsertPolicy(QComboBox::NoInsert);
    cl->addWidget(colorBox_, 1);
    for (int i = 0; i < 3; ++i) {
        swatches_[size_t(i)] = new QPushButton(colGroup_);
        swatches_[size_t(i)]->setObjectName(QString("SHP_COL_%1").arg(i + 1));
        swatches_[size_t(i)]->setFixedSize(28, 22);
        cl->addWidget(swatches_[size_t(i)]);
        connect(swatches_[size_t(i)], &QPushButton::clicked, this, [this, i] { ChangeSwatch(i); });
    }
    colorSave_ = Named(new QPushButton(colGroup_), "BT_COL_Save");
    Keyed(colorSave_, "$W_BT_COL_SAVE");
    colorSave_->hide();
    cl->addWidget(colorSave_);
    v->addWidget(colGroup_, 3, 0);
    connect(colorBox_, &QComboBox::activated, this, [this](int i) {
        Edit([&](Options &o) { o.colorIndex = i; });
        ApplyColorModel();
    });
    // When the typed text names an existing model other than the current one, that model is
    // selected. setCurrentIndex replaces the edit text, so the typed text is put back, with
    // signals blocked so this handler does not re-enter.
    connect(colorBox_, &QComboBox::editTextChanged, this, [this](const QString &t) {
        if (loading_) return;
        const int i = ColorModelNamed(options_.get(), S(t));
        if (i < 0 || i == colorBox_->currentIndex()) return;
        {
            QSignalBlocker block(colorBox_);
            colorBox_->setCurrentIndex(i);
            colorBox_->setEditText(t);
        }
        Edit([&](Options &o) { o.colorIndex = i; });
        ApplyColorModel();
    });
    connect(colorSave_, &QPushButton::clicked, this, &TMainOPT::SaveColorModelClicked);

    tabGroup_ = Named(new QGroupBox("Startup on", page), "GB_TAB");
    auto *tl = new QHBoxLayout(tabGroup_);
    startTab_ = Named(new QComboBox(tabGroup_), "CB_TAB");
    // Thirteen empty entries; ApplyTexts captions them. LoadControls and ApplyTexts select -1 for
    // any stored value outside 0 to 12.
    for (int i = 0; i < 13; ++i) startTab_->addItem(QString());
    tl->addWidget(startTab_);
    v->addWidget(tabGroup_, 3, 1);
    connect(startTab_, &QComboBox::activated, this, [this](int i) { Edit([&](Options &o) { o.startupTab = i; }); });
    v->setRowStretch(4, 1);
    return page;
}

// Sets every control from the stored Options while loading_ is set, so no signal this fires can
// write back. The visibility rules and colours are applied once everything is in place.
void TMainOPT::LoadControls() {
    loading_ = true;
    const Options &o = options_.get();
    // Pointer tuples let one loop set both search tabs from their own settings and engine lists.
    for (auto [c, s, list] : {std::tuple{&web_, &o.web, &o.webEngines}, std::tuple{&news_, &o.news, &o.newsEngines}}) {
        // Ticks go by row index, and only for rows that exist in both the list and the stored
        // engines.
        for (int i = 0; i < c->engines->count() && i < int(list->size()); ++i)
            c->engines->item(i)->setCheckState((*list)[size_t(i)].enabled ? Qt::Checked : Qt::Unchecked);
        c->history->setCurrentIndex(s->cacheMode);
        c->max->setText(QString::number(s->maxResults));
        c->total->setChecked(s->resultMode == 0);
        c->perEngine->setChecked(s->resultMode == 1);
        c->diskCache->setChecked(s->useDiskCache);
    }
    // Runs after the loop so newsgroup rows take the newsgroup switch rather than the by-index
    // value set just above.
    ShowNewsSwitches();
    merge_->setChecked(o.mergeSameSite);
    engineStatus_->setChecked(o.showEngineStatus);
    proxyType_->setCurrentIndex(o.proxy.mode);
    proxyAddr_->setText(Q(o.proxy.address));
    proxyPort_->setText(Q(o.proxy.port));
    proxyAuth_->setChecked(o.proxy.usePassword);
    proxyUser_->setText(Q(o.proxy.user));
    proxyPass_->setText(Q(o.proxy.password));
    for (int i = 0; i < 3; ++i) socks_[size_t(i)]->setChecked(o.proxy.socksLevel == i);
    idle_->setText(QString::number(o.idleTimeout));
    pingAmount_->setText(QString::number(o.pingAmount));
    pingDelay_->setText(QString::number(o.pingDelay));
    mute_->setChecked(o.muteWav);
    noHelp_->setChecked(o.disablePanelHelp);
    noWho_->setChecked(o.disableWhoQuestion);
    noLogo_->setChecked(o.noStartupLogo);
    for (const auto &[box, f] : serviceChoices_) {
        const QSignalBlocker quiet(box);
        const int i = box->findText(Q(o.*f));
        box->setCurrentIndex(i < 0 ? 0 : i);
    }
    for (const auto &[edit, f] : serviceServers_) edit->setText(Q(o.*f));
    const bool external = o.browseMode == BrowseMode::ExternalNavigator;
    (external ? navOther_ : navDefault_)->setChecked(true);
    navPath_->setText(Q(o.externalNavigator));
    navPath_->setVisible(external);
    navBrowse_->setVisible(external);
    (o.surfMode == SurfMode::InSameWindow ? surfSame_ : surfNew_)->setChecked(true);
    // Maps the download mode to a button: Clipboard to 1, External to 2, anything else to 0. This
    // is the reverse of ChooseDownload's mapping.
    dl_[size_t(o.downloadMode == DownloadMode::Clipboard ? 1 : o.downloadMode == DownloadMode::External ? 2 : 0)]
        ->setChecked(true);
    dlPath_->setText(Q(o.downloadAgent));
    dlPath_->setVisible(o.downloadMode == DownloadMode::External);
    dlBrowse_->setVisible(o.downloadMode == DownloadMode::External);
    // The colour box is rebuilt from the stored models on each load. A negative colorIndex selects
    // the first model, or nothing when there are no models.
    colorBox_->clear();
    for (const auto &m : o.colorModels) colorBox_->addItem(Q(m.name));
    colorBox_->setCurrentIndex(o.colorIndex >= 0 ? o.colorIndex : (o.colorModels.empty() ? -1 : 0));
    startTab_->setCurrentIndex(o.startupTab >= 0 && o.startupTab < 13 ? o.startupTab : -1);
    langBox_->clear();
    auto names = ListLanguages(host_.languageFolder);
    // With no languages found, one English entry is still offered.
    if (names.empty()) names.push_back("English");
    for (const auto &n : names) langBox_->addItem(Q(n));
    // Compared without case. If no entry matches, the first entry added stays current.
    for (int i = 0; i < langBox_->count(); ++i)
        if (SameTextNoCase(S(langBox_->itemText(i)), o.language)) langBox_->setCurrentIndex(i);
    // Cleared before the Apply* calls; those only change visibility and colours and never edit
    // Options.
    loading_ = false;
    ApplyHistoryRule();
    ApplyProxyRules();
    ApplyColorModel();
}

// Stores the language and selects its entry. setCurrentIndex does not fire activated, so the
// host's language callback is not called from here.
void TMainOPT::SelectLanguage(const std::string &name) {
    Edit([&](Options &o) { o.language = name; });
    for (int i = 0; i < langBox_->count(); ++i)
        if (SameTextNoCase(S(langBox_->itemText(i)), name)) langBox_->setCurrentIndex(i);
}

// Recaptions every control from the language texts, with loading_ set so no signal raised by the
// new texts writes to Options. The startup-tab selection is set again from Options, the title
// follows the current page, and the current cache listing is rebuilt.
void TMainOPT::ApplyTexts(const LanguageTexts &t) {
    loading_ = true;
    auto set = [&](auto *w, const char *key) { w->setText(Q(t.Text(key))); };
    auto title = [&](QGroupBox *g, const char *key) { g->setTitle(Q(t.Text(key))); };
    const char *pages[5] = {"$W_BT_MNU_FIND", "$W_BT_MNU_PROXY", "$W_BT_MNU_CACHE", "$W_BT_MNU_MISC", "$W_BT_MNU_BROWSE"};
    // The five keys follow the page list's row order.
    for (int i = 0; i < 5; ++i) pageList_->item(i)->setText(Q(t.Text(pages[i])));
    findTabs_->setTabText(0, Q(t.Text("$W_TS_WEB")));
    findTabs_->setTabText(1, Q(t.Text("$W_TS_NEWS")));
    // The newsgroup tab repeats the web tab's captions.
    for (SearchControls *c : {&web_, &news_}) {
        title(c->historyGroup, "$W_GB_HIST");
        c->history->setItemText(0, Q(t.Text("$W_GB_HST_1")));
        c->history->setItemText(1, Q(t.Text("$W_GB_HST_2")));
        c->history->setItemText(2, Q(t.Text("$W_GB_HST_3")));
        title(c->amountGroup, "$W_GB_QTY_1");
        title(c->modeGroup, "$W_GB_QTY_AMOUNT");
        set(c->total, "$W_GB_QTY_2_1");
        set(c->perEngine, "$W_GB_QTY_2_2");
        set(c->maxLabel, "$W_LBL_WEBMAX");
        set(c->diskCache, "$W_CHK_WEB_CACHE");
    }
    set(proxyTypeLabel_, "$W_LBL_PRX_TYPE");
    set(proxyAddrLabel_, "$W_LBL_PRX_ADDR");
    set(proxyPortLabel_, "$W_LBL_PRX_Port");
    set(proxyAuth_, "$W_CHK_PRX_PWD");
    set(proxyUserLabel_, "$W_LBL_PRX_USER");
    set(proxyPassLabel_, "$W_LBL_PRX_PASS");
    title(socksGroup_, "$W_RG_SOCKS");
    title(cacheTypeGroup_, "$W_RGCACHE");
    const DerivedCaptions d = t.Derived();
    // Cache type buttons take their captions from the derived texts, one per type index.
    for (int i = 0; i < kCacheTypeCount; ++i) cacheTypes_->button(i)->setText(Q(d.cacheTypes[size_t(i)]));
    cacheTabs_->setTabText(0, Q(t.Text("$W_TS_WC")));
    cacheTabs_->setTabText(1, Q(t.Text("$W_TS_CD")));
    set(cacheInfo1_, "$W_LBL_CACHE_1");
    set(cacheInfo2_, "$W_LBL_CACHE_2");
    words_->setHeaderLabels({Q(t.Text("$W_CACHE_1"))});
    files_->headerItem()->setText(0, Q(t.Text("$W_CACHE_2")));
    files_->headerItem()->setText(1, Q(t.Text("$FTP_COL_2")));
    // The cache page's buttons repeat the favorites tab's.
    set(wordsAll_, "$BTB_ALL");
    set(filesAll_, "$BTB_ALL");
    set(wordsDel_, "$BTB_DEL");
    set(filesDel_, "$BTB_DEL");
    title(pingGroup_, "$W_GB_PING");
    set(pingLabel1_, "$W_LBL_PING_1");
    set(pingLabel2_, "$W_LBL_PING_2");
    set(mute_, "$W_CHK_WAV_Off");
    set(noWho_, "$W_CHK_WHOQOFF");
    set(noHelp_, "$W_CHK_NOAUTOHELP");
    set(noLogo_, "$CHK_NOLOGO");
    set(dnq1_, "$W_LBL_DNQ_1");
    set(dnq2_, "$W_LBL_DNQ_2");
    set(ah1_, "$W_LBL_AH_1");
    set(ah2_, "$W_LBL_AH_2");
    title(browseGroup_, "$W_GB_BROWSE");
    set(navDefault_, "$W_RG_NAV_1");
    set(navOther_, "$W_RG_NAV_2");
    title(dlGroup_, "$W_GB_DL");
    set(dl_[0], "$W_RG_DL_1");
    set(dl_[1], "$W_RG_DL_2");
    set(dl_[2], "$W_RG_DL_3");
    title(surfGroup_, "$W_RG_SURF_C");
    set(surfNew_, "$W_RG_SURF_1");
    set(surfSame_, "$W_RG_SURF_2");
    title(colGroup_, "$W_GB_COL");
    title(tabGroup_, "$W_GB_TAB");
    title(langFrame_, "$W_RG_LANG");
    // The 13 entries follow the startup-tab order used when the box was filled.
    for (int i = 0; i < 13; ++i) startTab_->setItemText(i, Q(d.startupEntries[size_t(i)]));
    const int start = options_.get().startupTab;
    startTab_->setCurrentIndex(start >= 0 && start < 13 ? start : -1);
    setWindowTitle(Q(d.optionsTitle));
    // Font name and size are overridden independently; an empty name or a size of zero or less
    // leaves that part of the font as it was.
    if (!t.optionBar.name.empty() || t.optionBar.size > 0) {
        QFont f = pageList_->font();
        if (!t.optionBar.name.empty()) f.setFamily(Q(t.optionBar.name));
        if (t.optionBar.size > 0) f.setPointSize(t.optionBar.size);
        pageList_->setFont(f);
    }
    title_->setText(Q(messages_.Text(PageTitleMessage(CurrentPage()))));
    loading_ = false;
    // Relists the current cache type, whose listing text comes from the message table.
    ListCacheTypeNow(cacheType_);
}

// The blocker keeps setCurrentRow from firing currentRowChanged, which would call ShowPage again.
// pageState_ records every page shown.
void TMainOPT::ShowPage(OptionsPage p) {
    pages_->setCurrentIndex(int(p));
    {
        QSignalBlocker block(pageList_);
        pageList_->setCurrentRow(int(p));
    }
    title_->setText(Q(messages_.Text(PageTitleMessage(p))));
    pageState_.Shown(p);
}

// Valid because stack indexes follow OptionsPage order.
OptionsPage TMainOPT::CurrentPage() const { return OptionsPage(pages_->currentIndex()); }

// pageState_ picks the page for this opener. Controls are reloaded on every opening so they
// reflect Options changed elsewhere since the last one. exec blocks until the dialog closes; show
// returns at once.
void TMainOPT::Open(OptionsOpener by, bool modal) {
    const OptionsPage p = pageState_.Open(by);
    LoadControls();
    ShowPage(p);
    if (p == OptionsPage::Search) findTabs_->setCurrentIndex(0);
    if (modal) exec();
    else show();
}

// Each opening refreshes the page title, the disk-cache box and the cache listings.
void TMainOPT::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    title_->setText(Q(messages_.Text(PageTitleMessage(CurrentPage()))));
    ApplyHistoryRule();
    // Every type with files, so the totals and both cache-size links are current, then the
    // selected type again.
    for (int type : {0, 1, 4, 2, 5, 6}) ListCacheTypeNow(type);
    // Falls back to type 0 when no cache type button is checked.
    ChooseCacheType(cacheTypes_->checkedId() < 0 ? 0 : cacheTypes_->checkedId());
}

// The host is told after the base class closes the dialog, for OK and for any other close alike.
void TMainOPT::done(int result) {
    QDialog::done(result);
    if (host_.closed) host_.closed();
}

// Acts on key release. Delete on either cache list is consumed after removing its selection; any
// other watched object goes to the base class. The host's confirmation still applies.
bool TMainOPT::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // The Delete key does what "Remove" does, enabled or not.
        if (watched == words_) RemoveSelectedWords();
        else if (watched == files_) RemoveSelectedFiles();
        else return QDialog::eventFilter(watched, event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Each tab's disk-cache box shows or hides according to its own history choice.
void TMainOPT::ApplyHistoryRule() {
    web_.diskCache->setVisible(DiskCacheBoxVisible(web_.history->currentIndex()));
    news_.diskCache->setVisible(DiskCacheBoxVisible(news_.history->currentIndex()));
}

// Visibility comes from the proxy type index and the authentication tick. The address and port
// fields and their labels show or hide together.
void TMainOPT::ApplyProxyRules() {
    const ProxyVisibility v = ProxyRules(proxyType_->currentIndex(), proxyAuth_->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{proxyAddrLabel_, proxyAddr_, proxyPortLabel_, proxyPort_})
        w->setVisible(v.server);
    proxyAuth_->setVisible(v.authBox);
    authFrame_->setVisible(v.userPass);
    socksGroup_->setVisible(v.socks);
}

// Builds the listing for one cache type, using the host's history box for it or an empty one when
// the host supplies none. Types 0 and 1 always refresh their tab's cache-size link. The lists are
// rebuilt only for the selected type. Each file row stores its index into fileRows_, so removal
// still finds the right entry after a header sort reorders the rows.
void TMainOPT::ListCacheTypeNow(int type) {
    const CacheTypeInfo &info = CacheType(type);
    HistoryBox empty;
    const HistoryBox &history = host_.history ? host_.history(info.history) : empty;
    const CacheListing l = ListCacheType(host_.folders, history, type, messages_.Text(Msg::CacheInfo));
    if (type == 0 && l.label) web_.cacheSize->setText(Q(*l.label));
    if (type == 1 && l.label) news_.cacheSize->setText(Q(*l.label));
    if (type != cacheType_) return;
    words_->clear();
    for (const auto &w : l.words) new QTreeWidgetItem(words_, {Q(w)});
    files_->clear();
    fileRows_.clear();
    if (l.files) {
        fileRows_ = *l.files;
        for (size_t i = 0; i < fileRows_.size(); ++i) {
            auto *item = new QTreeWidgetItem(files_, {Q(fileRows_[i].caption), Q(fileRows_[i].size)});
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            item->setData(0, Qt::UserRole, int(i));
        }
    }
    if (l.label) cacheTotal_->setText(Q(*l.label));
    // Both lists were just cleared, so nothing is selected and both remove buttons start disabled.
    wordsDel_->setEnabled(false);
    filesDel_->setEnabled(false);
}

// Indexes outside 0 to kCacheTypeCount - 1 are ignored. The disk-cache tab (index 1) shows only
// for types with a folder; for others the words tab is brought forward first.
void TMainOPT::ChooseCacheType(int type) {
    if (type < 0 || type >= kCacheTypeCount) return;
    cacheType_ = type;
    if (cacheTypes_->checkedId() != type) cacheTypes_->button(type)->setChecked(true);
    const bool files = CacheType(type).folder != nullptr;
    cacheTabs_->setTabVisible(1, files);
    if (!files) cacheTabs_->setCurrentIndex(0);
    ListCacheTypeNow(type);
}

// Opened from a tab's cache-size link: selects that type if it is not already selected, then shows
// the cache page at its disk-cache tab.
void TMainOPT::OpenCacheSizeLink(int type) {
    if (cacheTypes_->checkedId() != type) ChooseCacheType(type);
    ShowPage(OptionsPage::Cache);
    cacheTabs_->setCurrentIndex(1);
}

// ToggleSelectsAll decides from the selected and total counts whether to select every row or clear
// them. The remove button is then set from whether the list has rows, replacing what the selection
// signal set.
void TMainOPT::ToggleAll(QTreeWidget *list, QPushButton *remove) {
    const int count = list->topLevelItemCount();
    const bool all = ToggleSelectsAll(int(list->selectedItems().size()), count);
    for (int i = 0; i < count; ++i) list->topLevelItem(i)->setSelected(all);
    remove->setEnabled(count > 0);
}

// A host confirmation, when present, must pass first. Nothing happens with no selection or no
// history. The selected words are removed from the history of the current cache type, the host is
// notified, and the rows are deleted from the tree.
void TMainOPT::RemoveSelectedWords() {
    if (host_.confirm && !host_.confirm()) return;
    const auto selected = words_->selectedItems();
    if (selected.isEmpty() || !host_.history) return;
    std::vector<std::string> words;
    for (auto *item : selected) words.push_back(S(item->text(0)));
    const HistoryId id = CacheType(cacheType_).history;
    RemoveHistoryWords(host_.history(id), words);
    if (host_.historyChanged) host_.historyChanged(id);
    qDeleteAll(selected);
    wordsDel_->setEnabled(!words_->selectedItems().isEmpty());
}

// Collects the stored rows behind the selected items, skipping any index outside fileRows_. After
// removing those files, the list is rebuilt from disk.
void TMainOPT::RemoveSelectedFiles() {
    if (host_.confirm && !host_.confirm()) return;
    std::vector<CacheFileRow> rows;
    for (auto *item : files_->selectedItems()) {
        const int i = item->data(0, Qt::UserRole).toInt();
        if (i >= 0 && i < int(fileRows_.size())) rows.push_back(fileRows_[size_t(i)]);
    }
    RemoveCacheFiles(host_.folders, cacheType_, rows);
    ListCacheTypeNow(cacheType_);
}

// Records the three colours, paints each swatch, and gives the page list a top-to-bottom gradient
// from begin to end with text in the third colour. The host receives the same three colours for
// its preview.
void TMainOPT::PaintColors(QColor begin, QColor end, QColor text) {
    swatchColors_ = {begin, end, text};
    for (int i = 0; i < 3; ++i)
        swatches_[size_t(i)]->setStyleSheet(QString("background: %1; border: 1px solid gray;").arg(swatchColors_[size_t(i)].name()));
    pageList_->setStyleSheet(QString("QListWidget { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
                                     "stop:1 %2); color: %3; }")
                                 .arg(begin.name(), end.name(), text.name()));
    if (host_.previewColors) host_.previewColors(begin, end, text);
}

// Does nothing when Options has no current model. The save button is hidden only when the selected
// index is below 6 and the box text names a stored model.
void TMainOPT::ApplyColorModel() {
    const Options &o = options_.get();
    const ColorModel *m = o.currentColorModel();
    if (!m) return;
    PaintColors(FromFile(m->beginColor), FromFile(m->endColor), FromFile(m->textColor));
    const int selected = colorBox_->currentIndex();
    if (selected < 6 && ColorModelNamed(o, S(colorBox_->currentText())) >= 0) colorSave_->hide();
}

// A null result from the replacement chooser, or an invalid colour from QColorDialog, counts as
// cancelled. Options is not edited here: the new colour lives in swatchColors_ until the model is
// saved, and the save button appears. The edit text may be replaced, with signals blocked so the
// selection-by-name handler does not fire.
void TMainOPT::ChangeSwatch(int i) {
    ColorDialogFn &slot = ColorDialogSlot();
    std::optional<QColor> chosen;
    if (slot) {
        chosen = slot(this, swatchColors_[size_t(i)]);
    } else {
        QColor c = QColorDialog::getColor(swatchColors_[size_t(i)], this);
        if (c.isValid()) chosen = c;
    }
    if (!chosen) return;  // cancelled
    auto colors = swatchColors_;
    colors[size_t(i)] = *chosen;
    PaintColors(colors[0], colors[1], colors[2]);
    colorSave_->show();
    const QString now = colorBox_->currentText();
    const std::string next = SelectorTextAfterSwatch(options_.get(), S(now));
    if (next != S(now)) {
        QSignalBlocker block(colorBox_);
        colorBox_->setEditText(Q(next));
    }
}

// Saves the swatch colours under the trimmed name and makes that model current; an empty name does
// nothing. With 4 models, a returned index of 4 is at or past the old count, so the box gains an
// entry; an index of 2 only selects an existing entry.
void TMainOPT::SaveColorModelClicked() {
    const std::string name = Trim(S(colorBox_->currentText()));
    if (name.empty()) return;
    const int before = int(options_.get().colorModels.size());
    int index = -1;
    Edit([&](Options &o) {
        index = SaveColorModel(o, name, ToFile(swatchColors_[0]), ToFile(swatchColors_[1]), ToFile(swatchColors_[2]));
        o.colorIndex = index;
    });
    // Blocks editTextChanged, which setCurrentIndex would fire, so the name lookup does not run
    // again.
    QSignalBlocker block(colorBox_);
    if (index >= before) colorBox_->addItem(Q(name));
    colorBox_->setCurrentIndex(index);
    colorSave_->show();
}

// Index 2 is External, 1 Clipboard, anything else Default; the path field shows only for External.
// When External is chosen and the typed path is empty or names no existing file, the PATH variable
// is probed for an agent. A found path replaces the field's text. The field's trimmed text is
// stored either way.
void TMainOPT::ChooseDownload(int i) {
    const bool external = i == 2;
    dlPath_->setVisible(external);
    dlBrowse_->setVisible(external);
    if (external) {
        const std::string typed = Trim(S(dlPath_->text()));
        if (typed.empty() || !TMisc::FileExists(typed)) {
            const char *path = std::getenv("PATH");
            const std::string found = ProbeDownloadAgent(path ? path : "");
            if (!found.empty()) dlPath_->setText(Q(found));
        }
    }
    Edit([&](Options &o) {
        o.downloadMode = i == 1 ? DownloadMode::Clipboard : external ? DownloadMode::External : DownloadMode::Default;
        o.downloadAgent = Trim(S(dlPath_->text()));
    });
}

}  // namespace qm
