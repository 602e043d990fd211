#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace vendara {

class ImageView;
class TableView;

// Pieces both chat screens are built of.
namespace ChatPane {

inline constexpr int ListWidth = 340;

// A list of people on white under a title, without separators below the last row.
QWidget *listColumn(const QString &title, TableView *list);
// The bar over a conversation: who it is with.
QWidget *conversationHeader(const QString &picture, const QString &name, const QString &detail);
// A conversation's table on the conversation grey, without separators.
void styleConversation(TableView *conversation);
// The conversation scrolled to its newest message.
void showLatest(TableView *conversation);
// Whether the conversation is scrolled to its end.
bool showsLatest(TableView *conversation);
// An empty view `height` high (a table's header or footer that only makes room).
QWidget *gap(int height);

} // namespace ChatPane

} // namespace vendara
