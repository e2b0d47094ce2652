#pragma once

#include "ChannelDatabase.h"
#include "ChannelGrid.h"
#include "DatabaseFile.h"
#include "DatabaseWatch.h"
#include "FileChangeCheck.h"
#include "ProgressBar.h"
#include "RecordFrames.h"
#include "RequestReader.h"
#include "SerialLink.h"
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

// The program's one window. It owns every component and hosts the event
// handlers; the database components are inherited so each keeps its name.
class MainWindow : public QWidget, public vorlek::store::ChannelComponents {
    Q_OBJECT
public:
    // The program passes the database its command line and the location
    // rules chose; a test names a file of its own.
    explicit MainWindow(QWidget* parent = nullptr,
                        vorlek::ui::DatabaseFile database = vorlek::ui::FileBesideProgram());
    ~MainWindow() override;

    // Build the record of one slot from the database and send it to the meter.
    void SendSatRecord(int slot);
    void SendTPRecord(int slot);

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

    // How long after a frame went out without an acknowledgement the bar says so.
    static constexpr int kNoAnswerMs = 2000;

    QPushButton* BT_CONNECT = nullptr;
    QComboBox* CB_Port = nullptr;
    QTabWidget* PageControl1 = nullptr;
    // The page shows TabSheet2 through a scroll area, which scrolls only on a screen too small
    // for the designed window.
    QScrollArea* PageScroll = nullptr;
    QWidget* TabSheet2 = nullptr;
    vorlek::ui::ChannelGrid* cxGrid1 = nullptr;
    FlatProgressBar* cxPB_Sat = nullptr;
    QPushButton* BT_SEND = nullptr;
    QLabel* Label1 = nullptr;
    QTimer* Timer1 = nullptr;

    std::unique_ptr<vorlek::SerialLink> CPD = vorlek::MakeSerialLink();
    vorlek::RequestReader Rx; // RxBuf and RxCount

public slots:
    void FormCreate();
    void BT_CONNECTClick();
    void BT_SENDClick();
    void Timer1Timer();
    void CPDReceiveData(const QByteArray& data);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void CreateComponents();
    void FillPortBox();
    void Dispatch(std::uint16_t code);
    void ShowConnected(bool open);
    void SendFrame(const vorlek::RecordFrame& frame);
    void CloseComponents();
    void SetUpAccessibility();
    // Another program wrote the file (or the window did): read again, unless a box is open.
    void FileChangedOutside();
    void ShowReloaded();
    // The window manager's frame is known once shown: the placement is checked with it.
    void FitFrameOnScreen();
    // The bar's text back to the percentage of its position, after a word on the upload.
    void ShowProgressText();
    void ShowUploadProblem(const QString& text);

    const vorlek::ui::DatabaseFile database_;
    vorlek::store::FileChangeCheck fileCheck_;
    vorlek::ui::DatabaseWatch* watch_ = nullptr;
    vorlek::ui::WindowPlacement placement_;
    bool frameFitted_ = false;
    QTimer* reloadedShown_ = nullptr;
    QString textBeforeReload_;
    // Only says that the meter is silent; it never changes what is sent.
    QTimer noAnswer_;
};
