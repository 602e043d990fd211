/*
 * Builds labels in the theme's font with a style-sheet look. captionLabel starts from styledLabel
 * and then edits a copy of its font, since a QFont is a value and must be set back on the label.
 */
#include "views/StyledLabel.h"

#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QLabel>

namespace vendara {

QLabel *styledLabel(int pixelSize, QFont::Weight weight, const char *look, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setFont(Theme::font(pixelSize, weight));
    Style::setLook(label, look);
    return label;
}

QLabel *captionLabel(int pixelSize, QWidget *parent, QFont::Capitalization capitalization) {
    QLabel *caption = styledLabel(pixelSize, QFont::DemiBold, "secondaryText", parent);
    QFont font = caption->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    font.setCapitalization(capitalization);
    caption->setFont(font);
    return caption;
}

} // namespace vendara
