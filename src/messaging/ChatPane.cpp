/*
 * Assembles a conversation column from top to bottom: a header naming the other person, the
 * caller's table styled with 10-pixel gaps above and below the bubbles, and a 64-pixel message bar
 * holding a line edit. A `LayoutConstraint` built over that column, with the `Bar`'s sign,
 * controls the space under the bar. `raiseMessageBar` and `lowerMessageBar` change its constant,
 * and the scroll helpers keep the newest message visible. The static builders are shared pieces
 * for both chat screens, so they take the table or list to style.
 */
#include "messaging/ChatPane.h"

#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ThinScrollBar.h"
#include "platform/ui/lists/TableView.h"
#include "views/StyledLabel.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace vendara {

ChatPane::ChatPane(const QString &picture, const QString &name, const QString &detail,
                   TableView *conversation, const Bar &bar, QWidget *parent)
    : QWidget(parent)
    , m_conversation(conversation)
    , m_bar(new QFrame)
    , m_field(new QLineEdit) {
    setObjectName(QStringLiteral("conversation"));
    // Without auto-fill, the palette's window colour set below would not be painted behind the
    // pane.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::conversationBackground());
    setPalette(palette);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(conversationHeader(picture, name, detail));
    // This sets the table's header gap, and the footer gap is added next, so the bubbles get room
    // at both ends.
    styleConversation(conversation);
    // Room below the last bubble.
    conversation->setTableFooterView(gap(10));
    column->addWidget(conversation, 1);

    m_bar->setObjectName(bar.name);
    m_bar->setFixedHeight(64);
    Style::setLook(m_bar, "messageBar");
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(20, 11, 20, 11);
    row->setSpacing(12);
    m_field->setPlaceholderText(bar.placeholder);
    m_field->setFont(Theme::font(16));
    m_field->setFixedHeight(40);
    Style::setLook(m_field, bar.fieldLook);
    row->addWidget(m_field, 1);
    column->addWidget(m_bar);
    // The constraint is created only after the bar is in the column, so it works on the complete
    // layout; the pane owns it through the `unique_ptr`.
    m_barBottom = std::make_unique<LayoutConstraint>(column, bar.keyboardSign);
}

ChatPane::~ChatPane() = default;

void ChatPane::addToBar(QWidget *control) {
    // This layout is the bar's row from the constructor. The field there has a stretch of 1, so an
    // added control keeps its own size after the field at the trailing end.
    m_bar->layout()->addWidget(control);
}

void ChatPane::raiseMessageBar(double constant) {
    // Checked before the bar moves, because the shorter viewport afterwards can push the last row
    // out of view even when it was visible.
    const bool atLatest = showsLatest(m_conversation);
    m_barBottom->setConstant(constant);
    // Applied at once, so that the scroll bar's maximum already reflects the new viewport height
    // when `showLatest` runs.
    m_barBottom->layoutIfNeeded();
    if (atLatest) {
        showLatest(m_conversation);
    }
}

void ChatPane::lowerMessageBar() {
    // A constant of 0 is the bar's resting place; the scroll position is left as it is.
    m_barBottom->setConstant(0);
    m_barBottom->layoutIfNeeded();
}

void ChatPane::showLatestOnce() {
    // Only the first call scrolls, so later calls leave the user's scroll position alone.
    if (m_shownOnce) {
        return;
    }
    m_shownOnce = true;
    // Laid out first, so that the end is where the rows will be.
    if (parentWidget() && parentWidget()->layout()) {
        // The parent's layout runs first so this pane has its final size before its own layout,
        // and so the table's scroll range, is computed.
        parentWidget()->layout()->activate();
    }
    layout()->activate();
    showLatest(m_conversation);
}

QWidget *ChatPane::listColumn(const QString &title, TableView *list) {
    auto *column = new QFrame;
    column->setObjectName(QStringLiteral("chatListColumn"));
    column->setFixedWidth(ListWidth);
    Style::setLook(column, "chatListColumn");
    auto *layout = new QVBoxLayout(column);
    // The one-pixel right margin leaves a strip of the column's own look visible along its edge.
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

QWidget *ChatPane::conversationHeader(const QString &picture, const QString &name,
                                      const QString &detail) {
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("conversationHeader"));
    header->setFixedHeight(68);
    Style::setLook(header, "conversationHeader");
    auto *row = new QHBoxLayout(header);
    // The one-pixel bottom margin does the same along the header's lower edge.
    row->setContentsMargins(20, 0, 20, 1);
    row->setSpacing(12);
    // A blank or unknown picture name gets "PlaceHolder" as its fallback name.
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

void ChatPane::showLatest(TableView *conversation) {
    // To the very end: the last row and the room below it.
    conversation->verticalScrollBar()->setValue(conversation->verticalScrollBar()->maximum());
}

bool ChatPane::showsLatest(TableView *conversation) {
    // Only section 0 is consulted. With no rows, the last index is -1, and an empty conversation
    // counts as showing its end.
    const int last = conversation->numberOfRows(0) - 1;
    if (last < 0) {
        return true;
    }
    const QRect frame = conversation->rectForRow({0, last});
    // The row rectangle is compared in content coordinates. For example, a last row whose bottom
    // is 590, with a scroll value of 100 and a 500-pixel viewport, gives 590 < 600, so it is in
    // sight.
    return frame.bottom() <
           conversation->verticalScrollBar()->value() + conversation->viewport()->height();
}

void ChatPane::styleConversation(TableView *conversation) {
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

QWidget *ChatPane::gap(int height) {
    auto *gap = new QWidget;
    auto *layout = new QVBoxLayout(gap);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout's spacing alone gives the widget its height hint, since it holds no children.
    layout->addSpacing(height);
    return gap;
}

} // namespace vendara
