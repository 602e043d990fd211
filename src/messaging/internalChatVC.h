#pragma once

#include "messaging/ChatRecords.h"
#include "messaging/MessagingContext.h"
#include "platform/ui/ViewController.h"
#include "views/ClosureTableSource.h"

#include <QList>

#include <optional>

class QLineEdit;
class QPushButton;

namespace vendara {

class ChatPane;
class LayoutConstraint;
struct Notification;

// The clinic's internal messages: colleagues with their last message, one conversation as
// bubbles, and a message field that sends into the conversation shown. Fixed sample contents;
// a sent message stays on this screen only.
class internalChatVC : public ViewController {
    Q_OBJECT
public:
    // How far the message bar rises while its field is edited with the keyboard up.
    static constexpr double KeyboardOffset = -336;

    explicit internalChatVC(const MessagingContext &context = {}, QWidget *parent = nullptr);
    ~internalChatVC() override;

    LayoutConstraint *bottomconstraint;
    QWidget *msg_txt_view;
    QLineEdit *txt_msg;
    QList<ChatEntry> arrInternal;
    QList<ChatEntry> arrTextData;
    TableView *chatListTableView;
    TableView *tbl_chatDetail;
    // True while txt_msg is being edited.
    std::optional<bool> msg;

    QPushButton *sendButton() const { return m_sendButton; }

    // Sends the text of txt_msg into the conversation.
    void sendMessage(QObject *sender);
    void keyboardWillShowWithNotification(const Notification &notification);
    void keyboardWillHideWithNotification(const Notification &notification);
    void textFieldDidBeginEditing(QLineEdit *textField);
    void textFieldDidEndEditing(QLineEdit *textField);
    // Makes this screen the delegate of a text field: it is told when editing begins and ends.
    void setTextFieldDelegate(QLineEdit *textField);

    QWidget *chatHistoryCell(int row);
    QWidget *chatDetailCell(int row);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void endEditing();

    MessagingContext m_context;
    ClosureTableSource m_listSource;
    ClosureTableSource m_detailSource;
    ChatPane *m_pane;
    QPushButton *m_sendButton;
};

} // namespace vendara
