#pragma once

#include <QWidget>

#include <memory>

class QFrame;
class QLineEdit;

namespace vendara {

class LayoutConstraint;
class TableView;

// The conversation column both chat screens show beside their list: who the conversation is
// with, its bubbles on the conversation grey, and under them the message bar with its field,
// which rises above the on-screen keyboard. The static functions are the other pieces both
// chats are built of.
class ChatPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int ListWidth = 340;

    // What tells the two chats' message bars apart.
    struct Bar {
        QString name;
        QString placeholder;
        const char *fieldLook;
        // The keyboard constraint's sign: how its constant opens the gap below the bar.
        int keyboardSign = 1;
    };

    // `conversation` is the conversation's table; the pane keeps it.
    ChatPane(const QString &picture, const QString &name, const QString &detail,
             TableView *conversation, const Bar &bar, QWidget *parent = nullptr);
    ~ChatPane() override;

    QFrame *messageBar() const { return m_bar; }
    QLineEdit *field() const { return m_field; }
    // The gap under the message bar that the keyboard opens.
    LayoutConstraint *barBottom() const { return m_barBottom.get(); }
    // Adds a control at the bar's trailing end.
    void addToBar(QWidget *control);

    // Moves the bar by the keyboard constraint's `constant`; a conversation showing its newest
    // message keeps it in sight.
    void raiseMessageBar(double constant);
    void lowerMessageBar();
    // The first time the pane is shown: scrolled to the newest message.
    void showLatestOnce();

    // A list of people on white under a title, without separators below the last row.
    static QWidget *listColumn(const QString &title, TableView *list);
    // The bar over a conversation: who it is with.
    static QWidget *conversationHeader(const QString &picture, const QString &name,
                                       const QString &detail);
    // A conversation's table on the conversation grey, without separators.
    static void styleConversation(TableView *conversation);
    // The conversation scrolled to its newest message.
    static void showLatest(TableView *conversation);
    // Whether the conversation is scrolled to its end.
    static bool showsLatest(TableView *conversation);
    // An empty view `height` high (a table's header or footer that only makes room).
    static QWidget *gap(int height);

private:
    TableView *m_conversation;
    QFrame *m_bar;
    QLineEdit *m_field;
    std::unique_ptr<LayoutConstraint> m_barBottom;
    bool m_shownOnce = false;
};

} // namespace vendara
