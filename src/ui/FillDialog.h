#pragma once

#include "SatelliteFill.h"
#include "TransponderList.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vorlek::ui {

class ChannelDocument;

// "Fill from transponder list…": the user picks a list file (remembered between runs), one
// of its satellites and up to eight of its channels (those a dish installer would align on
// are checked, by the rule the dialog states; those that do not fit are greyed with the
// reason), and how the rows are named. Fill
// hands the choice to `apply`, which writes it; the dialog closes only once that is done,
// so a refused write can be tried again or cancelled.
class FillDialog : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<void(const fill::FillRequest&)>;

    FillDialog(fill::FillTarget target, Apply apply, QWidget* parent = nullptr);

    // Reads the list file; a fault is shown in the error box and leaves the dialog as it was.
    bool LoadList(const QString& path);
    // The choice as it stands.
    fill::FillRequest Request() const;

    QLineEdit* ListFile() const { return listFile_; }
    QLineEdit* Search() const { return search_; }
    QTreeWidget* Satellites() const { return satellites_; }
    QTreeWidget* Transponders() const { return transponders_; }
    QLineEdit* SatelliteName() const { return satelliteName_; }
    QCheckBox* KeepNames() const { return keepNames_; }
    QCheckBox* Circular() const { return circular_; }
    QPushButton* FillButton() const;

    // The list at `path` (with `filter`, the satellites it keeps), remembered for the next
    // time; throws std::runtime_error with the text for the error box.
    static fill::TransponderList ReadList(const QString& path,
                                          const fill::ListFilter* filter = nullptr);
    // The file the user picks, starting beside `current`; empty when none.
    static QString AskForList(QWidget* parent, const QString& current);
    // The list read last, in any of the two dialogs.
    static QString RememberedList();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    static QString Reason(const os::FileError& error);
    void Browse();
    void ShowSatellites();
    void Filter(const QString& text);
    void ShowTransponders();
    void TransponderChecked(QTreeWidgetItem* item);
    void ShowRows();
    void Fill();
    std::vector<QTreeWidgetItem*> Checked() const;
    const fill::ListedSatellite* Listed() const;

    fill::FillTarget target_;
    Apply apply_;
    fill::TransponderList list_;
    QString loadedPath_;
    std::vector<fill::Fit> fits_;        // of the satellite shown
    std::vector<std::size_t> ownChoice_; // the fill's own choice of fits_, in index order

    QLineEdit* listFile_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTreeWidget* satellites_ = nullptr;
    QTreeWidget* transponders_ = nullptr;
    QLineEdit* satelliteName_ = nullptr;
    QCheckBox* keepNames_ = nullptr;
    QLabel* rule_ = nullptr;
    QCheckBox* circular_ = nullptr;
    QLabel* status_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

// "Refresh all from transponder list…": every satellite whose name carries a position refreshed
// from a list, as `vorlek-db fill FILE LIST.xml --all` does. The user picks the list (the one
// read last is read again at once) and whether the LNB is circular, and sees the command's
// lines, one per change; Refresh hands the changes to `apply`, which writes them. The dialog
// closes only once that is done.
class RefreshAllDialog : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<void(const std::vector<jet::RowChange>&)>;

    // The tables' rows stay the caller's, for as long as the dialog lives.
    RefreshAllDialog(fill::TableRows satellites, fill::TableRows transponders,
                     fill::TableRows polarisations, Apply apply, QWidget* parent = nullptr);

    // Reads the list and plans; a fault is shown in the error box and leaves the dialog as it
    // was.
    bool LoadList(const QString& path);

    QLineEdit* ListFile() const { return listFile_; }
    QCheckBox* Circular() const { return circular_; }
    QPlainTextEdit* Lines() const { return lines_; }
    QLabel* Status() const { return status_; }
    QPushButton* RefreshButton() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Plan();
    void Refresh();

    fill::TableRows satellites_, transponders_, polarisations_;
    Apply apply_;
    std::optional<fill::TransponderList> list_;
    fill::RefreshAll plan_;

    QLineEdit* listFile_ = nullptr;
    QCheckBox* circular_ = nullptr;
    QPlainTextEdit* lines_ = nullptr;
    QLabel* status_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

// The satellite menu's "Refresh all from transponder list…": the dialog over the rows as the
// file holds them, the changes written in one transaction through the document's file, and
// the list read again. Throws what the file raises (a read-only file, before the dialog opens).
void RefreshAllFromTransponderList(ChannelDocument& document, QWidget* parent);

// The satellite row's "Fill from transponder list…": the dialog over the satellite of
// slot `satRecord`, the fill written in one transaction through the document's file, and the
// list read again so that the grid shows what the file now holds. Throws what the file raises
// (a read-only file, before the dialog opens).
void FillFromTransponderList(ChannelDocument& document, int satRecord, QWidget* parent);

} // namespace vorlek::ui
