#include "messaging/ChatPane.h"

#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ThinScrollBar.h"
#include "platform/ui/lists/TableView.h"
#include "views/StyledLabel.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>

namespace vendara::ChatPane {

QWidget *listColumn(const QString &title, TableView *list) {
    auto *column = new QFrame;
    column->setObjectName(QStringLiteral("chatListColumn"));
    column->setFixedWidth(ListWidth);
    Style::setLook(column, "chatListColumn");
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 1, 0);
    layout->setSpacing(0);
    QLabel *heading = styledLabel(22, QFont::Bold, "labelText", column);
    heading->setText(title);
    heading->setContentsMargins(16, 18, 16, 10);
    layout->addWidget(heading);
    list->setFrameShape(QFrame::NoFrame);
    thinScrollBar(list);
    list->setTableFooterView(new QWidget);
    layout->addWidget(list, 1);
    return column;
}

QWidget *conversationHeader(const QString &picture, const QString &name, const QString &detail) {
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("conversationHeader"));
    header->setFixedHeight(68);
    Style::setLook(header, "conversationHeader");
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 0, 20, 1);
    row->setSpacing(12);
    auto *photo = new ImageView(Assets::image(picture, QStringLiteral("PlaceHolder")), header);
    photo->setContentMode(ImageView::ContentMode::AspectFill);
    photo->setFixedSize(42, 42);
    photo->setCornerRadius(photo->height() / 2.0);
    row->addWidget(photo);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    QLabel *title = styledLabel(17, QFont::DemiBold, "labelText", header);
    title->setText(name);
    texts->addWidget(title);
    QLabel *subtitle = styledLabel(13, QFont::Normal, "secondaryText", header);
    subtitle->setText(detail);
    texts->addWidget(subtitle);
    texts->addStretch();
    row->addLayout(texts, 1);
    return header;
}

void showLatest(TableView *conversation) {
    // To the very end: the last row and the room below it.
    conversation->verticalScrollBar()->setValue(conversation->verticalScrollBar()->maximum());
}

bool showsLatest(TableView *conversation) {
    const int last = conversation->numberOfRows(0) - 1;
    if (last < 0) {
        return true;
    }
    const QRect frame = conversation->rectForRow({0, last});
    return frame.bottom() <
           conversation->verticalScrollBar()->value() + conversation->viewport()->height();
}

void styleConversation(TableView *conversation) {
    thinScrollBar(conversation);
    conversation->setFrameShape(QFrame::NoFrame);
    conversation->setSeparatorsVisible(false);
    conversation->setRowBackground(Qt::transparent);
    QPalette palette = conversation->palette();
    palette.setColor(QPalette::Window, Theme::conversationBackground());
    conversation->setPalette(palette);
    // Room above the first bubble.
    conversation->setTableHeaderView(gap(10));
}

QWidget *gap(int height) {
    auto *gap = new QWidget;
    auto *layout = new QVBoxLayout(gap);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(height);
    return gap;
}

} // namespace vendara::ChatPane
