/*
 * Two dialogs fill satellite rows of the channel file from a transponder list in satellites.xml
 * form. FillDialog reads the list, lets the user search for one satellite, shows its transponders
 * with the fill's own choice checked, and previews which row each checked one takes before handing
 * a FillRequest to its apply callback. RefreshAllDialog reads the list filtered to the file's
 * satellites and shows the lines and row changes of a refresh of all of them.
 * FillFromTransponderList and RefreshAllFromTransponderList read the three tables once, run the
 * dialog modally, write through ChannelStore::UpdateRows inside the callback, and reread the
 * document only when the dialog is accepted.
 */
#include "FillDialog.h"

#include "ChannelDocument.h"
#include "ChannelFields.h"
#include "ErrorBox.h"
#include "RecordFrames.h"
#include "jet/Messages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vorlek::ui {
namespace {

// Key under which ReadList stores the last path that was read without error; RememberedList reads
// it back, and both dialogs load that file when they open.
const QString kListSetting = QStringLiteral("fill/transponderList");

// Columns of the transponder list; the kTransponder column carries the check box and, under
// Qt::UserRole, the item's index into fits_.
enum TransponderColumn { kTransponder, kSymbolRate, kRow, kName };
// A satellite item's position in tenths of a degree, beside its index in the list.
constexpr int kPositionRole = Qt::UserRole + 1;

// The application name serves as both organisation and application, so both dialogs read and write
// the same store.
QSettings Settings() {
    return QSettings(QCoreApplication::applicationName(), QCoreApplication::applicationName());
}

QString FromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

QString PositionOf(const fill::ListedSatellite& s) {
    return FromUtf8(fill::PositionText(s.position));
}

// The rows go up in frequency, as a dish is aligned.
bool RowOrder(const fill::Fit& a, const fill::Fit& b) {
    // Frequency decides first and the letter breaks a tie, so 10,900 H goes before 11,200 V, and
    // two entries on one frequency always keep the same order.
    return std::pair(a.frequency, a.letter) < std::pair(b.frequency, b.letter);
}

// A flat list without tree decoration; the last column stretches, so the name or reason column
// takes whatever width is left.
QTreeWidget* NewList(const QString& name, const QStringList& headers, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setStretchLastSection(true);
    return list;
}

} // namespace

// Widgets are built first, then connected; ShowRows runs before any list is loaded, so the status
// reads zero rows and Fill starts disabled.
FillDialog::FillDialog(fill::FillTarget target, Apply apply, QWidget* parent)
    : QDialog(parent), target_(std::move(target)), apply_(std::move(apply)) {
    setObjectName(QStringLiteral("FillDialog"));
    setWindowTitle(tr("Fill satellite %1 from a transponder list").arg(target_.satId));

    listFile_ = new QLineEdit(this);
    listFile_->setObjectName(QStringLiteral("listFile"));
    listFile_->setPlaceholderText(tr("satellites.xml of a receiver or its tools"));
    auto* browse = new QPushButton(tr("Browse…"), this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(listFile_, 1);
    fileRow->addWidget(browse);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(tr("Search by name or position (42E, 30W)"));
    search_->setClearButtonEnabled(true);
    satellites_ = NewList(QStringLiteral("satellites"), {tr("Position"), tr("Satellite")}, this);
    transponders_ = NewList(QStringLiteral("transponders"),
                            {tr("Transponder"), tr("Symbol rate"), tr("Row"), tr("Name")}, this);

    satelliteName_ = new QLineEdit(this);
    satelliteName_->setObjectName(QStringLiteral("satelliteName"));
    // The same limit that SatelliteName is given when it builds a name from the list, so a typed
    // name can be no longer than a built one.
    satelliteName_->setMaxLength(static_cast<int>(kSatNameSize));
    rule_ = new QLabel(
        tr("Checked: each channel once, by its widest entry; first the widest in each band "
           "(below and above 11,700 MHz) and polarisation the list offers, then the widest of "
           "the rest, the farthest in frequency from those taken among equals; feeds under "
           "5,000 kS/s only where nothing wider is left. The rows go up in frequency."),
        this);
    rule_->setObjectName(QStringLiteral("rule"));
    circular_ = new QCheckBox(
        tr("Circular LNB: left sent as horizontal (18 V), right as vertical (13 V)"), this);
    circular_->setObjectName(QStringLiteral("circular"));
    rule_->setWordWrap(true);
    keepNames_ = new QCheckBox(
        tr("Keep a row's name where the same satellite is refreshed and its channel is chosen "
           "again"),
        this);
    keepNames_->setObjectName(QStringLiteral("keepNames"));
    keepNames_->setChecked(true);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The Ok button is the Fill button; its accepted signal goes to Fill, which writes, and not
    // straight to accept.
    FillButton()->setText(tr("&Fill"));
    // Said here, so that it speaks the window's language without the toolkit's translations.
    buttons_->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));

    auto* form = new QFormLayout;
    form->addRow(tr("Transponder list:"), fileRow);
    form->addRow(tr("Satellite:"), search_);
    auto* nameForm = new QFormLayout;
    nameForm->addRow(tr("Satellite name:"), satelliteName_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(satellites_, 1);
    layout->addWidget(transponders_, 2);
    layout->addWidget(rule_);
    layout->addWidget(circular_);
    layout->addLayout(nameForm);
    layout->addWidget(keepNames_);
    layout->addWidget(status_);
    layout->addWidget(buttons_);
    resize(620, 640);

    // Every handler catches its own errors: none may unwind through Qt.
    connect(browse, &QPushButton::clicked, this,
            [this] { RunShowingErrors([this] { Browse(); }); });
    // Enter reads the file again, also the same one: it may have been replaced meanwhile.
    connect(listFile_, &QLineEdit::returnPressed, this, [this] { LoadList(listFile_->text()); });
    // Each keystroke filters again; capturing text by reference works because RunShowingErrors
    // runs the lambda before the slot returns.
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { RunShowingErrors([&] { Filter(text); }); });
    connect(satellites_, &QTreeWidget::currentItemChanged, this,
            [this] { RunShowingErrors([this] { ShowTransponders(); }); });
    // itemChanged fires on any change to an item, its text included, which is why ShowTransponders
    // and ShowRows block the list's signals while they write to it.
    connect(transponders_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { RunShowingErrors([&] { TransponderChecked(item); }); });
    connect(circular_, &QCheckBox::toggled, this,
            [this] { RunShowingErrors([this] { ShowTransponders(); }); });
    connect(keepNames_, &QCheckBox::toggled, this,
            [this] { RunShowingErrors([this] { ShowRows(); }); });
    // The dialog closes only once apply_ has written without error; see Fill.
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] { Fill(); });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // With no satellite chosen, Listed is null, so ShowRows leaves the Fill button disabled.
    ShowRows();
    const QString remembered = RememberedList();
    if (!remembered.isEmpty()) {
        listFile_->setText(remembered);
        LoadList(remembered);
    }
    // With a list at hand, the user starts by looking for the satellite.
    (loadedPath_.isEmpty() ? listFile_ : search_)->setFocus();
}

void FillDialog::keyPressEvent(QKeyEvent* event) {
    // Enter in the file's box reads the file, in the search box ends the search: neither
    // fills as well.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Returning without passing the key on keeps the dialog's default button from being pressed by
    // it.
    if (enter && (focusWidget() == listFile_ || focusWidget() == search_))
        return;
    QDialog::keyPressEvent(event);
}

QPushButton* FillDialog::FillButton() const {
    return buttons_->button(QDialogButtonBox::Ok);
}

// The system's reason in a few plain words; the rest is for developers.
QString FillDialog::Reason(const os::FileError& error) {
    // Only some problems get plain words here; any other problem falls back to the error's own
    // text.
    switch (error.Problem()) {
    case os::FileProblem::NotFound:
        return tr("there is no such file");
    case os::FileProblem::Denied:
        return tr("permission denied");
    case os::FileProblem::NotAFile:
    case os::FileProblem::Folder:
        return tr("it is not a file");
    default:
        return FromUtf8(error.what());
    }
}

// Both kinds of read failure come out as std::runtime_error carrying the sentence the user reads;
// the optional filter is passed through to the reader.
fill::TransponderList FillDialog::ReadList(const QString& path, const fill::ListFilter* filter) {
    const std::string file = path.toStdString();
    fill::TransponderList list;
    try {
        list = fill::ReadTransponderListFile(os::SystemFileSystem(), file, filter);
    } catch (const os::FileError& e) {
        throw std::runtime_error(
            tr("Cannot read the transponder list %1: %2").arg(path, Reason(e)).toStdString());
    } catch (const fill::ListError& e) {
        throw std::runtime_error(tr("%1 is not a transponder list in satellites.xml form: %2")
                                     .arg(QFileInfo(path).fileName(), FromUtf8(e.what()))
                                     .toStdString());
    }
    // Stored only after a read that succeeded, so a path that fails is never remembered.
    Settings().setValue(kListSetting, path);
    return list;
}

// Opens in the folder of the path typed so far; the dialog returns an empty string on cancel,
// which both callers skip.
QString FillDialog::AskForList(QWidget* parent, const QString& current) {
    return QFileDialog::getOpenFileName(parent, tr("Transponder list"),
                                        QFileInfo(current).absolutePath(),
                                        tr("Transponder lists (*.xml);;All files (*)"));
}

QString FillDialog::RememberedList() {
    return Settings().value(kListSetting).toString();
}

// When the read fails, list_ and loadedPath_ keep their old values and false is returned;
// ShowSatellites is wrapped apart, so a failure there does not undo the load.
bool FillDialog::LoadList(const QString& path) {
    if (!RunShowingErrors([&] { list_ = ReadList(path); }))
        return false;
    loadedPath_ = path;
    listFile_->setText(path);
    RunShowingErrors([this] { ShowSatellites(); });
    return true;
}

void FillDialog::Browse() {
    const QString path = AskForList(this, listFile_->text());
    if (!path.isEmpty())
        LoadList(path);
}

// Each item keeps its index into list_.satellites and its position in data roles; the first item
// that matches the target is remembered so it can be selected.
void FillDialog::ShowSatellites() {
    satellites_->clear();
    QTreeWidgetItem* same = nullptr;
    for (std::size_t i = 0; i < list_.satellites.size(); ++i) {
        const fill::ListedSatellite& s = list_.satellites[i];
        auto* item =
            new QTreeWidgetItem(satellites_, {PositionOf(s), QString::fromStdU16String(s.name)});
        // Listed reads this index back; it stays valid because the items are rebuilt whenever
        // list_ is replaced.
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        item->setData(0, kPositionRole, static_cast<qlonglong>(s.position));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        // Matches either by the name a fill would build from this entry or by the target name's
        // position; only the first match counts.
        if (!same &&
            (fill::SatelliteName(s.name, s.position, kSatNameSize) == target_.satelliteName ||
             fill::SameSatellite(target_.satelliteName, s.position)))
            same = item;
    }
    satellites_->resizeColumnToContents(0);
    // Applying the current search again keeps a reload from showing satellites the user had
    // filtered out; Filter may set the current item.
    Filter(search_->text());
    // Filled from this list before: the same satellite again.
    if (same && !same->isHidden())
        satellites_->setCurrentItem(same);
}

// Typing "Astra" shows the items whose name contains it; typing a position also shows the items
// within kSamePositionWithin of it, whatever their text. An empty search shows all items.
void FillDialog::Filter(const QString& text) {
    const QString wanted = text.trimmed();
    // "42", "42,0e", "177W": a position as people type it finds what lies within 0.2° too.
    const auto position = fill::ParsePosition(wanted.toStdString());
    QTreeWidgetItem* firstShown = nullptr;
    for (int i = 0; i < satellites_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = satellites_->topLevelItem(i);
        const bool near =
            position && fill::PositionDistance(item->data(0, kPositionRole).toLongLong(),
                                               *position) <= fill::kSamePositionWithin;
        const bool shown = wanted.isEmpty() || near ||
                           item->text(1).contains(wanted, Qt::CaseInsensitive) ||
                           item->text(0).contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !firstShown)
            firstShown = item;
    }
    // With none shown, firstShown is null and the current item is cleared, which through
    // currentItemChanged empties the transponders.
    QTreeWidgetItem* current = satellites_->currentItem();
    if (!current || current->isHidden())
        satellites_->setCurrentItem(firstShown);
}

// Null when there is no current item or it is hidden, so a satellite that the search has hidden is
// never filled.
const fill::ListedSatellite* FillDialog::Listed() const {
    const QTreeWidgetItem* item = satellites_->currentItem();
    if (!item || item->isHidden())
        return nullptr;
    return &list_.satellites[item->data(0, Qt::UserRole).toULongLong()];
}

void FillDialog::ShowTransponders() {
    // Blocked so that clear and setCheckState do not reach TransponderChecked through itemChanged.
    const QSignalBlocker quiet(transponders_);
    transponders_->clear();
    fits_.clear();
    // Reset even when no satellite is shown, so Request then sees no transponders and ShowRows
    // shows no rows.
    ownChoice_.clear();
    const fill::ListedSatellite* listed = Listed();
    if (listed) {
        // The circular setting goes into the fits, so toggling it rebuilds the whole list through
        // this method.
        fits_ = fill::FitsOf(*listed, target_.polarisations, circular_->isChecked());
        const fill::Choice choice = fill::ChooseForAlignment(fits_);
        const std::vector<std::size_t>& first = choice.chosen;
        // A sorted copy of the fill's own choice; Request compares the user's checked indexes with
        // it to set inPlace.
        ownChoice_ = first;
        std::sort(ownChoice_.begin(), ownChoice_.end());
        for (std::size_t i = 0; i < fits_.size(); ++i) {
            const fill::Fit& fit = fits_[i];
            auto* item = new QTreeWidgetItem(
                transponders_, {FromUtf8(fill::Label(fit)), tr("%1 kS/s").arg(fit.symbolRate)});
            item->setData(kTransponder, Qt::UserRole, static_cast<qulonglong>(i));
            item->setTextAlignment(kSymbolRate, Qt::AlignRight | Qt::AlignVCenter);
            const auto passed =
                std::find_if(choice.passedOver.begin(), choice.passedOver.end(),
                             [&](const fill::PassedOver& p) { return p.index == i; });
            // Without the checkable flag the item is skipped by Checked, and ShowRows keeps its
            // reason in the name column.
            if (passed != choice.passedOver.end()) {
                // Greyed, with the reason: shown, never chosen. A channel listed again is
                // greyed too, so that it is never written twice.
                item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
                item->setText(kName, FromUtf8(passed->reason));
                item->setToolTip(kName, FromUtf8(passed->reason));
                continue;
            }
            const bool chosen = std::find(first.begin(), first.end(), i) != first.end();
            item->setCheckState(kTransponder, chosen ? Qt::Checked : Qt::Unchecked);
        }
        for (int c : {kTransponder, kSymbolRate, kRow})
            transponders_->resizeColumnToContents(c);
        // The built name replaces whatever was typed each time a satellite is shown.
        satelliteName_->setText(QString::fromStdU16String(
            fill::SatelliteName(listed->name, listed->position, kSatNameSize)));
    }
    // Also runs with no satellite shown, so the status and the Fill button follow the now empty
    // list.
    ShowRows();
}

// Only items that can be checked count, in the order the list shows them.
std::vector<QTreeWidgetItem*> FillDialog::Checked() const {
    std::vector<QTreeWidgetItem*> checked;
    for (int i = 0; i < transponders_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = transponders_->topLevelItem(i);
        if ((item->flags() & Qt::ItemIsUserCheckable) &&
            item->checkState(kTransponder) == Qt::Checked)
            checked.push_back(item);
    }
    return checked;
}

void FillDialog::TransponderChecked(QTreeWidgetItem* item) {
    // With kTransponderRows items checked, checking one more gives one over the limit; that item
    // is unchecked with signals blocked, so this handler does not run again.
    if (item->checkState(kTransponder) == Qt::Checked &&
        Checked().size() > fill::kTransponderRows) {
        const QSignalBlocker quiet(transponders_);
        item->setCheckState(kTransponder, Qt::Unchecked);
        ShowRows();
        status_->setText(tr("A satellite has %1 transponder rows: uncheck another one first.")
                             .arg(fill::kTransponderRows));
        return;
    }
    // Any other check or uncheck only refreshes the row preview.
    ShowRows();
}

// Builds what would be written from the widgets as they stand; the position is set only while a
// satellite is shown.
fill::FillRequest FillDialog::Request() const {
    fill::FillRequest request;
    request.satelliteName = satelliteName_->text().toStdU16String();
    request.keepMatchingNames = keepNames_->isChecked();
    if (const fill::ListedSatellite* listed = Listed())
        request.position = listed->position;
    std::vector<std::size_t> checked;
    for (const QTreeWidgetItem* item : Checked()) {
        checked.push_back(item->data(kTransponder, Qt::UserRole).toULongLong());
        // checked.back() is the index just pushed, so each transponder is taken from fits_ by its
        // own item's index.
        request.transponders.push_back(fits_[checked.back()]);
    }
    // Chosen by hand once the user changes the fill's own choice.
    std::sort(checked.begin(), checked.end());
    // If the fill chose {0, 2, 5} and the user unchecks 5, {0, 2} differs and the request is
    // marked in place.
    request.inPlace = checked != ownChoice_;
    // Put in frequency order, so the rows do not depend on the order of the list file.
    std::stable_sort(request.transponders.begin(), request.transponders.end(), RowOrder);
    return request;
}

// Which row each checked transponder goes to, and under what name.
void FillDialog::ShowRows() {
    // Blocked because setText would emit itemChanged, which calls TransponderChecked and so this
    // method again.
    const QSignalBlocker quiet(transponders_);
    const std::vector<QTreeWidgetItem*> checked = Checked();
    const std::vector<fill::FilledRow> rows = fill::FilledRows(target_, Request());
    for (int i = 0; i < transponders_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = transponders_->topLevelItem(i);
        // Only checkable items are cleared: a greyed item keeps its reason in the name column.
        if (item->flags() & Qt::ItemIsUserCheckable) {
            item->setText(kRow, QString());
            item->setText(kName, QString());
        }
    }
    // Each row to the item of its channel: the rows need not follow the items' order.
    for (const fill::FilledRow& row : rows) {
        for (QTreeWidgetItem* item : checked) {
            const fill::Fit& fit = fits_[item->data(kTransponder, Qt::UserRole).toULongLong()];
            // A row goes with the checked item whose frequency and letter are the same as its
            // values.
            if (fit.frequency == row.values.frequency && fit.letter == row.values.letter) {
                item->setText(kRow, QString::number(row.id));
                item->setText(kName, QString::fromStdU16String(row.name));
            }
        }
    }
    const auto total = static_cast<int>(fill::kTransponderRows);
    const int n = static_cast<int>(rows.size());
    // Were the total 5, three rows chosen and nothing emptied would read "Rows chosen: 3 of 5.
    // Rows 4 to 5 stay as they are."
    QString text = tr("Rows chosen: %1 of %2.").arg(n).arg(total);
    const std::vector<std::int64_t> emptied =
        n > 0 ? fill::EmptiedRows(target_, Request()) : std::vector<std::int64_t>{};
    if (emptied.size() == 1)
        text += QLatin1Char(' ') +
                tr("Row %1 is left empty: the slot holds another satellite.").arg(emptied[0]);
    else if (emptied.size() > 1)
        text +=
            QLatin1Char(' ') + tr("Rows %1 to %2 are left empty: the slot holds another satellite.")
                                   .arg(emptied.front())
                                   .arg(emptied.back());
    else if (n > 0 && n + 1 == total)
        text += QLatin1Char(' ') + tr("Row %1 stays as it is.").arg(total);
    else if (n > 0 && n < total)
        text += QLatin1Char(' ') + tr("Rows %1 to %2 stay as they are.").arg(n + 1).arg(total);
    status_->setText(text);
    // Filling needs a satellite that is shown and at least one row.
    FillButton()->setEnabled(Listed() && n > 0);
}

void FillDialog::Fill() {
    // Checked again so that a request without a satellite or without rows never reaches apply_.
    if (!FillButton()->isEnabled())
        return;
    // A refused write leaves the dialog open: the user may try again, or cancel.
    if (RunShowingErrors([this] { apply_(Request()); }))
        accept();
}

// A read-only file fails before the dialog opens; a slot that is not a satellite, or holds none,
// returns without a word.
void FillFromTransponderList(ChannelDocument& document, int satRecord, QWidget* parent) {
    channels::ChannelStore& file = document.Store();
    // Said before the user chooses anything, not after.
    if (file.ReadOnly())
        throw jet::JetError(jet::msg::kReadOnly);
    if (!IsSatSlot(satRecord) || !document.List().SatelliteAt(satRecord).present)
        return;
    // The fill starts from the rows as the file holds them now.
    const jet::TableDef* tables[] = {&file.Table(store::kSatListRules.name),
                                     &file.Table(store::kTPListRules.name),
                                     &file.Table(store::kPolTypeRules.name)};
    // Read once; the target is built from this snapshot, and the apply lambda plans against it by
    // reference while the dialog is open.
    const std::vector<std::vector<jet::Row>> rows = file.ReadTables(tables);
    const fill::FillTarget target = fill::TargetOf(SatKey(satRecord), {tables[0], &rows[0]},
                                                   {tables[1], &rows[1]}, {tables[2], &rows[2]});
    FillDialog dialog(
        target,
        [&](const fill::FillRequest& request) {
            const std::vector<jet::RowChange> changes = fill::PlanFill(target, request);
            // An empty plan writes nothing, yet the dialog is still accepted and the document
            // reread.
            if (!changes.empty())
                file.UpdateRows(changes);
        },
        parent);
    // Cancel leaves the file and the grid as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The grid shows what the file holds now, its current row, opened satellites and focus kept.
    document.Reread();
}

} // namespace vorlek::ui

namespace vorlek::ui {

// The TableRows are built from pointers to the caller's tables and rows, which the caller keeps
// while the modal dialog runs.
RefreshAllDialog::RefreshAllDialog(fill::TableRows satellites, fill::TableRows transponders,
                                   fill::TableRows polarisations, Apply apply, QWidget* parent)
    : QDialog(parent), satellites_(satellites), transponders_(transponders),
      polarisations_(polarisations), apply_(std::move(apply)) {
    setObjectName(QStringLiteral("RefreshAllDialog"));
    setWindowTitle(tr("Refresh all satellites from a transponder list"));

    listFile_ = new QLineEdit(this);
    listFile_->setObjectName(QStringLiteral("listFile"));
    listFile_->setPlaceholderText(tr("satellites.xml of a receiver or its tools"));
    auto* browse = new QPushButton(tr("Browse…"), this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(listFile_, 1);
    fileRow->addWidget(browse);

    auto* rule = new QLabel(
        tr("Each satellite whose name carries its position (\"Türksat 42E\") is refreshed from "
           "the list's satellite there: its channels the list still has stay in their rows under "
           "their names, the other rows take the list's channels as a fill chooses them. The "
           "others are left as they are."),
        this);
    rule->setObjectName(QStringLiteral("rule"));
    rule->setWordWrap(true);
    circular_ = new QCheckBox(
        tr("Circular LNB: left sent as horizontal (18 V), right as vertical (13 V)"), this);
    circular_->setObjectName(QStringLiteral("circular"));
    lines_ = new QPlainTextEdit(this);
    lines_->setObjectName(QStringLiteral("lines"));
    lines_->setReadOnly(true);
    lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    RefreshButton()->setText(tr("&Refresh"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));

    auto* form = new QFormLayout;
    form->addRow(tr("Transponder list:"), fileRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(rule);
    layout->addWidget(circular_);
    layout->addWidget(lines_, 1);
    layout->addWidget(status_);
    layout->addWidget(buttons_);
    resize(680, 560);

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = FillDialog::AskForList(this, listFile_->text());
        if (!path.isEmpty())
            LoadList(path);
    });
    connect(listFile_, &QLineEdit::returnPressed, this, [this] { LoadList(listFile_->text()); });
    connect(circular_, &QCheckBox::toggled, this, [this] { RunShowingErrors([this] { Plan(); }); });
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] { Refresh(); });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Planned before any list is loaded, so the status asks for a list and Refresh starts
    // disabled.
    RunShowingErrors([this] { Plan(); });
    const QString remembered = FillDialog::RememberedList();
    if (!remembered.isEmpty()) {
        listFile_->setText(remembered);
        LoadList(remembered);
    }
    listFile_->setFocus();
}

void RefreshAllDialog::keyPressEvent(QKeyEvent* event) {
    // Enter in the file's box reads the file, and does not write as well.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focusWidget() == listFile_)
        return;
    QDialog::keyPressEvent(event);
}

QPushButton* RefreshAllDialog::RefreshButton() const {
    return buttons_->button(QDialogButtonBox::Ok);
}

// On failure list_ keeps the list it had and false is returned, the error box already shown.
bool RefreshAllDialog::LoadList(const QString& path) {
    // Only the satellites near the file's own: a list of any size takes little memory.
    const fill::ListFilter filter = fill::RefreshAllFilter(satellites_);
    std::optional<fill::TransponderList> read;
    if (!RunShowingErrors([&] { read = FillDialog::ReadList(path, &filter); }))
        return false;
    // Empty until the first read that succeeds; Plan decides on it whether to plan at all and
    // which status to show.
    list_ = std::move(read);
    listFile_->setText(path);
    RunShowingErrors([this] { Plan(); });
    return true;
}

// The lines the command prints, and the changes it would write.
void RefreshAllDialog::Plan() {
    // Reset first, so with no list the count of changes is zero and Refresh stays disabled.
    plan_ = {};
    lines_->clear();
    if (list_) {
        plan_ = fill::PlanRefreshAll(*list_, satellites_, transponders_, polarisations_,
                                     circular_->isChecked());
        QStringList text;
        for (const std::string& line : plan_.lines)
            text << FromUtf8(line);
        lines_->setPlainText(text.join(QLatin1Char('\n')));
    }
    const auto n = static_cast<int>(plan_.changes.size());
    status_->setText(
        !list_   ? tr("Pick the transponder list.")
        : n == 0 ? tr("Nothing would change.")
                 : tr("Rows that would change: %1. Refresh writes them all at once.").arg(n));
    // Refresh is possible only when at least one row would change.
    RefreshButton()->setEnabled(n > 0);
}

void RefreshAllDialog::Refresh() {
    if (!RefreshButton()->isEnabled())
        return;
    // A refused write leaves the dialog open: the user may try again, or cancel.
    if (RunShowingErrors([this] { apply_(plan_.changes); }))
        accept();
}

// Every satellite is planned, so unlike the single fill no slot is checked; all changes are
// written in one UpdateRows call.
void RefreshAllFromTransponderList(ChannelDocument& document, QWidget* parent) {
    channels::ChannelStore& file = document.Store();
    if (file.ReadOnly())
        throw jet::JetError(jet::msg::kReadOnly);
    const jet::TableDef* tables[] = {&file.Table(store::kSatListRules.name),
                                     &file.Table(store::kTPListRules.name),
                                     &file.Table(store::kPolTypeRules.name)};
    const std::vector<std::vector<jet::Row>> rows = file.ReadTables(tables);
    RefreshAllDialog dialog(
        {tables[0], &rows[0]}, {tables[1], &rows[1]}, {tables[2], &rows[2]},
        [&](const std::vector<jet::RowChange>& changes) { file.UpdateRows(changes); }, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Reread only after a write that succeeded, so the grid shows what the file now holds.
    document.Reread();
}

} // namespace vorlek::ui
