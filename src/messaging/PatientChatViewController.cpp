#include "messaging/PatientChatViewController.h"

#include "messaging/ChatListCell.h"
#include "messaging/ChatPane.h"
#include "messaging/ChatSamples.h"
#include "messaging/MessageCell.h"
#include "platform/base/Console.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLineEdit>
#include <QScrollBar>

namespace vendara {

namespace {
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
    , messagesArray(ChatSamples::patientConversation())
    , m_messageBar(new QFrame)
    , m_textField(new QLineEdit) {
    setObjectName(QStringLiteral("PatientChatViewController"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ChatPane::listColumn(tr("Patients"), chatListTableView));

    auto *conversation = new QWidget(this);
    conversation->setObjectName(QStringLiteral("conversation"));
    conversation->setAutoFillBackground(true);
    QPalette palette = conversation->palette();
    palette.setColor(QPalette::Window, Theme::conversationBackground());
    conversation->setPalette(palette);
    auto *column = new QVBoxLayout(conversation);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The conversation is the first patient's.
    const nameObject &with = nameArray.first();
    column->addWidget(ChatPane::conversationHeader(with.patientProfileImage.value_or(QString()),
                                                   with.patientName.value_or(QString()),
                                                   tr("Patient")));
    ChatPane::styleConversation(messagesTableView);
    column->addWidget(messagesTableView, 1);

    m_messageBar->setObjectName(QStringLiteral("messageBar"));
    m_messageBar->setFixedHeight(64);
    Style::setLook(m_messageBar, "messageBar");
    auto *bar = new QHBoxLayout(m_messageBar);
    bar->setContentsMargins(20, 11, 20, 11);
    m_textField->setPlaceholderText(tr("Type a message"));
    m_textField->setFont(Theme::font(16));
    Style::setLook(m_textField, "messageField");
    m_textField->setFixedHeight(40);
    bar->addWidget(m_textField);
    column->addWidget(m_messageBar);
    textFieldBottonConstraint = std::make_unique<LayoutConstraint>(column);
    layout->addWidget(conversation, 1);

    m_listSource.rows = [this] { return int(nameArray.size()); };
    m_listSource.cell = [this](int row) { return chatListCell(row); };
    m_listSource.height = [](int) { return qreal(ChatListCell::RowHeight); };
    chatListTableView->setDataSource(&m_listSource);
    m_messageSource.rows = [this] { return int(messagesArray.size()); };
    m_messageSource.cell = [this](int row) { return messageCell(row); };
    m_messageSource.height = [](int) { return TableViewDataSource::AutomaticDimension; };
    messagesTableView->setDataSource(&m_messageSource);
}

PatientChatViewController::~PatientChatViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void PatientChatViewController::viewDidLoad() {
    chatListTableView->setTableFooterView(new QWidget);
    messagesTableView->setTableFooterView(ChatPane::gap(10));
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
    if (!m_shownOnce) {
        m_shownOnce = true;
        layout()->activate();
        messagesTableView->parentWidget()->layout()->activate();
        ChatPane::showLatest(messagesTableView);
    }
}

void PatientChatViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this, Keyboard::WillShowNotification);
    center.removeObserver(this, Keyboard::WillHideNotification);
}

void PatientChatViewController::keyboardWillShowWithNotification(const Notification &notification) {
    const int height = Keyboard::frameEnd(notification).height();
    const bool atLatest = ChatPane::showsLatest(messagesTableView);
    textFieldBottonConstraint->setConstant(height);
    Console::line(QString::number(height));
    textFieldBottonConstraint->layoutIfNeeded();
    // The newest message stays in sight above the keyboard.
    if (atLatest) {
        ChatPane::showLatest(messagesTableView);
    }
}

void PatientChatViewController::keyboardWillHideWithNotification(const Notification &) {
    textFieldBottonConstraint->setConstant(0);
    textFieldBottonConstraint->layoutIfNeeded();
}

QWidget *PatientChatViewController::chatListCell(int row) {
    auto *cell = qobject_cast<ChatListCell *>(
        chatListTableView->dequeueReusableCell(ChatListCell::ReuseIdentifier));
    if (!cell) {
        cell = new ChatListCell;
        TableView::setReuseIdentifier(cell, ChatListCell::ReuseIdentifier);
    }
    cell->configure(nameArray.at(row), defaultPicture(nameArray));
    return cell;
}

QWidget *PatientChatViewController::messageCell(int row) {
    const messageObject &message = messagesArray.at(row);
    const QString identifier = message.senderId == QStringLiteral("0")
                                   ? MessageCell::SenderIdentifier
                                   : MessageCell::ReceiverIdentifier;
    auto *cell = qobject_cast<MessageCell *>(messagesTableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new MessageCell(identifier);
        TableView::setReuseIdentifier(cell, identifier);
    }
    cell->configure(message);
    return cell;
}

} // namespace vendara
