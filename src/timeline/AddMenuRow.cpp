/*
 * Builds one row of the timeline's add menu: a white row with an icon and a semibold label chosen
 * by its entry. It can also animate its own appearance. fadeIn installs an opacity effect at zero,
 * then runs a pause and a 500 ms fade in sequence. The pause grows with the entry's number, so
 * rows appear one after another.
 */
#include "timeline/AddMenuRow.h"

#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Theme.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

#include <cmath>

namespace vendara {

AddMenuRow::AddMenuRow(Entry entry)
    : m_entry(entry) {
    const int number = int(entry);
    // The object name carries the entry's number, e.g. "indexPath-0" for ProgressNote and
    // "indexPath-1" for FreshCaseSheet.
    setObjectName(QStringLiteral("indexPath-%1").arg(number));
    // Auto-filled background with a white Window color makes the row opaque over whatever lies
    // behind the menu.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 0, 18, 0);
    layout->setSpacing(14);
    // Only two entries exist, so any entry other than ProgressNote shows the fresh case sheet icon
    // and words.
    const bool note = entry == Entry::ProgressNote;
    auto *icon = new ImageView(Assets::image(note ? QStringLiteral("progressNoteIcon")
                                                  : QStringLiteral("freshCaseSheetIcon"),
                                             QString()),
                               this);
    icon->setFixedSize(28, 28);
    icon->setContentMode(ImageView::ContentMode::AspectFit);
    auto *label = new QLabel(note ? QStringLiteral("Add progress note")
                                  : QStringLiteral("Start fresh case sheet"),
                             this);
    label->setFont(Theme::font(16, QFont::DemiBold));
    palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::label());
    label->setPalette(palette);
    layout->addWidget(icon);
    layout->addWidget(label, 1);
}

void AddMenuRow::fadeIn() {
    // The row is fully transparent from this call until its pause ends, so calling fadeIn after
    // showing avoids a visible flash.
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    auto *sequence = new QSequentialAnimationGroup(this);
    // ProgressNote (0) waits 0 ms and FreshCaseSheet (1) waits 0.1 * 1 * 1000 = 100 ms before its
    // own 500 ms fade.
    sequence->addPause(int(std::lround(float(0.1) * float(int(m_entry)) * 1000)));
    auto *fade = new QPropertyAnimation(effect, "opacity", sequence);
    fade->setDuration(500);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutQuad);
    sequence->addAnimation(fade);
    // DeleteWhenStopped frees the group and the fade it owns once finished. The opacity effect
    // stays on the row at 1.
    sequence->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace vendara
