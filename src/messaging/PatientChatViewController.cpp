/*
 * Lays out the patient list column beside a `ChatPane` for the first patient. Two closure-based
 * table sources feed the tables from `nameArray` and `messagesArray`: list rows have a fixed
 * height, and message rows are sized automatically. Keyboard observers are added when the screen
 * appears and removed when it disappears or is destroyed; they raise and lower the pane's message
 * bar. `viewDidLoad` loads both tables, and `viewDidAppear` scrolls the conversation to its newest
 * message the first time.
 */
#include "messaging/PatientChatViewController.h"

#include "messaging/ChatListCell.h"
#include "messaging/ChatPane.h"
#include "messaging/ChatSamples.h"
#include "messaging/MessageCell.h"
#include "platform/base/Console.h"
#include "platform/ui/KeyboardNotifications.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace vendara {

namespace {
// Every list row's fallback picture is the first patient's picture, or "PlaceHolder" when the list
// is empty or that patient has none.
QString defaultPicture(const QList<nameObject> &patients) {
    return patients.isEmpty()
               ? QStringLiteral("PlaceHolder")
               : patients.first().patientProfileImage.value_or(QStringLiteral("PlaceHolder"));
}
} // namespace

PatientChatViewController::PatientChatViewController(QWidget *parent)
    : ViewController(parent)
    , chatListTableView(new TableView)
    , messagesTableView(new TableView)
    , nameArray(ChatSamples::patients())
    , messagesArray(ChatSamples::patientConversation()) {
    setObjectName(QStringLiteral("PatientChatViewController"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ChatPane::listColumn(tr("Patients"), chatListTableView));
    // The conversation is the first patient's.
    const nameObject &with = nameArray.first();
    m_pane =
        new ChatPane(with.patientProfileImage.value_or(QString()),
                     with.patientName.value_or(QString()), tr("Patient"), messagesTableView,
                     {QStringLiteral("messageBar"), tr("Type a message"), "messageField"}, this);
    // A borrowed pointer into the pane, which owns the constraint; it stays valid while the pane
    // exists.
    textFieldBottonConstraint = m_pane->barBottom();
    layout->addWidget(m_pane, 1);

    m_listSource.rowHeight = ChatListCell::RowHeight;
    // The count is read on each call, so `reloadData` always sees the array's current size.
    m_listSource.rowCount = [this] { return int(nameArray.size()); };
    m_listSource.rowCell = [this](int row) { return chatListCell(row); };
    m_listSource.attach(chatListTableView);
    // Unlike the list's fixed 76-pixel rows, message rows vary with the length of their text.
    m_messageSource.rowHeight = TableViewDataSource::AutomaticDimension;
    m_messageSource.rowCount = [this] { return int(messagesArray.size()); };
    m_messageSource.rowCell = [this](int row) { return messageCell(row); };
    m_messageSource.attach(messagesTableView);
}

PatientChatViewController::~PatientChatViewController() {
    // Drops every observation this controller registered, so the closures that capture `this`
    // cannot run after destruction.
    NotificationCenter::defaultCenter().removeObserver(this);
}

QLineEdit *PatientChatViewController::textField() const {
    return m_pane->field();
}

QWidget *PatientChatViewController::messageBar() const {
    return m_pane->messageBar();
}

void PatientChatViewController::viewDidLoad() {
    chatListTableView->setTableFooterView(new QWidget);
    chatListTableView->reloadData();
    messagesTableView->reloadData();
}

void PatientChatViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Once each, however often the screen appears.
    center.removeObserver(this);
    center.addObserver(this, Keyboard::WillShowNotification,
                       [this](const Notification &n) { keyboardWillShowWithNotification(n); });
    center.addObserver(this, Keyboard::WillHideNotification,
                       [this](const Notification &n) { keyboardWillHideWithNotification(n); });
}

void PatientChatViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The conversation opens at its newest message.
    m_pane->showLatestOnce();
}

void PatientChatViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this, Keyboard::WillShowNotification);
    center.removeObserver(this, Keyboard::WillHideNotification);
}

void PatientChatViewController::keyboardWillShowWithNotification(const Notification &notification) {
    // The keyboard's final height becomes the constraint's constant; for example, a 300-pixel
    // keyboard gives `raiseMessageBar(300)`.
    const int height = Keyboard::frameEnd(notification).height();
    Console::line(QString::number(height));
    m_pane->raiseMessageBar(height);
}

void PatientChatViewController::keyboardWillHideWithNotification(const Notification &) {
    m_pane->lowerMessageBar();
}

QWidget *PatientChatViewController::chatListCell(int row) {
    // The cast yields null when the table has no spare cell. The new cell is tagged with the
    // identifier so the table can hand it back later.
    auto *cell = qobject_cast<ChatListCell *>(
        chatListTableView->dequeueReusableCell(ChatListCell::ReuseIdentifier));
    if (!cell) {
        cell = new ChatListCell;
        TableView::setReuseIdentifier(cell, ChatListCell::ReuseIdentifier);
    }
    // The fallback picture is recomputed from the whole list for each row.
    cell->configure(nameArray.at(row), defaultPicture(nameArray));
    return cell;
}

QWidget *PatientChatViewController::messageCell(int row) {
    const messageObject &message = messagesArray.at(row);
    // An absent `senderId` compares unequal to "0" and so gets the receiver bubble; "0" gets the
    // sender bubble on the left.
    const QString identifier = message.senderId == QStringLiteral("0")
                                   ? MessageCell::SenderIdentifier
                                   : MessageCell::ReceiverIdentifier;
    // Cells are dequeued per identifier, so a reused cell already has the right colours and side
    // for this message.
    auto *cell = qobject_cast<MessageCell *>(messagesTableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new MessageCell(identifier);
        TableView::setReuseIdentifier(cell, identifier);
    }
    cell->configure(message);
    return cell;
}

} // namespace vendara
