/*
 * Builds the letterhead as a white widget with three centred, palette-coloured labels stacked over
 * a 2-pixel tinted rule. The caller owns the result, through `parent` or directly.
 */
#include "views/LetterheadView.h"

#include "platform/ui/Theme.h"
#include "views/PaletteColours.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vendara {

QWidget *makeLetterheadView(const QString &clinicName, const QString &clinicAddress,
                            const QString &clinicContact, QWidget *parent) {
    auto *view = new QWidget(parent);
    fillPaletteBackground(view, Qt::white);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->setSpacing(2);
    QLabel *name = makePaletteLabel(view, 24, true, Theme::tintDark());
    name->setText(clinicName);
    name->setAlignment(Qt::AlignCenter);
    QLabel *address = makePaletteLabel(view, 14, false, Theme::secondaryLabel());
    address->setText(clinicAddress);
    address->setAlignment(Qt::AlignCenter);
    // Only the address wraps; a long name or contact stays on one line.
    address->setWordWrap(true);
    QLabel *contact = makePaletteLabel(view, 14, false, Theme::secondaryLabel());
    contact->setText(clinicContact);
    contact->setAlignment(Qt::AlignCenter);
    auto *rule = new QWidget(view);
    rule->setFixedHeight(2);
    fillPaletteBackground(rule, Theme::tint());
    layout->addWidget(name);
    layout->addWidget(address);
    layout->addWidget(contact);
    // With the layout's 2-point spacing on each side of this spacer, the contact and the rule end
    // up 12 apart.
    layout->addSpacing(8);
    layout->addWidget(rule);
    return view;
}

} // namespace vendara
