/*
 * Sends every announcement to an optional observer first, then to Qt's accessibility layer. The
 * observer lives in a function-local static, so it exists before its first use.
 */
#include "Announce.h"

#include <utility>

namespace vorlek::ui {
namespace {

AnnouncementObserver& Observer() {
    static AnnouncementObserver observer;
    return observer;
}

} // namespace

void Announce(QAccessibleEvent& event) {
    if (Observer())
        Observer()(event);
    QAccessible::updateAccessibility(&event);
}

AnnouncementObserver SetAnnouncementObserver(AnnouncementObserver observer) {
    return std::exchange(Observer(), std::move(observer));
}

} // namespace vorlek::ui
