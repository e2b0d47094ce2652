/*
 * Checks how PortDevicePath turns a typed port name into a device path under each PortSystem.
 * mapping_data lists the names, and mapping checks every row against both systems. On Posix the
 * rows expect COM1, COM7 and COM8 to become /dev/ttyS0, /dev/ttyS6 and /dev/ttyS7, which is one
 * below the COM number. COM0, COM9, COM10, lower-case names, existing /dev paths and the empty
 * name come back unchanged. On Windows every row comes back as typed.
 */
#include "PortName.h"

#include <QTest>

using namespace vorlek;

class TestPortName : public QObject {
    Q_OBJECT
private slots:
    // COM0, COM9, COM10 and "com1" sit just outside the names that are mapped, so a change that
    // widens or narrows the mapping fails here.
    void mapping_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("posix");
        QTest::addColumn<QString>("windows");
        QTest::newRow("COM1") << "COM1"
                              << "/dev/ttyS0"
                              << "COM1";
        QTest::newRow("COM7") << "COM7"
                              << "/dev/ttyS6"
                              << "COM7";
        QTest::newRow("COM8") << "COM8"
                              << "/dev/ttyS7"
                              << "COM8";
        QTest::newRow("COM9 is typed text") << "COM9"
                                            << "COM9"
                                            << "COM9";
        QTest::newRow("COM0 is typed text") << "COM0"
                                            << "COM0"
                                            << "COM0";
        QTest::newRow("COM10 is typed text") << "COM10"
                                             << "COM10"
                                             << "COM10";
        QTest::newRow("lower case is typed text") << "com1"
                                                  << "com1"
                                                  << "com1";
        QTest::newRow("USB adapter") << "/dev/ttyUSB0"
                                     << "/dev/ttyUSB0"
                                     << "/dev/ttyUSB0";
        QTest::newRow("pseudo-terminal") << "/dev/pts/3"
                                         << "/dev/pts/3"
                                         << "/dev/pts/3";
        // An empty name gives an empty path on both systems, not a device.
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void mapping() {
        QFETCH(QString, name);
        QFETCH(QString, posix);
        QFETCH(QString, windows);
        // PortDevicePath works on std::string, so the name goes through toStdString and each
        // result is converted back for QCOMPARE.
        const std::string text = name.toStdString();
        QCOMPARE(QString::fromStdString(PortDevicePath(text, PortSystem::Posix)), posix);
        QCOMPARE(QString::fromStdString(PortDevicePath(text, PortSystem::Windows)), windows);
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating a QApplication, since nothing here needs
// widgets or an event loop.
QTEST_APPLESS_MAIN(TestPortName)
#include "test_port_name.moc"
