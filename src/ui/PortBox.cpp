/*
 * Gives the port box an accessible interface of its own and refreshes its list each time it opens.
 * A factory, installed once per process, reports the current text as the value and offers opening
 * the list as an action. Fill rebuilds the items and keeps what the user typed.
 */
#include "PortBox.h"

#include "PortNames.h"
#include "SerialPorts.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <string>
#include <vector>

namespace vorlek::ui {
namespace {

class AccessiblePortBox : public QAccessibleWidget {
public:
    explicit AccessiblePortBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? Box()->currentText() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.expandable = true;
        s.expanded = Box()->view()->isVisible();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        // showPopup is virtual, so this action also refreshes the device list, as a click does.
        if (name == showMenuAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
    // Null leaves any other class to other factories and Qt's default.
    if (className == QLatin1String("vorlek::ui::PortBox") && object && object->isWidgetType())
        return new AccessiblePortBox(static_cast<PortBox*>(object));
    return nullptr;
}

} // namespace

PortBox::PortBox(QWidget* parent) : QComboBox(parent) {
    // The static makes the factory install run once, however many boxes are built.
    static const bool accessible = (QAccessible::installFactory(AccessibleFor), true);
    Q_UNUSED(accessible);
    setEditable(true);
}

void PortBox::Fill(bool lookForDevices) {
    std::vector<std::string> found;
    if (lookForDevices)
        found = FoundSerialPorts();
    // clear() also empties the edit text, so it is saved first and put back.
    const QString text = currentText();
    clear();
    for (const std::string& name : PortChoices(found))
        addItem(QString::fromStdString(name));
    setEditText(text);
}

void PortBox::showPopup() {
    Fill(true);
    QComboBox::showPopup();
}

} // namespace vorlek::ui
