#pragma once

#include <QApplication>
#include <QList>
#include <QPointF>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>

namespace vendara::test {

// The stylus the tests write with: one device for the whole run, as a tablet has one pen.
inline const QPointingDevice *testPen() {
    static QPointingDevice device(
        QStringLiteral("test pen"), 7201, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return &device;
}

// One stroke of the pen at full pressure on `widget`: down at the first point, moved through
// the others and lifted at the last, in the widget's coordinates.
inline void penStroke(QWidget *widget, const QList<QPointF> &points) {
    if (points.isEmpty()) {
        return;
    }
    auto send = [&](QEvent::Type type, QPointF at) {
        QTabletEvent event(type, testPen(), at, widget->mapToGlobal(at), 1, 0, 0, 0, 0, 0,
                           Qt::NoModifier,
                           type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                           type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::TabletPress, points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        send(QEvent::TabletMove, points[i]);
    }
    send(QEvent::TabletRelease, points.last());
}

// A straight line written with the pen from `from` to `to`, in 30 moves.
inline void penLine(QWidget *widget, QPointF from, QPointF to) {
    constexpr int Moves = 30;
    QList<QPointF> points{from};
    for (int i = 1; i < Moves; ++i) {
        points.append(from + (to - from) * (i / double(Moves)));
    }
    points.append(to);
    penStroke(widget, points);
}

} // namespace vendara::test
