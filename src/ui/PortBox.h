#pragma once

#include <QComboBox>

namespace vorlek::ui {

// The window's port box: "COM1" to "COM8" and the serial devices found, or any device path typed.
// Looking for devices takes longer than building the rest of the window, so the devices found join
// the fixed names when the list is opened, which also offers an adapter plugged in after the start.
// A screen reader hears it by its name ("Port"), its value being the port chosen; the stock
// combo box would be named by what it shows.
class PortBox final : public QComboBox {
    Q_OBJECT
public:
    explicit PortBox(QWidget* parent = nullptr);

    void Fill(bool lookForDevices);
    void showPopup() override;
};

} // namespace vorlek::ui
