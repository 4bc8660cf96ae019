/*
 * Shows a frameless, modal splash dialog with a GIF picture, a small notice under it, a language
 * list mirrored from the options window and a "don't show" check box, and wires it into the main
 * window. TMainGFX reaches the rest of the program only through the SplashHost callbacks that
 * CreateSplashDialog fills in. It passes timing, activation, focus and language events to model_,
 * which decides when a tick closes the dialog and whether closing sets the option. Timer ticks,
 * closing keys, picture clicks and failed loads all end in done, and BindSplash installs the hooks
 * that open the splash and refresh its texts.
 */
#include "app/SplashWindow.h"

#include "app/MainWindow.h"
#include "app/OptionsWindow.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/DisplayText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

namespace qm {

namespace {

constexpr int kMargin = 8;
// Minimum width of the language list; LayOut widens it when the list's size hint asks for more.
constexpr int kListWidth = 170;
const char *const kPublisherNotice = "\u00a9 Quillmar team";

// Focus the user moved: a click, Tab or a shortcut. Not the focus a window gets back when
// it is activated, nor the round trip through the list's own popup.
bool UserMovedFocus(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

}  // namespace

TMainGFX::TMainGFX(SplashHost host, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), host_(std::move(host)) {
    setObjectName("TMainGFX");
    setModal(true);
    // The window itself takes the keyboard when shown: a dialog would otherwise hand it to
    // its first control, the language list, as if the user had entered it.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet("QDialog#TMainGFX { background: black; }"
                  "QLabel#LBL_LANG, QCheckBox#CHK_OFF { color: white; }"
                  "QLabel#LBL_CPY { color: #e02020; }");

    picture_ = new QLabel(this);
    picture_->setObjectName("GFX");
    picture_->move(0, 0);
    langLabel_ = new QLabel("Language", this);
    langLabel_->setObjectName("LBL_LANG");
    langBox_ = new QComboBox(this);
    langBox_->setObjectName("CB_LANG");
    notice_ = new QLabel(QString::fromUtf8(kPublisherNotice), this);
    notice_->setObjectName("LBL_CPY");
    QFont small = notice_->font();
    // Two points smaller than the default but never under 6: a 9-point font gives 7, a 7-point one
    // gives 6.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 2));
    notice_->setFont(small);
    dontShow_ = new QCheckBox("Don't show this window anymore", this);
    dontShow_->setObjectName("CHK_OFF");
    // Click focus keeps the check box out of the Tab order.
    dontShow_->setFocusPolicy(Qt::ClickFocus);
    picture_->installEventFilter(this);
    langBox_->installEventFilter(this);
    connect(langBox_, &QComboBox::currentIndexChanged, this, &TMainGFX::OnLanguageChanged);

    timer_ = new QTimer(this);
    timer_->setObjectName("Timer1");
    // The timer runs from construction, but Tick drops timeouts while the dialog is hidden, so
    // only visible seconds reach model_.
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TMainGFX::Tick);
    timer_->start();
}

TMainGFX::~TMainGFX() {
    // Removes the application-wide filter if the dialog is destroyed while still shown; the qApp
    // check skips this once the application object is gone.
    if (filtering_ && qApp) qApp->removeEventFilter(this);
}

void TMainGFX::ShowModal(int displayLimit) {
    model_.SetLimit(displayLimit);
    // If the picture cannot be loaded the dialog never opens, yet done still runs, so the check
    // box state and the model's decision are applied.
    if (!LoadPicture()) {
        done(Rejected);  // closed at once: only the close steps run
        return;
    }
    setFocus(Qt::OtherFocusReason);  // hidden: this only makes the window its own focus widget
    exec();
}

bool TMainGFX::LoadPicture() {
    pixmap_ = QPixmap();
    if (!IsReadablePlainFile(host_.picture, kBundledFileLimit)) return false;
    QImageReader reader(QString::fromStdString(host_.picture), "gif");
    // With auto-detection off the reader decodes only GIF, so a file in any other format yields a
    // null image and the load fails.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) return false;
    pixmap_ = QPixmap::fromImage(image);
    return !pixmap_.isNull();
}

void TMainGFX::Tick() {
    if (!isVisible()) return;
    if (model_.Tick()) reject();
}

void TMainGFX::ApplyTexts(const LanguageTexts &texts) {
    dontShow_->setText(DisplayText(texts.Text("$CHK_GFX_OFF")));
    CaptionLanguageLabel();
    // New texts change label and check box sizes, so a visible dialog is laid out again; a hidden
    // one is laid out in showEvent.
    if (isVisible()) LayOut();
}

void TMainGFX::CaptionLanguageLabel() {
    TMainOPT *opt = host_.optionsWindow ? host_.optionsWindow() : nullptr;
    langLabel_->setText(opt ? opt->LanguageFrame()->title() : QStringLiteral("Language"));
}

void TMainGFX::FillLanguages() {
    // The blocker keeps clear and the refill from firing OnLanguageChanged, which would otherwise
    // call chooseLanguage as if the user had picked an entry.
    const QSignalBlocker quiet(langBox_);
    langBox_->clear();
    if (TMainOPT *opt = host_.optionsWindow ? host_.optionsWindow() : nullptr) {
        QComboBox *list = opt->Languages();
        for (int i = 0; i < list->count(); ++i) langBox_->addItem(list->itemText(i));
        // Item texts and the current index are copied from the options window's list; without that
        // window the list stays empty.
        langBox_->setCurrentIndex(list->currentIndex());
    }
    CaptionLanguageLabel();
}

void TMainGFX::LayOut() {
    picture_->setPixmap(pixmap_);
    picture_->resize(pixmap_.size());
    notice_->adjustSize();
    langLabel_->adjustSize();
    dontShow_->adjustSize();
    const int listHeight = langBox_->sizeHint().height();
    // LayOutSplash turns the picture size and the heights of the notice, list and check box into
    // the dialog size and the tops of the lower controls.
    const SplashLayout l = LayOutSplash(pixmap_.width(), pixmap_.height(), notice_->height(), listHeight,
                                        dontShow_->height());
    notice_->move(l.width - notice_->width() - kMargin, pixmap_.height() + 1);
    langLabel_->move(kMargin, l.languageLabelTop);
    langBox_->setGeometry(langLabel_->x() + langLabel_->width() + kMargin, l.languageListTop,
                          std::max(kListWidth, langBox_->sizeHint().width()), listHeight);
    dontShow_->move(kMargin, l.checkBoxTop);
    setFixedSize(l.width, l.height);
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // The dialog is centred on the available area of the parent's screen, or on the primary screen
    // when it has no parent.
    if (screen) move(screen->availableGeometry().center() - rect().center());
}

void TMainGFX::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    model_.Shown();
    if (!LoadPicture()) {
        // The reject is queued so that it runs after the show event has finished, from the event
        // loop started by exec.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    FillLanguages();
    LayOut();
    // Key preview: the window sees every key release of its controls.
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
}

void TMainGFX::hideEvent(QHideEvent *event) {
    if (filtering_) {
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
    QDialog::hideEvent(event);
}

void TMainGFX::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        model_.Activated();
        // The window takes focus itself when nothing has it, with a reason UserMovedFocus does not
        // count.
        if (!focusWidget()) setFocus(Qt::ActiveWindowFocusReason);
    }
}

bool TMainGFX::eventFilter(QObject *watched, QEvent *event) {
    // When keys_.Take returns a key event whose key SplashModel::KeyCloses accepts, the dialog
    // rejects and the event is consumed, so no control sees it.
    if (const QKeyEvent *k = keys_.Take(watched, event, this); k && SplashModel::KeyCloses(k->key())) {
        reject();
        return true;
    }
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (watched == picture_ && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            picture_->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            reject();
            return true;
        }
        break;
    case QEvent::FocusIn:
        if (watched == langBox_ && UserMovedFocus(static_cast<QFocusEvent *>(event)->reason()))
            model_.ListEntered();
        break;
    case QEvent::FocusOut:
        if (watched == langBox_ && UserMovedFocus(static_cast<QFocusEvent *>(event)->reason()))
            model_.ListLeft();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TMainGFX::OnLanguageChanged(int index) {
    // Index -1 comes from an emptied list and is ignored.
    if (index < 0) return;
    model_.LanguagePicked();
    if (host_.chooseLanguage) host_.chooseLanguage(TypedText(langBox_->itemText(index)));
    CaptionLanguageLabel();
    if (isVisible()) LayOut();
}

void TMainGFX::done(int result) {
    // QDialog routes accept and reject through done, so the check box is read on every close
    // before model_ decides whether to set the option.
    model_.dontShowAgain = dontShow_->isChecked();
    if (model_.SetsNoStartupLogo() && host_.dontShowAgain) host_.dontShowAgain();
    QDialog::done(result);
}

// --- In the main window -------------------------------------------------------------------

namespace {

TMainGFX *FindSplash(TMain &w) { return w.findChild<TMainGFX *>("TMainGFX", Qt::FindDirectChildrenOnly); }
TMainOPT *FindOptions(TMain &w) { return w.findChild<TMainOPT *>("TMainOPT", Qt::FindDirectChildrenOnly); }

}  // namespace

TMainGFX *CreateSplashDialog(TMain &window) {
    TMain *w = &window;
    SplashHost host;
    host.picture = w->Model().dirs.FrontPagePicture;
    host.optionsWindow = [w] { return FindOptions(*w); };
    host.chooseLanguage = [w](const std::string &name) {
        // With the options window found, its own selection changes the language; without it, the
        // option is written to the options model directly, and both paths then run the language
        // hooks.
        if (TMainOPT *opt = FindOptions(*w)) {
            opt->SelectLanguage(name);
        } else {
            Options o = w->OptionsModel().get();
            o.language = name;
            w->OptionsModel().set(o);
        }
        RunHook(w->Hooks().applyLanguage, name);
        RunHook(w->Hooks().applyLanguageBlocks, name);
    };
    host.dontShowAgain = [w] {
        Options o = w->OptionsModel().get();
        o.noStartupLogo = true;
        w->OptionsModel().set(o);
    };
    auto *splash = new TMainGFX(std::move(host), w);
    splash->ApplyTexts(w->Model().language);
    return splash;
}

void BindSplash(TMain &window) {
    ShellHooks &h = window.Hooks();
    TMain *w = &window;
    // Does nothing until CreateSplashDialog has made a splash as a direct child of the main
    // window.
    h.showSplash = [w](int displayLimit) {
        if (TMainGFX *splash = FindSplash(*w)) splash->ShowModal(displayLimit);
    };
    // The hook present at bind time runs first, then the splash refreshes its texts; once bound,
    // this is the hook chooseLanguage runs, so a pick in the splash retitles it too.
    h.applyLanguage = [w, previous = h.applyLanguage](const std::string &language) {
        RunHook(previous, language);
        if (TMainGFX *splash = FindSplash(*w)) splash->ApplyTexts(w->Model().language);
    };
}

}  // namespace qm
