#pragma once

#include <QAccessibleEvent>
#include <functional>

namespace vorlek::ui {

// Tells a screen reader of a change it would not see by itself (a value, a text that appears).
// Everything the window announces goes through here.
void Announce(QAccessibleEvent& event);

// Sees every announcement, also where no screen reader listens and Qt drops them (tests on
// the offscreen platform). An empty function stops it. Returns the one it replaced.
using AnnouncementObserver = std::function<void(const QAccessibleEvent&)>;
AnnouncementObserver SetAnnouncementObserver(AnnouncementObserver observer);

} // namespace vorlek::ui
