#pragma once

class QPainter;

namespace vendara {

// A view that paints itself onto a printed page at its current size, as it shows on screen,
// without going through the widget painting machinery: for rows printed by the hundred.
// PdfDocument::drawWidget uses it when the widget has it.
class PrintedView {
public:
    virtual ~PrintedView() = default;
    virtual void paintPrinted(QPainter &painter) = 0;
};

} // namespace vendara
