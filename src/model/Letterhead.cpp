/*
 * Builds the clinic letterhead from three configuration values, each falling back to the demo
 * clinic's own text when its key is not set.
 */
#include "model/Letterhead.h"

#include "model/Configuration.h"

namespace vendara {

CaseSheetLetterhead letterheadFromConfiguration(const Configuration &configuration) {
    // The braces fill the struct in its declared order: name, address, then contact.
    return {configuration.value(QStringLiteral("clinic_name"),
                                QStringLiteral("Riverside Therapy Clinic")),
            configuration.value(QStringLiteral("clinic_address"),
                                QStringLiteral("14 Lake View Road, Indiranagar, Bengaluru 560038")),
            configuration.value(QStringLiteral("clinic_contact"),
                                QStringLiteral("+91 80 4123 5678 · care@riverside-therapy.in"))};
}

} // namespace vendara
