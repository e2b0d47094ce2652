#pragma once

#include "ChannelDatabase.h"
#include "ChannelGrid.h"
#include "DatabaseFile.h"
#include "ProgressBar.h"
#include "RecordFrames.h"
#include "RequestReader.h"
#include "SerialLink.h"

#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

// The program's one window. It owns every component and hosts the event
// handlers; the database components are inherited so each keeps its name.
class TForm1 : public QWidget, public vorlek::store::ChannelComponents {
    Q_OBJECT
public:
    // The program passes the database its command line and the location
    // rules chose; a test names a file of its own.
    explicit TForm1(QWidget* parent = nullptr,
                    vorlek::ui::DatabaseFile database = vorlek::ui::FileBesideProgram());
    ~TForm1() override;

    // Build the record of one slot from the database and send it to the meter.
    void SendSatRecord(int slot);
    void SendTPRecord(int slot);

    // Whether the database opened but cannot be written: the file or its
    // folder (where the journal and the backup go) is not writable.
    bool DatabaseReadOnly() const;

    // Shows a position of the upload (clamped to the bar's range) and its percentage.
    void SetProgress(int position);

    // How long after a frame went out without an acknowledgement the bar says so.
    static constexpr int kNoAnswerMs = 2000;

    QPushButton* BT_CONNECT = nullptr;
    QComboBox* CB_Port = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    vorlek::ui::ChannelGrid* cxGrid1 = nullptr;
    FlatProgressBar* cxPB_Sat = nullptr;
    QPushButton* BT_SEND = nullptr;
    QLabel* Label1 = nullptr;
    QTimer* Timer1 = nullptr;

    vorlek::SerialLink CPD;
    vorlek::RequestReader Rx; // RxBuf and RxCount

public slots:
    void FormCreate();
    void BT_CONNECTClick();
    void BT_SENDClick();
    void Timer1Timer();
    void CPDReceiveData(const QByteArray& data);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateComponents();
    void FillPortBox();
    void Dispatch(std::uint16_t code);
    void ShowConnected(bool open);
    void SendFrame(const vorlek::RecordFrame& frame);
    void CloseComponents();
    // The bar's text back to the percentage of its position, after a word on the upload.
    void ShowProgressText();
    void ShowUploadProblem(const QString& text);

    const vorlek::ui::DatabaseFile database_;
    // Only says that the meter is silent; it never changes what is sent.
    QTimer noAnswer_;
};
