#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace vendara {

// The paging bar both calendar pages share: a button each side of a title.
QPushButton *pagingButton(const QString &text, QWidget *parent);
QLabel *pagingTitleLabel(QWidget *parent);

} // namespace vendara
