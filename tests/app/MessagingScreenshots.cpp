/*
 * Drives the running app to the reports list, the patient chat and the internal chat in turn, and
 * saves a picture of each through the recorder. Each page is reached through showPage, which taps
 * the chooser button with the page's name. It then waits until the home tab bar's selected
 * controller has the wanted type, has appeared and has nothing presented over it. For the patient
 * chat, a painted keyboard widget is laid over the bottom of the window, and the
 * keyboard-will-show notification is posted with the same rectangle; both are undone before moving
 * on. A step is skipped when showPage gives back null.
 */
#include "MessagingScreenshots.h"
#include "ScreenshotRecorder.h"

#include "AppDriver.h"
#include "messaging/PatientChatViewController.h"
#include "messaging/ReportViewController.h"
#include "messaging/internalChatVC.h"
#include "platform/ui/KeyboardNotifications.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace vendara::test {

namespace {
// Shows the home page named `name` through the page chooser, as the doctor does.
template <typename T> T *showPage(AppDriver &driver, const QString &name) {
    HomeTabBarController *home = driver.home();
    if (!home) {
        return nullptr;
    }
    // If the chooser or its button is missing, nothing is tapped, and the wait below can only
    // succeed if the page is already selected.
    if (PageChoser *chooser = driver.openPageChoser()) {
        if (QAbstractButton *button = buttonWithText(chooser, name)) {
            tap(button);
        }
    }
    T *page = nullptr;
    // The result of waitUntil is not checked: after a timeout, page holds whatever the last check
    // found, which is null or a page of the right type.
    waitUntil([&] {
        page = qobject_cast<T *>(home->selectedViewController());
        return page && page->isAppeared() && !home->presentedViewController();
    });
    return page;
}

// What the tablet's on-screen keyboard covers while it shows: drawn only so that the picture
// reads as the doctor sees it.
class KeyboardStandIn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0xd1, 0xd4, 0xda));
        const QList<QString> rows = {QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"),
                                     QStringLiteral("zxcvbnm")};
        // Four rows (three letter rows and the space bar row) with five 12-pixel gaps between and
        // around them, so for a 352-pixel-high widget each key is (352 - 60) / 4 = 73 tall.
        const int keyHeight = (height() - 5 * 12) / 4;
        // Ten keys, the longest row, with eleven 8-pixel gaps; at 1024 wide, (1024 - 88) / 10 = 93
        // per key.
        const int keyWidth = (width() - 11 * 8) / 10;
        QFont font = painter.font();
        font.setPixelSize(22);
        painter.setFont(font);
        for (int r = 0; r < rows.size(); ++r) {
            const int count = int(rows[r].size());
            // Shorter rows are centred: seven keys of 93 at 1024 wide give x0 = (1024 - 651 - 48)
            // / 2 = 162.
            const int x0 = (width() - count * keyWidth - (count - 1) * 8) / 2;
            for (int k = 0; k < count; ++k) {
                const QRect key(x0 + k * (keyWidth + 8), 12 + r * (keyHeight + 12), keyWidth,
                                keyHeight);
                QPainterPath shape;
                shape.addRoundedRect(key, 6, 6);
                // The shape is drawn in grey one pixel lower first, then in white on top, which
                // leaves a thin edge under each key.
                painter.fillPath(shape.translated(0, 1), QColor(0x89, 0x8a, 0x8d));
                painter.fillPath(shape, Qt::white);
                painter.setPen(QColor(0x1c, 0x1c, 0x1e));
                painter.drawText(key, Qt::AlignCenter, QString(rows[r][k]));
            }
        }
        // The space bar goes in the fourth row, centred and half the widget's width.
        const QRect space(width() / 4, 12 + 3 * (keyHeight + 12), width() / 2, keyHeight);
        QPainterPath bar;
        bar.addRoundedRect(space, 6, 6);
        painter.fillPath(bar.translated(0, 1), QColor(0x89, 0x8a, 0x8d));
        painter.fillPath(bar, Qt::white);
    }
};
} // namespace

void messagingScreenshots(AppDriver &driver, ScreenshotRecorder &save) {
    // The recorder matches the part of a name before its first hyphen against shown class names,
    // and it fails a bare name when something is presented above it, so the later states carry
    // suffixes.
    if (showPage<ReportViewController>(driver, QStringLiteral("Reports"))) {
        save(QStringLiteral("ReportViewController"));
    }

    if (auto *chat = showPage<PatientChatViewController>(driver, QStringLiteral("Patient Chat"))) {
        save(QStringLiteral("PatientChatViewController"));
        // The doctor taps the field and starts a reply; the keyboard comes up.
        tap(chat->textField());
        QTest::keyClicks(chat->textField(), QStringLiteral("Please bring your MRI report"));
        QWidget *window = chat->window();
        const QRect keyboard(0, window->height() - 352, window->width(), 352);
        // Parented to the window so it paints over the chat; raise puts it above siblings that
        // were added earlier.
        auto *standIn = new KeyboardStandIn(window);
        standIn->setGeometry(keyboard);
        standIn->show();
        standIn->raise();
        NotificationCenter::defaultCenter().post(Keyboard::willShow(keyboard));
        save(QStringLiteral("PatientChatViewController-keyboard"));
        // Hiding, deleting and clearing return the chat to its plain state, so later pictures
        // carry neither the keyboard nor the typed text.
        NotificationCenter::defaultCenter().post(Keyboard::willHide(keyboard));
        delete standIn;
        chat->textField()->clear();
    }

    if (auto *chat = showPage<internalChatVC>(driver, QStringLiteral("Internal Chat"))) {
        save(QStringLiteral("internalChatVC"));
        tap(chat->txt_msg);
        QTest::keyClicks(chat->txt_msg, QStringLiteral("See you at five"));
        // Text is typed into txt_msg first, so the second picture is taken after the send button
        // acted on a message.
        tap(chat->sendButton());
        save(QStringLiteral("internalChatVC-afterSend"));
    }
}

} // namespace vendara::test
