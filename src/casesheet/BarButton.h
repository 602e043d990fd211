#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace vendara {

// A text button of the case sheet screens' navigation bar (Back, Print, Done): flat, in the
// tint, with the style sheet's "caseSheetBarButton" look.
QPushButton *barButton(const QString &text, QWidget *parent);

} // namespace vendara
