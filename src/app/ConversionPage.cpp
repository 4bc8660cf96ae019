/*
 * Builds the unit conversion page: a category list on the left and, on the right, a two-column
 * grid of row names and values, with a stacked settings panel for audio and video categories. The
 * page owns grid_, the calculator model; the widgets write into it, and ShowRows redraws the table
 * from its rows. Enter released in the grid or in an open cell editor commits the editor and
 * converts from the current cell, rewriting all other value cells. Audio and video settings are
 * always stored, but the calculator is rebuilt only when the shown category is of that kind.
 */
#include "app/Keyed.h"
#include "app/ConversionPage.h"

#include "app/Pages.h"
#include "settings/KeyValue.h"
#include "toolkit/DisplayText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm {

// The grid's cell editor: Enter released in it or in the grid converts; the open editor's
// text is committed first.
class GridEditDelegate : public QStyledItemDelegate {
public:
    GridEditDelegate(QObject *parent, std::function<void()> enter)
        : QStyledItemDelegate(parent), enter_(std::move(enter)) {}

    // The newest editor is kept in a QPointer, which becomes null when the editor is destroyed, so
    // CommitOpenEditor does nothing once no editor is open.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        open_ = editor;  // the view makes this delegate the editor's event filter
        return editor;
    }
    void CommitOpenEditor() {
        if (open_) emit commitData(open_);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Auto-repeat is ignored, so holding Enter converts once; the key is consumed so the
            // editor does not handle it too.
            if (!key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                enter_();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    std::function<void()> enter_;
    // This is mutable because createEditor, which sets it, is const.
    mutable QPointer<QWidget> open_;
};

namespace {

// Enter released in the grid itself (no editor open).
class EnterKeyUp : public QObject {
public:
    EnterKeyUp(QObject *parent, std::function<void()> enter) : QObject(parent), enter_(std::move(enter)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                enter_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> enter_;
};

// Makes a line edit of fixed width, 80 pixels unless given.
QLineEdit *Edit(QWidget *parent, const char *name, const char *text, int width = 80) {
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setFixedWidth(width);
    return e;
}

QLabel *Label(QWidget *parent, const char *name, const char *text) {
    auto *l = new QLabel(text, parent);
    // A null name leaves the label without an object name.
    if (name) l->setObjectName(name);
    return l;
}

}  // namespace

ConversionPage::ConversionPage(QWidget *parent) : QWidget(parent) {
    setObjectName("PNL_CONV");
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName("SPLIT_CONV");
    layout->addWidget(split);

    list_ = new QListWidget(split);
    list_->setObjectName("LBCV");
    for (const auto &c : UnitCategories()) {
        list_->addItem(c.caption);
        if (c.langKey && *c.langKey) KeyedEntry(list_, list_->count() - 1, c.langKey);
    }
    list_->setMinimumWidth(150);

    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(6, 0, 0, 0);
    table_ = new QTableWidget(0, 2, right);
    table_->setObjectName("SGCV");
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->setColumnWidth(0, 180);
    table_->setColumnWidth(1, 180);
    table_->verticalHeader()->setDefaultSectionSize(18);
    table_->verticalHeader()->setMinimumSectionSize(18);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table_->setTabKeyNavigation(true);
    // Both Enter paths call ConvertFromCurrentCell; the delegate and the filter are children of
    // the table, so they are deleted with it.
    delegate_ = new GridEditDelegate(table_, [this] { ConvertFromCurrentCell(); });
    table_->setItemDelegate(delegate_);
    table_->installEventFilter(new EnterKeyUp(table_, [this] { ConvertFromCurrentCell(); }));
    rightLayout->addWidget(table_, 1);

    settings_ = new QStackedWidget(right);
    settings_->setObjectName("PC_CONV");
    BuildAudioPage();
    BuildVideoPage();
    // The settings panel stays hidden until ChooseCategory picks an audio or video category.
    settings_->hide();
    rightLayout->addWidget(settings_);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({170, 400});

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { ChooseCategory(row); });
}

QGroupBox *ConversionPage::RadioGroup(QWidget *parent, const char *name, const char *key, QButtonGroup *&group,
                                      const std::vector<std::string> &items, int columns, int checked) {
    auto *box = new QGroupBox(parent);
    Keyed(box, key);
    box->setObjectName(name);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    group = new QButtonGroup(box);
    // The buttons are laid out column by column in ceil(count / columns) rows; for example, 6 bit
    // depths in 2 columns give 3 rows, with "16-BIT" (i = 2) at row 2, column 0, and "20-BIT" (i =
    // 3) at row 0, column 1.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < int(items.size()); ++i) {
        auto *b = new QRadioButton(QString::fromStdString(items[size_t(i)]), box);
        b->setObjectName(QString("%1_%2").arg(name).arg(i));
        // The button id is its index in items, which the Changed methods use as an index into
        // their tables.
        group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
        // A checked index outside items leaves no button checked, so checkedId() returns -1.
        if (i == checked) b->setChecked(true);
    }
    return box;
}

void ConversionPage::BuildAudioPage() {
    audioPage_ = new QWidget(settings_);
    audioPage_->setObjectName("TS_CONV_WAV");
    auto *row = new QHBoxLayout(audioPage_);
    row->setContentsMargins(0, 4, 0, 0);

    auto *rateBox = new QVBoxLayout;
    auto *rateLine = new QHBoxLayout;
    wavRate_ = Edit(audioPage_, "ED_CVWAV", "44100");
    rateLine->addWidget(wavRate_);
    rateLine->addWidget(Label(audioPage_, "LBL_CVWAV", "Hz"));
    rateBox->addLayout(rateLine);
    std::vector<std::string> bits = {"8-BIT", "12-BIT", "16-BIT", "20-BIT", "24-BIT", "32-BIT"};
    // Index 2 starts on "16-BIT".
    wavBitsBox_ = RadioGroup(audioPage_, "RG_CVWAV_BIT", "$RG_CVWAV_BIT", wavBits_, bits, 2, 2);
    rateBox->addWidget(wavBitsBox_);
    row->addLayout(rateBox);
    wavChannelsBox_ = RadioGroup(audioPage_, "RG_CVWAV_CHAN", "$RG_CVWAV_CHAN", wavChannels_, {"Mono", "Stereo"}, 1, 1);
    row->addWidget(wavChannelsBox_, 0, Qt::AlignTop);
    std::vector<std::string> rates;
    for (long long r : kMp3Bitrates) rates.push_back(std::to_string(r));
    wavMp3Box_ = RadioGroup(audioPage_, "RG_CVWAV_MP3", "$RG_CVWAV_MP3", wavMp3_, rates, 4, 3);
    row->addWidget(wavMp3Box_);
    row->addStretch(1);
    settings_->addWidget(audioPage_);

    connect(wavRate_, &QLineEdit::textChanged, this, [this] { AudioChanged(); });
    for (QButtonGroup *g : {wavBits_, wavChannels_, wavMp3_})
        connect(g, &QButtonGroup::idToggled, this, [this](int, bool on) {
            if (on) AudioChanged();
        });
}

void ConversionPage::BuildVideoPage() {
    videoPage_ = new QWidget(settings_);
    videoPage_->setObjectName("TS_CONV_VID");
    auto *row = new QHBoxLayout(videoPage_);
    row->setContentsMargins(0, 4, 0, 0);

    vidFrame_ = new QGroupBox(videoPage_);
    Keyed(vidFrame_, "$GB_CVID_FRAME");
    vidFrame_->setObjectName("GB_CVID_FRAME");
    auto *frame = new QGridLayout(vidFrame_);
    vidWidth_ = Edit(vidFrame_, "ED_CVID_TX", "320", 60);
    vidHeight_ = Edit(vidFrame_, "ED_CVID_TY", "240", 60);
    vidFps_ = Edit(vidFrame_, "ED_CVID_FPS", "25", 60);
    frame->addWidget(vidWidth_, 0, 0);
    frame->addWidget(Label(vidFrame_, nullptr, "x"), 0, 1);
    frame->addWidget(vidHeight_, 0, 2);
    frame->addWidget(vidFps_, 1, 0);
    frame->addWidget(Label(vidFrame_, "LBL_CVID_FPS", "fps"), 1, 1, 1, 2);
    row->addWidget(vidFrame_, 0, Qt::AlignTop);

    std::vector<std::string> colors;
    for (const auto &c : kColorDepths) colors.push_back(c.caption);
    vidColorBox_ = RadioGroup(videoPage_, "RG_CVID_COL", "$RG_CVID_COL", vidColor_, colors, 1, 0);
    row->addWidget(vidColorBox_, 0, Qt::AlignTop);

    vidPak_ = new QGroupBox(videoPage_);
    Keyed(vidPak_, "$GB_CVID_PAK");
    vidPak_->setObjectName("GB_CVID_PAK");
    auto *pak = new QGridLayout(vidPak_);
    vidVbpsLabel_ = Label(vidPak_, "LBL_CVID_VBPS", "");
    Keyed(vidVbpsLabel_, "$LBL_CVID_VBPS");
    vidVbps_ = Edit(vidPak_, "ED_CVID_VBPS", "700000");
    vidAudio_ = new QCheckBox(vidPak_);
    Keyed(vidAudio_, "$CHK_CVID_ABPS");
    vidAudio_->setObjectName("CHK_CVID_ABPS");
    vidAbps_ = Edit(vidPak_, "ED_CVID_ABPS", "64000");
    vidAbpsLabel_ = Label(vidPak_, "LBL_CVID_ABPS", "bits/s");
    pak->addWidget(vidVbpsLabel_, 0, 0);
    pak->addWidget(vidVbps_, 0, 1);
    pak->addWidget(Label(vidPak_, nullptr, "bits/s"), 0, 2);
    pak->addWidget(vidAudio_, 1, 0);
    pak->addWidget(vidAbps_, 1, 1);
    pak->addWidget(vidAbpsLabel_, 1, 2);
    // The audio bitrate row stays hidden until the audio checkbox is ticked.
    vidAbps_->hide();
    vidAbpsLabel_->hide();
    row->addWidget(vidPak_, 0, Qt::AlignTop);
    row->addStretch(1);
    settings_->addWidget(videoPage_);

    for (QLineEdit *e : {vidWidth_, vidHeight_, vidFps_, vidVbps_, vidAbps_})
        connect(e, &QLineEdit::textChanged, this, [this] { VideoChanged(); });
    connect(vidColor_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) VideoChanged();
    });
    connect(vidAudio_, &QCheckBox::toggled, this, [this](bool on) {
        vidAbps_->setVisible(on);
        vidAbpsLabel_->setVisible(on);
        VideoChanged();
    });
}

void ConversionPage::AudioChanged() {
    AudioSettings &a = grid_.audio;
    a.rate = TypedText(wavRate_->text());
    // std::max maps -1 (no button checked) to index 0; channel id 0 means 1 channel, and any other
    // id means 2.
    a.bitsPerSample = kAudioPrecisions[size_t(std::max(0, wavBits_->checkedId()))];
    a.channels = wavChannels_->checkedId() == 0 ? 1 : 2;
    a.mp3Bitrate = kMp3Bitrates[size_t(std::max(0, wavMp3_->checkedId()))];
    // The settings are stored even when another category is shown, so they are used when an audio
    // category is chosen later.
    if (grid_.Kind() != CategoryKind::Audio) return;
    grid_.RebuildCalculator();
    // False keeps the value cells, including what the user typed, and only renames rows.
    ShowRows(false);
}

void ConversionPage::VideoChanged() {
    VideoSettings &v = grid_.video;
    v.width = TypedText(vidWidth_->text());
    v.height = TypedText(vidHeight_->text());
    v.fps = TypedText(vidFps_->text());
    // As in AudioChanged, no checked button falls back to the first colour depth.
    v.bytesPerPixel = kColorDepths[size_t(std::max(0, vidColor_->checkedId()))].bytesPerPixel;
    v.videoBitrate = TypedText(vidVbps_->text());
    v.withAudio = vidAudio_->isChecked();
    v.audioBitrate = TypedText(vidAbps_->text());
    if (grid_.Kind() != CategoryKind::Video) return;
    grid_.RebuildCalculator();
    ShowRows(false);
}

void ConversionPage::ShowRows(bool values) {
    const auto &rows = grid_.Rows();
    // The row count follows the model's rows; name cells are not editable and are always
    // rewritten.
    if (table_->rowCount() != int(rows.size())) table_->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        auto *name = table_->item(i, 0);
        if (!name) {
            name = new QTableWidgetItem;
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            table_->setItem(i, 0, name);
        }
        name->setText(DisplayText(rows[size_t(i)].name));
        // Value cells are replaced only when asked, or when the cell does not exist yet, so typed
        // values survive a settings change.
        if (values || !table_->item(i, 1)) table_->setItem(i, 1, new QTableWidgetItem(DisplayText(rows[size_t(i)].value)));
    }
    // 180 pixels, or wider where a calculator's row names need it.
    table_->resizeColumnToContents(0);
    table_->setColumnWidth(0, std::max(180, table_->columnWidth(0)));
}

void ConversionPage::SetDecimalSeparator(char separator) {
    const char old = grid_.decimalSeparator;
    grid_.decimalSeparator = separator;
    // The new separator is stored first, and the cells are left alone when it did not change.
    if (old == separator) return;
    // Only the converted values: what the user typed stays as typed.
    for (int i = 0; i < table_->rowCount(); ++i) {
        QTableWidgetItem *cell = table_->item(i, 1);
        // A cell counts as converted when its text equals the model value for that row; for
        // example, with ',' changed to '.', a value "1,5" becomes "1.5" in both the model and the
        // cell.
        if (!cell || size_t(i) >= grid_.Rows().size() || TypedText(cell->text()) != grid_.Rows()[size_t(i)].value)
            continue;
        std::string value = grid_.Rows()[size_t(i)].value;
        for (char &c : value)
            if (c == old) c = separator;
        grid_.SetValue(i, value);
        cell->setText(DisplayText(value));
    }
}

void ConversionPage::ChooseCategory(int index) {
    // If the grid refuses the index, the list, settings and rows all stay as they were.
    if (!grid_.SelectCategory(index)) return;
    if (list_->currentRow() != index) {
        // Blocking signals stops currentRowChanged from calling ChooseCategory again when the row
        // is set here from code.
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(index);
    }
    switch (grid_.Kind()) {
    case CategoryKind::Audio:
        settings_->setCurrentWidget(audioPage_);
        settings_->show();
        break;
    case CategoryKind::Video:
        settings_->setCurrentWidget(videoPage_);
        settings_->show();
        break;
    case CategoryKind::Table: settings_->hide(); break;
    }
    // True replaces every value cell with the new category's values.
    ShowRows(true);
}

void ConversionPage::ConvertFromCurrentCell() {
    // The open editor is committed first, so the cell's text holds what was typed before it is
    // read.
    delegate_->CommitOpenEditor();
    const int row = table_->currentRow(), column = table_->currentColumn();
    if (row < 0 || column < 0) return;
    if (auto *cell = table_->item(row, 1)) grid_.SetValue(row, TypedText(cell->text()));
    // If ConvertFrom fails, the other rows keep their cells; on success each row except the
    // current one gets a new cell, and the current row keeps the text as typed.
    if (!grid_.ConvertFrom(row, column)) return;
    const auto &rows = grid_.Rows();
    for (int i = 0; i < int(rows.size()); ++i)
        if (i != row) table_->setItem(i, 1, new QTableWidgetItem(DisplayText(rows[size_t(i)].value)));
}

}  // namespace qm
