/*
 * Checks the patient chat screen: the patient list's badges and pictures, the defaults a cell
 * takes for a bare patient, which bubble each message gets and how it is drawn, and the message
 * bar following keyboard notifications only while the screen is in a window. The fixture creates
 * the screen, shows it through ScreenInWindow and captures console output. The keyboard tests
 * count console lines to see how many times the screen reacted to one notification.
 */
#include "MessagingTestSupport.h"
#include "messaging/ChatListCell.h"
#include "messaging/MessageCell.h"
#include "messaging/PatientChatViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace vendara::test {
namespace {

class PatientChat : public ::testing::Test {
protected:
    PatientChat()
        : screen(new PatientChatViewController)
        , shown(screen) {}

    // Where the message bar's bottom edge is, in the screen.
    int barBottom() const {
        return screen->messageBar()->mapTo(screen, QPoint(0, screen->messageBar()->height())).y();
    }

    // Declared first, so it is built before the screen and its window, and any line printed while
    // they are set up is already captured.
    ConsoleCapture console;
    PatientChatViewController *screen;
    ScreenInWindow shown;
};

TEST_F(PatientChat, PatientsShowTheirUnreadCountOnlyWhenThereIsOne) {
    TableView *list = screen->chatListTableView;
    ASSERT_EQ(list->numberOfRows(0), 4);
    // Rows 0 and 3 have no badge; rows 1 and 2 show "1" and "2".
    const std::vector<std::pair<int, QString>> badges = {{0, {}}, {1, "1"}, {2, "2"}, {3, {}}};
    QSet<QString> pictures;
    for (const auto &[row, badge] : badges) {
        SCOPED_TRACE(row);
        auto *cell = cellAt<ChatListCell>(list, row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->property("reuseIdentifier").toString(), "chatListCell");
        // isVisible can be used here because the list is shown in a window.
        EXPECT_EQ(cell->unreadCountLabel->isVisible(), !badge.isEmpty());
        if (!badge.isEmpty()) {
            EXPECT_EQ(cell->unreadCountLabel->text(), badge);
            // A circle: the corner radius is half the height, and it clips.
            EXPECT_EQ(cell->unreadCountLabel->cornerRadius(),
                      cell->unreadCountLabel->height() / 2.0);
            EXPECT_TRUE(cell->unreadCountLabel->clipsToBounds());
        }
        EXPECT_EQ(cell->dateLabel->text(), "Sep 20");
        EXPECT_FALSE(cell->lastMessageLabel->text().isEmpty());
        EXPECT_FALSE(cell->profileImageView->image().isNull());
        // Collecting the names in a set and expecting 4 shows that every patient has a different
        // picture.
        pictures.insert(cell->profilePictureName);
    }
    EXPECT_EQ(pictures.size(), 4);
}

TEST_F(PatientChat, PatientWithoutPictureOrCountGetsTheDefaults) {
    ChatListCell cell;
    // A patient with only a name set, so the cell has to fall back for the picture, the count and
    // the date.
    nameObject patient;
    patient.patientName = QStringLiteral("New patient");
    cell.configure(patient, QStringLiteral("patient02"));
    EXPECT_EQ(cell.profilePictureName, "patient02");
    EXPECT_TRUE(cell.unreadCountLabel->isHidden());
    // A patient with no date gets an empty date text.
    EXPECT_EQ(cell.dateLabel->text(), "");
}

TEST_F(PatientChat, PatientMessagesUseTheSenderBubbleAllOthersTheReceiver) {
    TableView *messages = screen->messagesTableView;
    ASSERT_EQ(messages->numberOfRows(0), 8);
    // "0" marks the patient's messages; the others are the doctor's.
    const QStringList senders = {"0", "1", "0", "1", "0", "0", "1", "0"};
    // The first two times carry "pm" and the rest do not; the cells show them as seeded.
    const QStringList times = {"06:19 pm", "06:22 pm", "06:22", "06:24",
                               "06:25",    "06:25",    "06:26", "06:29"};
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(screen->messagesArray[row].senderId, senders[row]);
        auto *cell = cellAt<MessageCell>(messages, row);
        ASSERT_TRUE(cell);
        // A senderId of "0" takes the "sender" cell and every other value the "receiver" cell.
        EXPECT_EQ(cell->property("reuseIdentifier").toString(),
                  senders[row] == "0" ? "sender" : "receiver");
        EXPECT_EQ(cell->timeLabel->text(), times[row]);
        EXPECT_EQ(cell->messageLabel->text(), screen->messagesArray[row].message.value());
        // The bubble's shadow, drawn outside it.
        const View::Shadow shadow = cell->backgroundColorView->shadow();
        EXPECT_EQ(shadow.color, QColor(Qt::black));
        EXPECT_DOUBLE_EQ(shadow.opacity, 0.5);
        EXPECT_EQ(shadow.offset, QPointF(0, 0));
        EXPECT_DOUBLE_EQ(shadow.radius, 2.0);
        EXPECT_TRUE(cell->backgroundColorView->drawsShadow());
        // The whole text fits in its bubble.
        const QRect bubble = cell->backgroundColorView->geometry();
        EXPECT_TRUE(cell->rect().contains(bubble));
        // The label is at least as tall as its text needs at its width, so no line is cut off.
        EXPECT_GE(cell->messageLabel->height(),
                  cell->messageLabel->heightForWidth(cell->messageLabel->width()));
    }
    // The patient's bubbles at the left, the doctor's at the right.
    auto *patient = cellAt<MessageCell>(messages, 0);
    auto *doctor = cellAt<MessageCell>(messages, 1);
    EXPECT_LT(patient->backgroundColorView->x(), doctor->backgroundColorView->x());
    // Besides lying left of the doctor's bubble, the patient's bubble has a smaller left margin
    // than right margin in its own cell.
    EXPECT_LT(patient->backgroundColorView->x(),
              patient->width() - patient->backgroundColorView->geometry().right());

    // An absent sender id is not the patient's.
    messageObject unknown;
    unknown.message = QStringLiteral("?");
    screen->messagesArray.append(unknown);
    // reloadData is needed so that the table creates row 8 for the appended message.
    messages->reloadData();
    EXPECT_EQ(cellAt<MessageCell>(messages, 8)->property("reuseIdentifier").toString(), "receiver");
}

TEST_F(PatientChat, TextFieldRisesWithTheKeyboardAndComesBack) {
    const int resting = barBottom();
    NotificationCenter::defaultCenter().post(Keyboard::willShow(QRect(0, 416, 1024, 352)));
    // Unlike the colleague chat's fixed offset, the constraint here equals the keyboard's height:
    // 768 minus 416 is 352.
    EXPECT_EQ(screen->textFieldBottonConstraint->constant(), 352);
    // Laid out at once, without waiting for the event loop.
    EXPECT_EQ(barBottom(), resting - 352);
    // The screen prints the height once for each notification it handles, so one line means one
    // reaction.
    EXPECT_EQ(console.all(), QStringList{"352"});

    // The hide rectangle lies below the 768-high window; the constraint still goes back to 0.
    NotificationCenter::defaultCenter().post(Keyboard::willHide(QRect(0, 768, 1024, 352)));
    EXPECT_EQ(screen->textFieldBottonConstraint->constant(), 0);
    EXPECT_EQ(barBottom(), resting);
}

TEST_F(PatientChat, KeyboardMovesNothingOnceTheScreenHasGone) {
    const int resting = barBottom();
    // Pushing another controller takes the screen out of the window.
    shown.navigation->pushViewController(new ViewController, false);
    ASSERT_TRUE(waitUntil([&] { return !screen->isInWindow(); }));
    NotificationCenter::defaultCenter().post(Keyboard::willShow(QRect(0, 416, 1024, 352)));
    // While the screen is away, the notification moves nothing and prints nothing.
    EXPECT_EQ(screen->textFieldBottonConstraint->constant(), 0);
    EXPECT_TRUE(console.all().isEmpty());

    // Back again, it follows the keyboard once (one registration, one console line).
    shown.navigation->popViewController(false);
    ASSERT_TRUE(waitUntil([&] { return screen->isAppeared(); }));
    NotificationCenter::defaultCenter().post(Keyboard::willShow(QRect(0, 468, 1024, 300)));
    // The 300-high keyboard raises the bar by exactly 300, measured from the resting position
    // taken before the push.
    EXPECT_EQ(barBottom(), resting - 300);
    // A single "300" shows that coming back registered the screen only once for keyboard
    // notifications.
    EXPECT_EQ(console.all(), QStringList{"300"});
}

} // namespace
} // namespace vendara::test
