/*
 * Attaches a banner bar to the main window through a named child object that owns the bar. The
 * binding connects the bar's callbacks to the window: proxy from the options, the picture label,
 * its tooltip, alerts, the browser and hiding the banner. It also installs shell hooks to step and
 * abort the bar, and chains the language hook. Left-button releases on the picture label reach the
 * bar as clicks. BindBannerBar creates at most one binding per window, and BannerBarOf finds it
 * again by name.
 */
#include "app/BannerBinding.h"

#include "app/MainWindow.h"
#include "app/Pages.h"
#include "net/Proxy.h"
#include "service/BannerBar.h"
#include "settings/MessageTable.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <memory>

namespace qm {

namespace {

// BannerBarOf searches the window's direct children for this name, and BindBannerBar uses that
// search to avoid a second binding.
constexpr const char *kName = "BannerBinding";

class BannerBinding : public QObject {
public:
    // The window is the QObject parent, so the binding, and the bar it holds by value, is deleted
    // with the window.
    explicit BannerBinding(TMain &w) : QObject(&w), w_(w), bar_(w.Model().dirs.ProgramDir) {
        setObjectName(kName);
        QLabel *picture = w.BannerImage();
        picture->setAlignment(Qt::AlignCenter);
        picture->installEventFilter(this);

        bar_.proxy = [this] { return ToProxySettings(w_.OptionsModel().get().proxy); };
        bar_.showPicture = [picture](const QImage &image) { picture->setPixmap(QPixmap::fromImage(image)); };
        bar_.showSupport = [this] { ShowSupport(); };
        bar_.hintChanged = [this, picture] { picture->setToolTip(Shown(bar_.Hint())); };
        bar_.alert = [this](const std::string &text) { w_.ShowAlert(text, AlertKind::Error); };
        bar_.openBrowser = [this](const std::string &url) { w_.OpenInBrowser(url); };
        bar_.hideBar = [this] { w_.Banner()->hide(); };

        ShellHooks &h = w.Hooks();
        h.bannerStep = [this] { bar_.Step(); };
        h.abortBanner = [this] {
            bar_.SetClosing();
            bar_.Abort();
        };
        // A language chosen later keeps the label the bar shows.
        h.applyLanguage = [this, previous = h.applyLanguage](const std::string &language) {
            // The earlier hook runs first, so the new language is in place before the support text
            // is read again from the message table.
            RunHook(previous, language);
            if (bar_.SupportShown()) ShowSupport();
        };
    }

    BannerBar &Bar() { return bar_; }

protected:
    // The filter only watches; QObject::eventFilter returns false, so the label still receives
    // every event, including the released click.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            bar_.Click();
        return QObject::eventFilter(watched, event);
    }

private:
    void ShowSupport() { w_.Slogan()->setText(Shown(w_.Model().messages.Text(Msg::Support))); }

    TMain &w_;
    BannerBar bar_;
};

}  // namespace

void BindBannerBar(TMain &window) {
    if (!BannerBarOf(window)) new BannerBinding(window);
}

BannerBar *BannerBarOf(TMain &window) {
    // The dynamic_cast gives null if a direct child with this name is not a BannerBinding.
    auto *b = dynamic_cast<BannerBinding *>(window.findChild<QObject *>(kName, Qt::FindDirectChildrenOnly));
    return b ? &b->Bar() : nullptr;
}

}  // namespace qm
