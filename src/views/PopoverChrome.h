#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace vendara {

// The look shared by the popovers of the screens: a title bar with a cancelling and a confirming
// button, and their fonts and colours.
QWidget *popoverTitleBar(const QString &title, QPushButton *cancel, QPushButton *confirm,
                         QWidget *parent);
QPushButton *popoverButton(const QString &title, bool prominent);
QLabel *popoverCaption(const QString &text);

} // namespace vendara
