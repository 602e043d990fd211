#pragma once

#include <QList>
#include <QSize>

class QLabel;
class QWidget;

namespace vendara {

// Lays out a chat bubble: labels stacked inside it (word-wrapped ones wrap, the others stay
// on one line), the bubble as narrow as its text allows, at one side of its row.
namespace ChatBubbleLayout {

enum class Side { Leading, Trailing };

inline constexpr int RowPadding = 6;    // above and below the bubble
inline constexpr int SideMargin = 20;   // between the bubble and the row's edge
inline constexpr int InnerPadding = 12; // between the bubble's edge and its text
inline constexpr int LineSpacing = 3;

// The widest a bubble may grow in a row of `rowWidth`.
int maxBubbleWidth(int rowWidth);
QSize bubbleSize(const QList<QLabel *> &lines, int rowWidth);
int rowHeight(const QList<QLabel *> &lines, int rowWidth);
// Sets the bubble's and its labels' geometry for a row of `rowWidth`.
void apply(QWidget *bubble, const QList<QLabel *> &lines, Side side, int rowWidth);

} // namespace ChatBubbleLayout

} // namespace vendara
