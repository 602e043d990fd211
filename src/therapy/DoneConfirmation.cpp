#include "therapy/DoneConfirmation.h"

#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace vendara {

DoneConfirmation::DoneConfirmation(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("doneConfirmation"));
    auto *picture =
        new ImageView(Assets::image(QStringLiteral("popUpImage")).value_or(Image()), this);
    picture->setObjectName(QStringLiteral("popUpImage"));
    picture->setContentMode(ImageView::ContentMode::AspectFit);
    picture->resize(PictureSize, PictureSize);
    m_picture = picture;
}

void DoneConfirmation::returnHome(NavigationController &stack) {
    // The stack's root is the login screen when the doctor came through it: the home tab
    // bar above it is where the doctor works, so the return ends there.
    for (ViewController *screen : stack.viewControllers()) {
        if (qobject_cast<TabBarController *>(screen)) {
            stack.popToViewController(screen, true);
            return;
        }
    }
    stack.popToRootViewController(true);
}

DoneConfirmation *DoneConfirmation::present(ViewController *screen) {
    NavigationController *navigation = screen->navigationController();
    // The whole window, navigation bar included: nothing but the picture is live.
    QWidget *host = screen->window();
    auto *overlay = new DoneConfirmation(host);
    overlay->setGeometry(host->rect());
    host->installEventFilter(overlay);
    overlay->show();
    overlay->raise();
    QPointer<DoneConfirmation> guard(overlay);
    QPointer<NavigationController> stack(navigation);
    // A precise timer: a coarse one may end the two seconds early.
    QTimer::singleShot(DurationMs, Qt::PreciseTimer, host, [guard, stack] {
        delete guard.data();
        if (stack) {
            returnHome(*stack);
        }
    });
    return overlay;
}

bool DoneConfirmation::eventFilter(QObject *watched, QEvent *event) {
    // The window turned or resized: still all of it.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void DoneConfirmation::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.5));
}

void DoneConfirmation::resizeEvent(QResizeEvent *) {
    m_picture->move((width() - PictureSize) / 2, (height() - PictureSize) / 2);
}

void DoneConfirmation::mousePressEvent(QMouseEvent *event) {
    // The screen below waits for the confirmation to end.
    event->accept();
}

} // namespace vendara
