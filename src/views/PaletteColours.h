#pragma once

class QColor;
class QLabel;
class QWidget;

namespace vendara {

// Colours set in a widget's own palette rather than by the style sheet, for views that are also
// drawn onto printed pages (letterhead, case sheet rows) and must look the same there.

// A label of `pixelSize` (bold or not) whose text is `colour`.
QLabel *makePaletteLabel(QWidget *parent, int pixelSize, bool bold, const QColor &colour);

// Fills `widget`'s background with `colour`.
void fillPaletteBackground(QWidget *widget, const QColor &colour);

} // namespace vendara
