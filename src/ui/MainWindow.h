#pragma once

#include "ChannelDocument.h"
#include "ChannelGrid.h"
#include "DatabaseFile.h"
#include "DatabaseWatch.h"
#include "FileChangeCheck.h"
#include "ProgressBar.h"
#include "RecordFrames.h"
#include "SerialLink.h"
#include "Upload.h"
#include "WindowPlacement.h"

#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <memory>

// The program's one window: the port, the upload and the grid over the channel list it has open.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The program passes the database its command line and the location
    // rules chose; a test names a file of its own.
    explicit MainWindow(QWidget* parent = nullptr,
                        vorlek::ui::DatabaseFile database = vorlek::ui::FileBesideProgram());
    ~MainWindow() override;

    // Whether the database opened but cannot be written: the file or its
    // folder (where the journal and the backup go) is not writable.
    bool DatabaseReadOnly() const;

    // Shows a position of the upload (clamped to the bar's range) and its percentage.
    void SetProgress(int position);

    // Reads the file again when another program may have changed it, so that the grid and the
    // next upload have what it holds now; "Reloaded" in the progress bar says so briefly. The
    // current row, the opened satellites and an open edit stay. Throws what the reading raises.
    void ReloadIfChanged();

    // Places the window on its screen: as designed where that fits, else moved onto the screen
    // and, when still too large, smaller, the page scrolling its contents.
    void Place(const vorlek::ui::WindowPlacement& placement);

    // The window's parts, as the tests and the benchmarks reach them.
    QComboBox* PortBox() const { return portBox_; }
    QPushButton* ConnectButton() const { return connectButton_; }
    QPushButton* UploadButton() const { return uploadButton_; }
    QLabel* FinishLabel() const { return finishLabel_; }
    QTimer* FinishBlink() const { return finishBlink_; }
    QTabWidget* Pages() const { return pages_; }
    QScrollArea* PageScroll() const { return pageScroll_; }
    QWidget* EditorPage() const { return editorPage_; }
    vorlek::ui::ChannelGrid* ChannelGrid() const { return channelGrid_; }
    FlatProgressBar* ProgressBar() const { return progressBar_; }
    vorlek::SerialLink& SerialLink() const { return *serialLink_; }
    vorlek::ui::Upload& Upload() const { return *upload_; }
    vorlek::ui::ChannelDocument& Document() { return document_; }

public slots:
    void OnConnectClicked();
    void OnUploadClicked();
    void OnFinishBlink();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void CreateComponents();
    // Opens the database when the window is made; what fails goes to the error box, and the
    // window opens all the same.
    void OpenDatabase();
    void FillPortBox();
    void ShowConnected(bool open);
    // The records the upload sends: the database as the grid shows it.
    std::optional<vorlek::RecordFrame> RecordFor(const vorlek::UploadStep& step);
    void CloseComponents();
    void SetUpAccessibility();
    // Another program wrote the file (or the window did): read again, unless a box is open.
    void FileChangedOutside();
    void ShowReloaded();
    // The window manager's frame is known once shown: the placement is checked with it.
    void FitFrameOnScreen();
    // The bar's text back to the percentage of its position, after a word on the upload.
    void ShowProgressText();
    void ShowUploadProblem(vorlek::ui::UploadProblem problem);
    void ShowFinished();

    const vorlek::ui::DatabaseFile database_;
    // Shown by the grid, which is deleted before it.
    vorlek::ui::ChannelDocument document_;
    vorlek::store::FileChangeCheck fileCheck_;
    vorlek::ui::DatabaseWatch* watch_ = nullptr;
    vorlek::ui::WindowPlacement placement_;
    bool frameFitted_ = false;
    QTimer* reloadedShown_ = nullptr;
    QString textBeforeReload_;

    QComboBox* portBox_ = nullptr;
    QPushButton* connectButton_ = nullptr;
    QPushButton* uploadButton_ = nullptr;
    QLabel* finishLabel_ = nullptr;
    // Blinks FINISH: 300 ms shown, 300 ms hidden, until the next UPLOAD.
    QTimer* finishBlink_ = nullptr;
    QTabWidget* pages_ = nullptr;
    // The editor page is shown through a scroll area, which scrolls only on a screen too small
    // for the designed window.
    QScrollArea* pageScroll_ = nullptr;
    QWidget* editorPage_ = nullptr;
    vorlek::ui::ChannelGrid* channelGrid_ = nullptr;
    FlatProgressBar* progressBar_ = nullptr;
    std::unique_ptr<vorlek::SerialLink> serialLink_ = vorlek::MakeSerialLink();
    // Listens to the link, so it goes first.
    std::unique_ptr<vorlek::ui::Upload> upload_;
};
