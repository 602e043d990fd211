#pragma once

#include <QStringList>

namespace vendara {

// The clinic's case categories; the code of a category is its index.
inline QStringList appointmentCategoryNames() {
    return {QStringLiteral("General"),      QStringLiteral("Orthopaedic"),
            QStringLiteral("Neurological"), QStringLiteral("Sports Injury"),
            QStringLiteral("Paediatric"),   QStringLiteral("Post-operative")};
}

} // namespace vendara
