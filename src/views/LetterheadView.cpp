#include "LetterheadView.h"

#include "platform/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vendara {

namespace {
QLabel *makeLabel(QWidget *parent, int pixelSize, bool bold, const QColor &colour) {
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

void setBackground(QWidget *widget, const QColor &colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}
} // namespace

QWidget *makeLetterheadView(const QString &clinicName, const QString &clinicAddress,
                            const QString &clinicContact, QWidget *parent) {
    auto *view = new QWidget(parent);
    setBackground(view, Qt::white);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->setSpacing(2);
    QLabel *name = makeLabel(view, 24, true, Theme::tintDark());
    name->setText(clinicName);
    name->setAlignment(Qt::AlignCenter);
    QLabel *address = makeLabel(view, 14, false, Theme::secondaryLabel());
    address->setText(clinicAddress);
    address->setAlignment(Qt::AlignCenter);
    address->setWordWrap(true);
    QLabel *contact = makeLabel(view, 14, false, Theme::secondaryLabel());
    contact->setText(clinicContact);
    contact->setAlignment(Qt::AlignCenter);
    auto *rule = new QWidget(view);
    rule->setFixedHeight(2);
    setBackground(rule, Theme::tint());
    layout->addWidget(name);
    layout->addWidget(address);
    layout->addWidget(contact);
    layout->addSpacing(8);
    layout->addWidget(rule);
    return view;
}

} // namespace vendara
