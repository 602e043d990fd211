#pragma once

#include <QString>

class QWidget;

namespace vendara {

// The clinic's letterhead block: its name, address and contact centred over a rule.
QWidget *makeLetterheadView(const QString &clinicName, const QString &clinicAddress,
                            const QString &clinicContact, QWidget *parent = nullptr);

} // namespace vendara
