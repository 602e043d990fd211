#pragma once

#include <QFont>

class QLabel;
class QWidget;

namespace vendara {

// A label in the app's type at `pixelSize`, coloured by the style sheet's text look `look`
// ("labelText", "secondaryText", "tintText"...).
QLabel *styledLabel(int pixelSize, QFont::Weight weight, const char *look,
                    QWidget *parent = nullptr);

// A small spaced caption over a value ("DUE", "TIME"), in the secondary text colour; shown in
// capitals with QFont::AllUppercase while its text keeps its own case.
QLabel *captionLabel(int pixelSize, QWidget *parent = nullptr,
                     QFont::Capitalization capitalization = QFont::MixedCase);

} // namespace vendara
