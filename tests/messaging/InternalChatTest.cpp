/*
 * Checks the colleague chat screen, internalChatVC, against a fixed clock and time zone. It covers
 * the colleague list rows and their badges, the seven seeded conversation bubbles and their sides,
 * sending from the message field, the keyboard moving the message bar, and that sent messages are
 * not kept when the screen is made again. The fixture builds the screen from a MessagingContext
 * whose now, zone and locale are fixed, then shows it in a window through ScreenInWindow before
 * any test body runs. A subclass repeats a send with the Auckland zone, so the new message's date
 * is seen to follow the device zone.
 */
#include "MessagingTestSupport.h"
#include "messaging/ChatDetailCell.h"
#include "messaging/chatHistoryTVCell.h"
#include "messaging/internalChatVC.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vendara::test {
namespace {

// 7 March 2026, 23:30 in Kolkata: 18:00 UTC, so a date taken in UTC would be wrong by
// nothing, but one taken in Auckland would already be the 8th.
MessagingContext fixedDevice(const char *zone) {
    // The instant is built in Kolkata and turned into UTC, so only context.timeZone decides which
    // calendar day the screen writes: 18:00 UTC plus 13 hours in Auckland is 07:00 on 8 March.
    MessagingContext context;
    const QDateTime now =
        QDateTime(QDate(2026, 3, 7), QTime(23, 30), QTimeZone("Asia/Kolkata")).toUTC();
    // The lambda captures now by value, so every call returns the same instant for the whole test,
    // and a date check cannot drift past midnight while it runs.
    context.now = [now] { return now; };
    context.timeZone = QString::fromLatin1(zone);
    context.locale = QStringLiteral("en_GB");
    return context;
}

class InternalChat : public ::testing::Test {
protected:
    // The default argument lets InternalChatInAuckland pass another zone through this same
    // constructor. Members are built in declaration order, so screen exists before shown takes it.
    // ScreenInWindow waits until the screen has appeared, so each test starts with the screen
    // already laid out.
    explicit InternalChat(const MessagingContext &context = fixedDevice("Asia/Kolkata"))
        : screen(new internalChatVC(context))
        , shown(screen) {}

    int barBottom() const {
        // Maps the bottom-left corner of msg_txt_view into screen coordinates, so the y is the
        // bar's bottom edge. Comparing it before and after a keyboard notification shows how far
        // the bar moved.
        return screen->msg_txt_view->mapTo(screen, QPoint(0, screen->msg_txt_view->height())).y();
    }
    void typeMessage(const QString &text) {
        // The tap gives the field focus, so the key clicks reach it; the keyboard test shows that
        // this focus is also what sets screen->msg to true.
        tap(screen->txt_msg);
        QTest::keyClicks(screen->txt_msg, text);
    }

    internalChatVC *screen;
    // Declared after screen, so it is built from a screen that already exists; its Window holds
    // the navigation stack for as long as the test runs.
    ScreenInWindow shown;
};

TEST_F(InternalChat, OnlyTheFirstColleagueShowsABadge) {
    TableView *list = screen->chatListTableView;
    // The seeded list has three colleagues; the loop below reads exactly these rows.
    ASSERT_EQ(list->numberOfRows(0), 3);
    const QStringList lastMessages = {"Hi Doctor", "Hi Doctor", "Hi madam"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto *cell = cellAt<chatHistoryTVCell>(list, row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->property("reuseIdentifier").toString(), "chatHistoryTVCell");
        // Only row 0 shows its unread badge, so the same check passes for the first row and fails
        // for the others if their badges showed.
        EXPECT_EQ(cell->numberOfMessagesNotSeen->isVisible(), row == 0);
        EXPECT_EQ(cell->lastMsg->text(), lastMessages[row]);
        // "Oct 23" comes from the seeded list and not from context.now, which is in March 2026.
        EXPECT_EQ(cell->date->text(), "Oct 23");
        EXPECT_FALSE(cell->profileImage->image().isNull());
        // Picture and badge are circles.
        EXPECT_EQ(cell->profileImage->cornerRadius(), cell->profileImage->height() / 2.0);
        EXPECT_EQ(cell->numberOfMessagesNotSeen->cornerRadius(),
                  cell->numberOfMessagesNotSeen->height() / 2.0);
        EXPECT_TRUE(cell->numberOfMessagesNotSeen->clipsToBounds());
    }
    // The first colleague has one unread message.
    EXPECT_EQ(cellAt<chatHistoryTVCell>(list, 0)->numberOfMessagesNotSeen->text(), "1");
}

TEST_F(InternalChat, BadgeHidesOnlyForAnEmptyCount) {
    // Each case pairs an entry with whether its badge should show. Only a count that is present
    // but empty hides the badge.
    const std::vector<std::pair<ChatEntry, bool>> cases = {
        {{{"name", "A"}, {"count", ""}}, false},
        {{{"name", "A"}, {"count", "3"}}, true},
        {{{"name", "A"}}, true}, // no count at all still shows the badge
    };
    for (const auto &[entry, shows] : cases) {
        chatHistoryTVCell cell;
        // The cell is configured without a window, with "PlaceHolder" passed as the picture name
        // it should record.
        cell.configure(entry, QStringLiteral("PlaceHolder"));
        // isHidden is used instead of isVisible because this cell is never shown, and isVisible
        // would be false in every case.
        EXPECT_EQ(!cell.numberOfMessagesNotSeen->isHidden(), shows)
            << entry.value("count", "(none)").toStdString();
        EXPECT_EQ(cell.profilePictureName, "PlaceHolder");
    }
}

TEST_F(InternalChat, ConversationBubblesTakeTheirSidesColours) {
    TableView *conversation = screen->tbl_chatDetail;
    ASSERT_EQ(conversation->numberOfRows(0), 7);
    // "0" marks a message received from the colleague and "1" one the doctor sent.
    const QStringList isMe = {"0", "1", "0", "1", "0", "0", "1"};
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(screen->arrTextData[row].value("isMe"), isMe[row]);
        EXPECT_EQ(screen->arrTextData[row].value("date"), "12 Oct,2019");
        auto *cell = cellAt<ChatDetailCell>(conversation, row);
        ASSERT_TRUE(cell);
        // The reuse identifier, the bubble colour and the text colour all switch on this one flag.
        const bool received = isMe[row] == "0";
        EXPECT_EQ(cell->property("reuseIdentifier").toString(),
                  received ? "ChatDetailCellTextReceive" : "ChatDetailCellTextSend");
        EXPECT_EQ(cell->viewContainer->backgroundColor(),
                  received ? QColor::fromRgbF(0, 122 / 255.0, 1.0) : QColor(Qt::white));
        EXPECT_EQ(cell->viewContainer->cornerRadius(), 10);
        const QColor text = received ? QColor(Qt::white) : QColor(Qt::black);
        // The date, content and sender labels are all checked through their WindowText palette
        // role.
        for (QLabel *label : {cell->lblDate, cell->lblContent, cell->lblSender}) {
            EXPECT_EQ(label->palette().color(QPalette::WindowText), text);
        }
        EXPECT_EQ(cell->lblContent->text(), screen->arrTextData[row].value("message"));
        // The seeded date has no space after the comma; a newly sent message is written as "7 Mar,
        // 2026".
        EXPECT_EQ(cell->lblDate->text(), "12 Oct,2019");
    }
    // The sixth repeats the fifth word for word.
    EXPECT_EQ(screen->arrTextData[5].value("message"), screen->arrTextData[4].value("message"));
    // The doctor's own messages carry one name, the colleague's another.
    EXPECT_EQ(screen->arrTextData[1].value("sender"), screen->arrTextData[3].value("sender"));
    // Rows 0 and 1 come from opposite sides, so their sender names differ.
    EXPECT_NE(screen->arrTextData[0].value("sender"), screen->arrTextData[1].value("sender"));
}

TEST_F(InternalChat, MessageTextStartsFortyPointsIn) {
    // The message field's text starts 40 points in from its left edge.
    EXPECT_EQ(screen->txt_msg->textMargins().left(), 40);
}

TEST_F(InternalChat, SendingEmptyTextAddsNothing) {
    tap(screen->txt_msg);
    // Both a tap on send and Return with an empty field must add nothing. settle(50) lets queued
    // events run first, so an append made later would still be caught.
    tap(screen->sendButton());
    QTest::keyClick(screen->txt_msg, Qt::Key_Return);
    settle(50);
    EXPECT_EQ(screen->arrTextData.size(), 7);
    EXPECT_EQ(screen->tbl_chatDetail->numberOfRows(0), 7);
}

TEST_F(InternalChat, SentMessageEndsTheConversationDatedTodayAndScrolledTo) {
    // Short of room, so that the new row lies below what shows.
    shown.window.resize(1024, 520);
    // The screen's height follows the window's resize only after layout, so the test polls until
    // it is below 520.
    ASSERT_TRUE(waitUntil([&] { return screen->height() < 520; }));
    TableView *conversation = screen->tbl_chatDetail;
    // Scrolling to the top puts row 7 out of view, so the last check proves that the send scrolled
    // to the new row.
    conversation->verticalScrollBar()->setValue(0);
    typeMessage(QStringLiteral("See you at five"));
    // The field must have focus here, so that losing it after the send shows the send ended
    // editing.
    ASSERT_TRUE(screen->txt_msg->hasFocus());
    tap(screen->sendButton());

    ASSERT_EQ(screen->arrTextData.size(), 8);
    const ChatEntry sent = screen->arrTextData.last();
    EXPECT_EQ(sent.value("message"), "See you at five");
    EXPECT_EQ(sent.value("isMe"), "1");
    // The date comes from context.now read in Kolkata: 23:30 on 7 March.
    EXPECT_EQ(sent.value("date"), "7 Mar, 2026");
    // A sent message carries the same sender as the doctor's seeded row 1.
    EXPECT_EQ(sent.value("sender"), screen->arrTextData[1].value("sender"));
    EXPECT_EQ(screen->txt_msg->text(), "");
    EXPECT_FALSE(screen->txt_msg->hasFocus()); // the keyboard goes away
    EXPECT_EQ(screen->msg, false);

    auto *cell = cellAt<ChatDetailCell>(conversation, 7);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->viewContainer->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(cell->lblContent->text(), "See you at five");
    EXPECT_EQ(cell->lblDate->text(), "7 Mar, 2026");
    // Polls for up to 3000 ms, in case the scroll to the new row is not immediate.
    EXPECT_TRUE(waitUntil([&] { return rowShowsWhole(conversation, 7); }, 3000));
}

class InternalChatInAuckland : public InternalChat {
protected:
    // Same instant as the base fixture, but in Auckland it is 07:00 on 8 March, so the sent date
    // must read the 8th.
    InternalChatInAuckland()
        : InternalChat(fixedDevice("Pacific/Auckland")) {}
};

TEST_F(InternalChatInAuckland, SentMessageIsDatedInTheDevicesTimeZone) {
    typeMessage(QStringLiteral("Running late"));
    // Return in the field sends as the button does.
    QTest::keyClick(screen->txt_msg, Qt::Key_Return);
    ASSERT_EQ(screen->arrTextData.size(), 8);
    EXPECT_EQ(screen->arrTextData.last().value("date"), "8 Mar, 2026");
}

TEST_F(InternalChat, MessageBarRisesOnlyWhileItsFieldIsEdited) {
    // Read before any keyboard notification, as the position every later check is measured
    // against.
    const int resting = barBottom();
    auto &center = NotificationCenter::defaultCenter();
    // A keyboard 352 high whose top is at 416 in the 768-high window.
    const QRect keyboard(0, 416, 1024, 352);

    // Nothing edited: the bar stays.
    center.post(Keyboard::willShow(keyboard));
    EXPECT_EQ(barBottom(), resting);

    // Another field of the screen being edited: the bar stays.
    auto *search = new QLineEdit(screen);
    search->setGeometry(360, 10, 200, 30);
    search->show();
    // The extra field is registered with the screen through setTextFieldDelegate before it is
    // edited, so it is not simply a stray widget.
    screen->setTextFieldDelegate(search);
    tap(search);
    ASSERT_TRUE(search->hasFocus());
    center.post(Keyboard::willShow(keyboard));
    // The constraint stays 0 while another field is edited, so the bar rises only for its own
    // field.
    EXPECT_EQ(screen->bottomconstraint->constant(), 0);
    EXPECT_EQ(barBottom(), resting);

    // The message field: up by 336 whatever the keyboard's height.
    tap(screen->txt_msg);
    EXPECT_EQ(screen->msg, true);
    // A 200-high keyboard still gives -336, so the rise does not depend on the keyboard's height.
    center.post(Keyboard::willShow(QRect(0, 568, 1024, 200)));
    EXPECT_EQ(screen->bottomconstraint->constant(), -336);
    // The constraint changes at once, but the bar moves only after layout, so the test polls for
    // its position.
    EXPECT_TRUE(waitUntil([&] { return barBottom() == resting - 336; }));

    center.post(Keyboard::willHide(keyboard));
    // willHide puts the constraint back to 0 whatever rectangle it carries.
    EXPECT_EQ(screen->bottomconstraint->constant(), 0);
    EXPECT_TRUE(waitUntil([&] { return barBottom() == resting; }));
}

TEST_F(InternalChat, ChoosingAColleagueEndsEditing) {
    tap(screen->txt_msg);
    ASSERT_TRUE(screen->txt_msg->hasFocus());
    // Tapping row 1 of the colleague list ends editing of the message field and clears msg.
    tap(cellAt<chatHistoryTVCell>(screen->chatListTableView, 1));
    EXPECT_FALSE(screen->txt_msg->hasFocus());
    EXPECT_EQ(screen->msg, false);
    // Choosing a colleague leaves the seeded conversation of 7 rows as it was.
    EXPECT_EQ(screen->tbl_chatDetail->numberOfRows(0), 7); // the conversation stays
}

// A plain test with no fixture, so both screens use internalChatVC's default constructor.
TEST(InternalChatScreen, SentMessagesAreGoneWhenTheScreenIsMadeAgain) {
    {
        auto *first = new internalChatVC;
        // The first screen's window lives only inside this block and is destroyed at its end.
        ScreenInWindow shown(first);
        first->txt_msg->setText(QStringLiteral("Lunch?"));
        // sendMessage is called directly with a null sender and no tap, and it still appends the
        // typed text.
        first->sendMessage(nullptr);
        ASSERT_EQ(first->arrTextData.size(), 8);
    }
    auto *again = new internalChatVC;
    ScreenInWindow shown(again);
    // The new screen starts again from the 7 seeded messages; the first screen's eighth is not
    // kept.
    EXPECT_EQ(again->arrTextData.size(), 7);
}

} // namespace
} // namespace vendara::test
