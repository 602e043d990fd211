#pragma once

#include <QString>

namespace vendara {

class Configuration;

// The clinic's letterhead, printed at the top of the clinic's documents under the logo.
struct CaseSheetLetterhead {
    QString clinicName;
    QString clinicAddress;
    QString clinicContact;
};

// From the configuration keys "clinic_name", "clinic_address" and "clinic_contact", with the
// demo clinic's when unset.
CaseSheetLetterhead letterheadFromConfiguration(const Configuration &configuration);

} // namespace vendara
