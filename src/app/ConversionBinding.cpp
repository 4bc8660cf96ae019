/*
 * Places the unit conversion page and the currency page inside their feature pages. It creates the
 * currency converter with callbacks that read the options and window state at call time. Four
 * converter values are kept equal to four option fields in both directions. The language hook is
 * chained to update decimal separators, and the release hook cancels the converter before earlier
 * release hooks run.
 */
#include "app/Keyed.h"
#include "app/ConversionBinding.h"

#include "app/ConversionPage.h"
#include "app/CurrencyPage.h"
#include "app/MainWindow.h"
#include "app/Pages.h"
#include "net/Proxy.h"
#include "settings/DataRoot.h"
#include "settings/KeyValue.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/EventPump.h"
#include "tools/CurrencyConverter.h"
#include "tools/ToolServices.h"
#include "settings/DataRoot.h"

#include <QApplication>
#include <QLineEdit>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace qm {

namespace {

// The converter's state follows the options ($CurrencyFrom, $CurrencyTo, $CurrencyAmount,
// $CurrencyValue) in both directions: loaded options restore it, every change is written
// back so that the options file saves it with the other settings.
void SyncCurrencyOptions(TMain &w, CurrencyConverter &conv, CurrencyPage &page) {
    OptionsHolder &holder = w.OptionsModel();
    // The shared flag is true while options are being applied to the converter, so the converter's
    // own change signals do not write a half-restored state back into the options.
    auto restoring = std::make_shared<bool>(false);
    auto store = [&holder, &conv, restoring] {
        if (*restoring) return;
        // The whole options value is copied and set back, and only the four currency fields
        // change.
        Options o = holder.get();
        o.currencyFrom = conv.From();
        o.currencyTo = conv.To();
        o.currencyAmount = conv.Amount();
        o.currencyValue = conv.Shown();
        holder.set(o);  // emits only when something changed
    };
    // When all four fields already equal the converter's values, as after store itself set them,
    // nothing happens; this stops a loop between the two directions.
    QObject::connect(&holder, &OptionsHolder::changed, &conv, [&holder, &conv, &page, restoring] {
        const Options &o = holder.get();
        if (*restoring || (o.currencyFrom == conv.From() && o.currencyTo == conv.To() &&
                           o.currencyAmount == conv.Amount() && o.currencyValue == conv.Shown()))
            return;
        // A copy is taken so that the four values applied below come from one snapshot, even if
        // the holder's value changes while the setters emit.
        const Options loaded = o;
        *restoring = true;
        conv.Cancel();
        conv.SetFrom(loaded.currencyFrom);
        conv.SetTo(loaded.currencyTo);
        conv.SetAmount(loaded.currencyAmount);
        conv.SetShown(loaded.currencyValue);
        page.ShowConverter();
        *restoring = false;
    });
    QObject::connect(&conv, &CurrencyConverter::selectionChanged, &conv, store);
    QObject::connect(&conv, &CurrencyConverter::shownChanged, &conv, store);
    // Typing an amount is stored on each text change, not only after a conversion.
    QObject::connect(page.AmountBox(), &QLineEdit::textChanged, &conv, store);
}

}  // namespace

void BindConversionTools(TMain &window) {
    TMain *w = &window;

    FeaturePage *units = w->Page(PageId::Units);
    auto *conversion = new ConversionPage(units->Body());
    units->BodyLayout()->addWidget(conversion, 1);
    conversion->ChooseCategory(0);  // "Area"

    CurrencyEnvironment env;
    env.proxy = [w] { return ToProxySettings(w->OptionsModel().get().proxy); };
    env.startSound = [w] {
        // The start sound is played only when sounds are not muted in the options.
        if (!w->OptionsModel().get().muteWav) w->Misc().PlaySoundFile("/Sounds/Start.wav", w->Model().dirs.ProgramDir);
    };
    env.message = [w](const std::string &text) { w->ShowAlert(text, AlertKind::Error); };
    env.pump = [] { EventPump::PumpIfDue(); };  // the scan looks every 512 bytes
    // The converted amount shows the decimal separator of the language.
    env.separator = [w] {
        const std::string s = w->Model().language.Text("$NUM_DECIMAL");
        // An empty language text falls back to "."; a longer text is passed on whole here.
        return s.empty() ? std::string(".") : s;
    };
    env.closing = [w] { return w->Model().closing != 0; };
    env.service = [w] { return w->OptionsModel().get().currencyService; };
    env.makeClient = [w] { return ToolClientFactory(w->OptionsModel().get())(); };
    env.ecbUrl = [w] { return w->OptionsModel().get().ecbUrl; };
    env.ecbFolder = [w] { return DataRoot(w->Model().dirs.ProgramDir).cacheFolder("ECB"); };
    auto *conv = new CurrencyConverter(std::move(env), w);
    // The activity flag follows the converter's busy state, 1 while busy and 0 otherwise.
    QObject::connect(conv, &CurrencyConverter::busyChanged, w,
                     [w](bool busy) { w->Model().Flag(Activity::CurrencyUpdate) = busy ? 1 : 0; });

    FeaturePage *money = w->Page(PageId::Currency);
    Keyed(money->HelpPanel(), "$PNL_CONV_MONEY");  // PNL_HELP_MONEY
    auto *currency = new CurrencyPage(*conv, money->Body());
    money->BodyLayout()->addWidget(currency, 1);
    SyncCurrencyOptions(*w, *conv, *currency);

    // Language: the pages' own captions, then the captions taken from the message table.
    ShellHooks &h = w->Hooks();
    h.applyLanguage = [w, conversion, currency, previous = h.applyLanguage](const std::string &language) {
        RunHook(previous, language);
        const std::string separator = w->Model().language.Text("$NUM_DECIMAL");
        // Unlike env.separator, the unit page takes a single character: a text of "," gives ',',
        // but an empty or longer text gives '.'.
        conversion->SetDecimalSeparator(separator.size() == 1 ? separator[0] : '.');
        currency->Recentre();  // its captions are keyed
    };
    h.releaseFeatures = [conv, previous = h.releaseFeatures] {
        // The converter is cancelled before the earlier release hooks run.
        conv->Cancel();
        RunHook(previous);
    };
}

}  // namespace qm
