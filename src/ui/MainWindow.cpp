#include "MainWindow.h"

#include "Announce.h"
#include "ErrorBox.h"
#include "Fonts.h"
#include "ListFrames.h"
#include "PortBox.h"
#include "PortName.h"
#include "RecordFrames.h"
#include "UploadSequencer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QTabBar>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using vorlek::ui::WindowFont;

namespace {

// How long "Reloaded" stays in the progress bar.
constexpr int kReloadedShownMs = 3000;

// The grid's designed place on the page, below the progress bar, and the least height it
// keeps on a small screen: a few rows.
constexpr QRect kGridPlace(8, 40, 481, 585);
constexpr int kGridLeastHeight = 150;
constexpr int kPageMargin = 8;

// UPLOAD's designed left edge, and the room to its right on the designed window.
constexpr int kUploadLeft = 344;
constexpr int kUploadRightMargin = 505 - (344 + 145);

// The editor page. A page shorter than designed (a small screen) makes the grid shorter, which
// scrolls its own rows; only below a few rows does the page scroll.
class GridPage final : public QWidget {
public:
    explicit GridPage(QWidget* parent = nullptr) : QWidget(parent) {
        setMinimumSize(kGridPlace.right() + 1 + kPageMargin,
                       kGridPlace.top() + kGridLeastHeight + kPageMargin);
    }
    QWidget* grid = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (grid)
            grid->setGeometry(kGridPlace.left(), kGridPlace.top(), kGridPlace.width(),
                              std::clamp(height() - kGridPlace.top() - kPageMargin,
                                         kGridLeastHeight, kGridPlace.height()));
    }
};

vorlek::ui::WindowPlacement PlacementOnScreen(const vorlek::ui::FrameMargins& frame) {
    using namespace vorlek::ui;
    QScreen* screen = QGuiApplication::screenAt(QPoint(kDesignedX, kDesignedY));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    const double scale = screen->devicePixelRatio();
    const auto device = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    return PlaceWindow(
        {device(area.x()), device(area.y()), device(area.width()), device(area.height())}, scale,
        frame);
}

} // namespace

MainWindow::MainWindow(QWidget* parent, vorlek::ui::DatabaseFile database)
    : QWidget(parent), database_(std::move(database)),
      fileCheck_(vorlek::os::SystemFileSystem(), database_.path.toStdString()) {
    CreateComponents();
    Place(PlacementOnScreen(vorlek::ui::kDesignedFrame));
    // Shown once the handler that wrote is done, as its own message: the write stands.
    document_.OnWarning = [this](const std::string& text) {
        QMetaObject::invokeMethod(
            this, [text] { vorlek::ui::ShowWarningBox(text); }, Qt::QueuedConnection);
    };
    vorlek::ui::RunShowingErrors([this] { OpenDatabase(); });
    watch_ = new vorlek::ui::DatabaseWatch(database_.path, this);
    connect(watch_, &vorlek::ui::DatabaseWatch::Changed, this, &MainWindow::FileChangedOutside);
}

// The grid shows the document, which goes before the widgets do: the grid has to go first.
MainWindow::~MainWindow() {
    delete channelGrid_;
}

void MainWindow::CreateComponents() {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(tr("Digital Vorlek"));
    setFont(WindowFont(11));
    // The face of a button behind everything. Changing the colour rather than the
    // background role keeps the children's text in their usual colours.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    connectButton_ = new QPushButton(tr("Connect"), this);
    connectButton_->setObjectName(QStringLiteral("connectButton"));
    connectButton_->setGeometry(96, 0, 75, 33);
    connectButton_->setFont(WindowFont(11));

    portBox_ = new vorlek::ui::PortBox(this);
    portBox_->setObjectName(QStringLiteral("portBox"));
    portBox_->setGeometry(0, 8, 89, 21);
    FillPortBox();

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    pages_->setGeometry(0, 40, 505, 673);
    // Only the tab bar is styled, so the pages keep the plain look.
    pages_->tabBar()->setAttribute(Qt::WA_Hover);
    pages_->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: palette(button); border: 1px solid palette(mid);"
        " border-bottom: none; border-top-left-radius: 2px; border-top-right-radius: 2px;"
        " padding: 3px 8px; }"
        "QTabBar::tab:hover { background: #fff4cc; border-top: 2px solid #f0b030; }"));

    pageScroll_ = new QScrollArea(pages_);
    pageScroll_->setObjectName(QStringLiteral("pageScroll"));
    pageScroll_->setFrameShape(QFrame::NoFrame);
    pageScroll_->setFocusPolicy(Qt::NoFocus);
    pageScroll_->setWidgetResizable(true);
    pageScroll_->viewport()->setAutoFillBackground(false);
    auto* page = new GridPage;
    editorPage_ = page;
    editorPage_->setObjectName(QStringLiteral("editorPage"));
    pageScroll_->setWidget(editorPage_);
    editorPage_->setAutoFillBackground(false); // the page's own look shows through, as designed
    pages_->addTab(pageScroll_, tr("Transponder Editor"));
    pages_->setCurrentWidget(pageScroll_);

    channelGrid_ = new vorlek::ui::ChannelGrid(document_, editorPage_);
    channelGrid_->setObjectName(QStringLiteral("channelGrid"));
    channelGrid_->setGeometry(kGridPlace);
    page->grid = channelGrid_;

    progressBar_ = new FlatProgressBar(editorPage_);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setGeometry(8, 8, 481, 21);
    progressBar_->setRange(0, vorlek::kProgressMax);
    progressBar_->setFillColor(QColor(0, 0, 128));

    uploadButton_ = new QPushButton(tr("UPLOAD"), this);
    uploadButton_->setObjectName(QStringLiteral("uploadButton"));
    uploadButton_->setGeometry(kUploadLeft, 0, 145, 33);
    uploadButton_->setFont(WindowFont(15, true));

    finishLabel_ = new QLabel(tr("FINISH"), this);
    finishLabel_->setObjectName(QStringLiteral("finishLabel"));
    finishLabel_->setGeometry(208, 0, 107, 35);
    finishLabel_->setFont(WindowFont(29, true));
    QPalette lime = finishLabel_->palette();
    lime.setColor(QPalette::WindowText, QColor(0, 255, 0));
    finishLabel_->setPalette(lime);
    finishLabel_->hide();

    finishBlink_ = new QTimer(this);
    finishBlink_->setObjectName(QStringLiteral("finishBlink"));
    finishBlink_->setInterval(300);

    // The keyboard follows the eye: the port box, Connect, UPLOAD, the page's tab, the grid.
    // The focus shows from the start, where a keyboard user looks for it.
    setTabOrder(portBox_, connectButton_);
    setTabOrder(connectButton_, uploadButton_);
    setTabOrder(uploadButton_, pages_);
    setTabOrder(pages_, channelGrid_);
    portBox_->setFocus();
    SetUpAccessibility();

    reloadedShown_ = new QTimer(this);
    reloadedShown_->setSingleShot(true);
    reloadedShown_->setInterval(kReloadedShownMs);
    connect(reloadedShown_, &QTimer::timeout, this, [this] {
        if (progressBar_->text() == tr("Reloaded"))
            progressBar_->setText(textBeforeReload_);
    });

    // An error leaving a handler goes to the application's error box right
    // here, rather than unwinding through the toolkit's code that called it.
    using vorlek::ui::RunShowingErrors;
    connect(connectButton_, &QPushButton::clicked, this,
            [this] { RunShowingErrors([this] { OnConnectClicked(); }); });
    connect(uploadButton_, &QPushButton::clicked, this,
            [this] { RunShowingErrors([this] { OnUploadClicked(); }); });
    connect(finishBlink_, &QTimer::timeout, this, &MainWindow::OnFinishBlink);
    connect(serialLink_.get(), &vorlek::SerialLink::OpenChanged, this, &MainWindow::ShowConnected);

    upload_ = std::make_unique<vorlek::ui::Upload>(
        *serialLink_, [this](const vorlek::UploadStep& step) { return RecordFor(step); });
    using vorlek::ui::Upload;
    connect(upload_.get(), &Upload::Started, this, [this] {
        finishBlink_->stop();
        finishLabel_->hide();
    });
    connect(upload_.get(), &Upload::GoingOn, this, &MainWindow::ShowProgressText);
    connect(upload_.get(), &Upload::Progress, this, &MainWindow::SetProgress);
    connect(upload_.get(), &Upload::Problem, this, &MainWindow::ShowUploadProblem);
    connect(upload_.get(), &Upload::Finished, this, &MainWindow::ShowFinished);

    SetProgress(0);
}

// Names and descriptions for a screen reader, where the controls' texts do not say enough.
void MainWindow::SetUpAccessibility() {
    portBox_->setAccessibleName(tr("Port"));
    portBox_->lineEdit()->setAccessibleName(tr("Port")); // it has the focus for the box
    const auto describePort = [this](const QString& name) {
        portBox_->setAccessibleDescription(
            tr("Serial device %1")
                .arg(QString::fromStdString(vorlek::PortDevicePath(name.toStdString()))));
    };
    describePort(portBox_->currentText());
    connect(portBox_, &QComboBox::currentTextChanged, this, describePort);
    connectButton_->setAccessibleDescription(tr("Not connected"));
    uploadButton_->setAccessibleDescription(tr("Sends the channel list to the meter"));
    progressBar_->setAccessibleName(tr("Upload progress"));
    finishLabel_->setAccessibleDescription(tr("The upload is complete"));
}

void MainWindow::Place(const vorlek::ui::WindowPlacement& placement) {
    placement_ = placement;
    move(placement.x, placement.y);
    setFixedSize(placement.width, placement.height);
    pages_->setGeometry(0, 40, placement.width, std::max(placement.height - 40, 0));
    // On a window narrower than designed, UPLOAD moves left to stay whole, into FINISH's place
    // if it must, but never onto Connect.
    const int rightOfConnect = connectButton_->geometry().right() + 1 + 5;
    uploadButton_->move(std::clamp(placement.width - kUploadRightMargin - uploadButton_->width(),
                                   rightOfConnect, kUploadLeft),
                        0);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown, the window forgets it; the focus is to show from the start, not after a first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    FitFrameOnScreen();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    FitFrameOnScreen();
}

// Once: afterwards the window stays where the user puts it.
void MainWindow::FitFrameOnScreen() {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    if (frameFitted_ || !isVisible() || outer == inner)
        return;
    frameFitted_ = true;
    const vorlek::ui::WindowPlacement fitted =
        PlacementOnScreen({inner.left() - outer.left(), inner.top() - outer.top(),
                           outer.right() - inner.right(), outer.bottom() - inner.bottom()});
    if (!(fitted == placement_))
        Place(fitted);
}

void MainWindow::FillPortBox() {
    static_cast<vorlek::ui::PortBox*>(portBox_)->Fill(false);
    portBox_->setCurrentIndex(0);
    portBox_->setEditText(QStringLiteral("COM1"));
}

void MainWindow::SetProgress(int position) {
    progressBar_->setValue(vorlek::ClampProgress(position));
    ShowProgressText();
}

void MainWindow::ShowProgressText() {
    progressBar_->setText(QString::fromStdString(vorlek::ProgressText(progressBar_->value())));
}

// In the bar's own text, where the user watches the upload.
void MainWindow::ShowUploadProblem(vorlek::ui::UploadProblem problem) {
    using vorlek::ui::UploadProblem;
    switch (problem) {
    case UploadProblem::NotConnected:
        progressBar_->setText(tr("Not connected"));
        break;
    case UploadProblem::NoAnswer:
        progressBar_->setText(tr("No answer from the meter"));
        break;
    case UploadProblem::ConnectionLost:
        progressBar_->setText(tr("Connection lost"));
        break;
    }
}

void MainWindow::ShowFinished() {
    finishLabel_->show();
    finishBlink_->start();
    // Said once, not at every blink.
    QAccessibleEvent finished(finishLabel_, QAccessible::Alert);
    vorlek::ui::Announce(finished);
}

void MainWindow::OpenDatabase() {
    fileCheck_.Reading();
    vorlek::ui::OpenDatabaseFile(document_, database_);
    // Said once, up front, rather than first by a refused edit.
    if (DatabaseReadOnly())
        setWindowTitle(tr("Digital Vorlek (read-only)"));
}

bool MainWindow::DatabaseReadOnly() const {
    // The engine answers for the folder too, asking the system itself (Qt cannot on Windows).
    return document_.ReadOnly();
}

void MainWindow::OnConnectClicked() {
    serialLink_->Connect(portBox_->currentText());
    ShowConnected(serialLink_->IsOpen());
}

// Lime while the port is open, and only then: a failed attempt must not look
// like a connection. A failed one shows no box; the button's tooltip says why.
void MainWindow::ShowConnected(bool open) {
    QPalette p = connectButton_->palette();
    p.setColor(QPalette::ButtonText,
               open ? QColor(0, 255, 0) : palette().color(QPalette::ButtonText));
    connectButton_->setPalette(p);
    if (open)
        connectButton_->setToolTip(tr("Connected to %1").arg(serialLink_->DevicePath()));
    else if (!serialLink_->LastError().isEmpty())
        connectButton_->setToolTip(tr("Not connected: %1").arg(serialLink_->LastError()));
    else
        connectButton_->setToolTip(QString());
    // A screen reader hears the state the colour shows.
    connectButton_->setAccessibleDescription(
        connectButton_->toolTip().isEmpty() ? tr("Not connected") : connectButton_->toolTip());
}

void MainWindow::OnUploadClicked() {
    // The meter gets what the file holds, also when another program changed it just now.
    upload_->Start([this] { ReloadIfChanged(); });
}

void MainWindow::ReloadIfChanged() {
    if (!document_.IsOpen() || !fileCheck_.MayHaveChanged())
        return;
    fileCheck_.Reading();
    try {
        if (document_.Reread())
            ShowReloaded();
    } catch (...) {
        fileCheck_.Forget(); // read again at the next chance
        throw;
    }
}

void MainWindow::FileChangedOutside() {
    // A box or a list is open: its work may rest on the rows as they are.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        watch_->TellAgainLater();
        return;
    }
    try {
        ReloadIfChanged();
    } catch (const std::exception& e) {
        // Nothing the user did, so no box now; the next UPLOAD reads the file again and shows
        // what is wrong, before anything is sent.
        std::fprintf(stderr, "vorlek: the database changed and could not be read again: %s\n",
                     e.what());
    }
}

void MainWindow::ShowReloaded() {
    if (!reloadedShown_->isActive())
        textBeforeReload_ = progressBar_->text();
    progressBar_->setText(tr("Reloaded"));
    reloadedShown_->start();
}

void MainWindow::OnFinishBlink() {
    finishLabel_->setVisible(finishLabel_->isHidden());
}

// What the meter gets is what the grid shows, read by slot; nothing moves in the grid. A slot
// outside the list has no record: a frame for it would overwrite meter memory that the list
// does not own.
std::optional<vorlek::RecordFrame> MainWindow::RecordFor(const vorlek::UploadStep& step) {
    document_.Store(); // a list that is not open has nothing to send
    switch (step.action) {
    case vorlek::UploadAction::SendSatellite:
        return vorlek::SatelliteFrame(document_.List(), step.slot);
    case vorlek::UploadAction::SendTransponder:
        return vorlek::TransponderFrame(document_.List(), step.slot);
    case vorlek::UploadAction::Finish:
    case vorlek::UploadAction::Ignore:
        break;
    }
    return std::nullopt;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A value the editor refuses is the user's work too: it is not dropped
    // without a word. The window stays open with it; Escape abandons it.
    if (channelGrid_->RefuseOpenEditor()) {
        event->ignore();
        return;
    }
    // An edit still open is the user's work: write it before the file is
    // closed. When it cannot be written the error is shown, and the window
    // closes all the same: it would fail again.
    vorlek::ui::RunShowingErrors([this] { channelGrid_->PostPendingEdits(); });
    vorlek::ui::RunShowingErrors([this] { CloseComponents(); });
    QWidget::closeEvent(event);
}

void MainWindow::CloseComponents() {
    serialLink_->Close();
    document_.Close();
}
