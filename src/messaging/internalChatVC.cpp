/*
 * Runs the internal chat screen: a colleague list on the left and, on the right, a pane holding
 * the first colleague's conversation and a message bar with a Send button. Two closure-based table
 * sources feed the list and the conversation from the sample lists held on the screen, and
 * selecting a row in either ends editing. Focus events on the message field set msg, which the
 * keyboard notifications read to raise or lower the bar. Sending appends to arrTextData, reloads
 * the conversation and scrolls to its end on the next main-queue turn.
 */
#include "messaging/internalChatVC.h"

#include "messaging/ChatDetailCell.h"
#include "messaging/ChatPane.h"
#include "messaging/ChatSamples.h"
#include "messaging/chatHistoryTVCell.h"
#include "platform/base/MainQueue.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vendara {

namespace {
const QString DefaultPicture = QStringLiteral("PlaceHolder");

QColor receivedBubble() {
    // The background of received bubbles; sent ones are white.
    return QColor::fromRgbF(0, 122 / 255.0, 1.0);
}
} // namespace

internalChatVC::internalChatVC(const MessagingContext &context, QWidget *parent)
    : ViewController(parent)
    , arrInternal(ChatSamples::colleagues())
    , arrTextData(ChatSamples::colleagueConversation())
    , chatListTableView(new TableView)
    , tbl_chatDetail(new TableView)
    , m_context(context)
    , m_sendButton(new QPushButton(tr("Send"))) {
    setObjectName(QStringLiteral("internalChatVC"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ChatPane::listColumn(tr("Colleagues"), chatListTableView));
    // The conversation is the first colleague's.
    const ChatEntry &with = arrInternal.first();
    m_pane = new ChatPane(
        with.value(QStringLiteral("image")), with.value(QStringLiteral("name")), tr("Colleague"),
        tbl_chatDetail,
        {QStringLiteral("msg_txt_view"), tr("Write a message"), "internalMessageField", -1}, this);
    msg_txt_view = m_pane->messageBar();
    txt_msg = m_pane->field();
    bottomconstraint = m_pane->barBottom();
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    m_sendButton->setCursor(Qt::PointingHandCursor);
    m_sendButton->setFixedSize(88, 40);
    m_sendButton->setFont(Theme::font(16, QFont::DemiBold));
    Style::setLook(m_sendButton, "sendButton");
    m_pane->addToBar(m_sendButton);
    layout->addWidget(m_pane, 1);

    // Both send paths pass their own sender, which sendMessage does not use.
    connect(m_sendButton, &QPushButton::clicked, this, [this] { sendMessage(m_sendButton); });
    // The return key sends as the button does.
    connect(txt_msg, &QLineEdit::returnPressed, this, [this] { sendMessage(txt_msg); });

    m_listSource.rowHeight = chatHistoryTVCell::RowHeight;
    m_listSource.rowCount = [this] { return int(arrInternal.size()); };
    m_listSource.rowCell = [this](int row) { return chatHistoryCell(row); };
    m_listSource.selected = [this](int) { endEditing(); };
    // Conversation rows size to their content, while list rows have the cell's fixed height.
    m_detailSource.rowHeight = TableViewDataSource::AutomaticDimension;
    m_detailSource.rowCount = [this] { return int(arrTextData.size()); };
    m_detailSource.rowCell = [this](int row) { return chatDetailCell(row); };
    m_detailSource.selected = [this](int) { endEditing(); };
}

internalChatVC::~internalChatVC() {
    // Removes the keyboard observers added in viewDidLoad, whose closures capture this.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void internalChatVC::viewDidLoad() {
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, Keyboard::WillShowNotification,
                       [this](const Notification &n) { keyboardWillShowWithNotification(n); });
    center.addObserver(this, Keyboard::WillHideNotification,
                       [this](const Notification &n) { keyboardWillHideWithNotification(n); });
    // The sources are attached here, after the constructor set their closures and before the first
    // reloadData.
    m_listSource.attach(chatListTableView);
    m_detailSource.attach(tbl_chatDetail);
    chatListTableView->setTableFooterView(new QWidget);
    chatListTableView->reloadData();
    tbl_chatDetail->reloadData();
    setTextFieldDelegate(txt_msg);
    // An empty view 40 wide at the field's left: the text starts 40 points in.
    txt_msg->setTextMargins(40, 0, 0, 0);
}

void internalChatVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The conversation opens at its newest message.
    m_pane->showLatestOnce();
}

void internalChatVC::setTextFieldDelegate(QLineEdit *textField) {
    textField->installEventFilter(this);
}

bool internalChatVC::eventFilter(QObject *watched, QEvent *event) {
    if (auto *field = qobject_cast<QLineEdit *>(watched)) {
        if (event->type() == QEvent::FocusIn) {
            textFieldDidBeginEditing(field);
        } else if (event->type() == QEvent::FocusOut) {
            textFieldDidEndEditing(field);
        }
    }
    // The event is passed on and never consumed, so the field still takes and loses focus
    // normally.
    return ViewController::eventFilter(watched, event);
}

void internalChatVC::textFieldDidBeginEditing(QLineEdit *textField) {
    // Only focus on txt_msg sets msg to true; focus on any other field sets it to false.
    msg = textField == txt_msg;
}

void internalChatVC::textFieldDidEndEditing(QLineEdit *) {
    msg = false;
}

void internalChatVC::keyboardWillShowWithNotification(const Notification &) {
    // An unset msg counts as false, so the bar stays down until the field has had focus.
    if (msg.value_or(false)) {
        m_pane->raiseMessageBar(KeyboardOffset);
    }
}

void internalChatVC::keyboardWillHideWithNotification(const Notification &) {
    // The bar is lowered whatever msg holds, so it always returns to its place.
    m_pane->lowerMessageBar();
}

void internalChatVC::sendMessage(QObject *) {
    const QString text = txt_msg->text();
    // Only a fully empty field is ignored; text made only of spaces is still sent.
    if (text.isEmpty()) {
        return;
    }
    const DateFormatter format(QStringLiteral("d MMM, yyyy"), m_context.locale, m_context.timeZone);
    // isMe "1" makes chatDetailCell draw the message as sent. The date is formatted as day, short
    // month and year in the context's locale and zone, from the context's clock.
    arrTextData.append({{QStringLiteral("message"), text},
                        {QStringLiteral("isMe"), QStringLiteral("1")},
                        {QStringLiteral("date"), format.string(m_context.currentInstant())},
                        {QStringLiteral("sender"), ChatSamples::doctorDisplayName()}});
    txt_msg->clear();
    tbl_chatDetail->reloadData();
    // The scroll waits for the next main-queue turn so that it sees the rows the reload just
    // added. The row count is read at that point, and an empty table is not scrolled.
    MainQueue::post(this, [this] {
        const int last = tbl_chatDetail->numberOfRows(0) - 1;
        if (last >= 0) {
            tbl_chatDetail->scrollToRow({0, last}, TableView::ScrollPosition::Bottom, true);
        }
    });
    endEditing();
}

void internalChatVC::endEditing() {
    QWidget *focused = QApplication::focusWidget();
    // Focus is cleared only inside this screen, so a focused widget elsewhere keeps its focus.
    if (focused && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    QGuiApplication::inputMethod()->hide();
}

QWidget *internalChatVC::chatHistoryCell(int row) {
    auto *cell = qobject_cast<chatHistoryTVCell *>(
        chatListTableView->dequeueReusableCell(chatHistoryTVCell::ReuseIdentifier));
    if (!cell) {
        cell = new chatHistoryTVCell;
        TableView::setReuseIdentifier(cell, chatHistoryTVCell::ReuseIdentifier);
    }
    cell->configure(arrInternal.at(row), DefaultPicture);
    return cell;
}

QWidget *internalChatVC::chatDetailCell(int row) {
    const ChatEntry &message = arrTextData.at(row);
    // Only isMe "0" counts as received; a missing or different value is drawn as sent.
    const bool received = message.value(QStringLiteral("isMe")) == QStringLiteral("0");
    const QString identifier =
        received ? ChatDetailCell::ReceiveIdentifier : ChatDetailCell::SendIdentifier;
    const QColor bubble = received ? receivedBubble() : QColor(Qt::white);
    const QColor text = received ? QColor(Qt::white) : QColor(Qt::black);
    // Separate identifiers keep sent and received cells in separate reuse pools.
    QWidget *dequeued = tbl_chatDetail->dequeueReusableCell(identifier);
    if (!dequeued) {
        dequeued = new ChatDetailCell(identifier);
        TableView::setReuseIdentifier(dequeued, identifier);
    }
    auto *cell = qobject_cast<ChatDetailCell *>(dequeued);
    // A dequeued widget of another type is deleted, and a blank row is returned in its place.
    if (!cell) {
        delete dequeued;
        return new QWidget;
    }
    // Radius and colours are set on every use, so a reused cell carries nothing over from the
    // message it showed before.
    cell->viewContainer->setCornerRadius(10);
    cell->viewContainer->setBackgroundColor(bubble);
    for (QLabel *label : {cell->lblDate, cell->lblContent, cell->lblSender}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, text);
        label->setPalette(palette);
    }
    cell->lblDate->setText(message.value(QStringLiteral("date")));
    cell->lblContent->setText(message.value(QStringLiteral("message")));
    cell->lblSender->setText(message.value(QStringLiteral("sender")));
    // This runs after the texts are set, so the bubble is sized for this message.
    cell->layoutBubble();
    return cell;
}

} // namespace vendara
