/*
 * Builds the two panels used by the network-tool pages. Each one is a row holding a keyed label,
 * an editable history box and keyed buttons, placed above a read-only fixed-font memo that takes
 * the remaining height. Enter in the box is sent out again as the panel's own signal; wiring to
 * controllers happens elsewhere.
 */
#include "app/NetToolsPage.h"

#include "app/Keyed.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// The box is editable, so lineEdit() is non-null for the returnPressed connections in both
// constructors.
QComboBox *MakeBox(QWidget *parent, const char *name) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);  // the history decides what enters the list
    box->setMinimumWidth(60);  // a small window keeps the three buttons beside it
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

// Plain text only: what a remote page sends shows as characters, never as markup or links.
QPlainTextEdit *MakeMemo(QWidget *parent, const char *name) {
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A tab spans eight space widths; with a 7 px space, tab stops fall every 56 px.
    memo->setTabStopDistance(memo->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
    return memo;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const char *key) {
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    Keyed(b, key);
    // Auto-default is turned off, so the button doesn't become a default button that Enter could
    // press.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The box gets stretch 1 in the row, so it takes the extra width while the buttons keep their
// size.
DnsPanel::DnsPanel(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *bar = new QHBoxLayout;
    auto *label = new QLabel(this);
    Keyed(label, "$LBL_KITT");
    label->setObjectName("LBL_DNS");
    host_ = MakeBox(this, "CB_DNS");
    // The label's mnemonic moves focus into the box.
    label->setBuddy(host_);
    ping_ = MakeButton(this, "BT_PING", "$BT_PING");
    localIp_ = MakeButton(this, "BT_LOCALIP", "$BT_LOCALIP");
    dns_ = MakeButton(this, "BT_DNS", "$BT_DNS");
    bar->addWidget(label);
    bar->addWidget(host_, 1);
    bar->addWidget(ping_);
    bar->addWidget(localIp_);
    bar->addWidget(dns_);
    layout->addLayout(bar);
    memo_ = MakeMemo(this, "MEM_DNS");
    layout->addWidget(memo_, 1);
    connect(host_->lineEdit(), &QLineEdit::returnPressed, this, &DnsPanel::enterInHostBox);
}

// Same layout as DnsPanel, with one lookup button in place of three.
WhoisPanel::WhoisPanel(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *bar = new QHBoxLayout;
    auto *label = new QLabel(this);
    Keyed(label, "$LBL_WHO");
    label->setObjectName("LBL_WHOIS");
    domain_ = MakeBox(this, "CB_WHOIS");
    label->setBuddy(domain_);
    lookup_ = MakeButton(this, "BT_WHOIS", "$BT_WHO");
    bar->addWidget(label);
    bar->addWidget(domain_, 1);
    bar->addWidget(lookup_);
    layout->addLayout(bar);
    memo_ = MakeMemo(this, "MEM_WHOIS");
    layout->addWidget(memo_, 1);
    connect(domain_->lineEdit(), &QLineEdit::returnPressed, this, &WhoisPanel::enterInDomainBox);
}

}  // namespace qm
