/*
 * Draws a flat progress bar and presents it to screen readers as a progress bar with a value
 * interface. The setters clamp and repaint. Value and text changes also queue a single
 * announcement. paintEvent draws the frame, then the fill sized by fillWidth, then the text twice.
 */
#include "ProgressBar.h"

#include "Announce.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPainter>
#include <algorithm>

namespace {

class AccessibleProgressBar : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleProgressBar(FlatProgressBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the value interface is added here; every other type goes to the widget's own
        // handling.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? Bar()->text() : QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return Bar()->value(); }
    void setCurrentValue(const QVariant&) override {} // shown, not set
    QVariant maximumValue() const override { return Bar()->maximum(); }
    QVariant minimumValue() const override { return Bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    FlatProgressBar* Bar() const { return static_cast<FlatProgressBar*>(widget()); }
};

QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
    // Matches this widget's class name only; anything else gets null.
    if (className == QLatin1String("FlatProgressBar") && object && object->isWidgetType())
        return new AccessibleProgressBar(static_cast<FlatProgressBar*>(object));
    return nullptr;
}

} // namespace

FlatProgressBar::FlatProgressBar(QWidget* parent) : QWidget(parent) {
    // The static runs the factory install once per process.
    static const bool accessible = (QAccessible::installFactory(AccessibleFor), true);
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::NoFocus);
}

// A screen reader is told as a progress bar tells it; the text is the value in words. The value
// and its text change together, so they are told once both have.
void FlatProgressBar::AnnounceValue() {
    // A call made while one is already queued does nothing. A setValue and a setText in the same
    // turn of the event loop therefore lead to one announcement, made after both, with the latest
    // value.
    if (announcing_)
        return;
    announcing_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            announcing_ = false;
            QAccessibleValueChangeEvent event(this, value_);
            vorlek::ui::Announce(event);
        },
        Qt::QueuedConnection);
}

void FlatProgressBar::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    // A maximum below the minimum collapses the range to the minimum. The value is pulled inside
    // the range, which is not announced.
    maximum_ = std::max(minimum, maximum);
    value_ = std::clamp(value_, minimum_, maximum_);
    update();
}

void FlatProgressBar::setValue(int value) {
    const int v = std::clamp(value, minimum_, maximum_);
    if (v == value_)
        return;
    value_ = v;
    update();
    AnnounceValue();
}

void FlatProgressBar::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    update();
    AnnounceValue();
}

void FlatProgressBar::setFillColor(const QColor& color) {
    fill_ = color;
    update();
}

int FlatProgressBar::fillWidth(int width) const {
    // Worked in long long so the span and the product cannot overflow int. For a range of 0 to
    // 100, a value of 25 and a width of 200, the result is 200 * 25 / 100 = 50. An empty range
    // gives no fill.
    const long long span = static_cast<long long>(maximum_) - minimum_;
    if (span <= 0 || width <= 0)
        return 0;
    return static_cast<int>(width * (static_cast<long long>(value_) - minimum_) / span);
}

QSize FlatProgressBar::sizeHint() const {
    return {120, fontMetrics().height() + 6};
}

void FlatProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect outer = rect();
    painter.fillRect(outer, palette().color(QPalette::Base));
    // A single line instead of a sunken bevel.
    painter.setPen(palette().color(QPalette::Dark));
    // Shrunk by one pixel because the pen's outline would otherwise land past the right and bottom
    // edges.
    painter.drawRect(outer.adjusted(0, 0, -1, -1));

    const QRect inner = outer.adjusted(1, 1, -1, -1);
    const QRect filled(inner.left(), inner.top(), fillWidth(inner.width()), inner.height());
    painter.fillRect(filled, fill_);

    if (text_.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(Qt::black);
    // The black pass draws the whole text; the white pass, clipped to the fill, then redraws only
    // the part over it.
    painter.drawText(inner, Qt::AlignCenter, text_);
    painter.setClipRect(filled);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, text_);
}
