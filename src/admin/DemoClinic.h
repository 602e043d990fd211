#pragma once

#include "model/Document.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace vendara {

// The demo clinic: a day of appointments around `now`, the clinical catalogs and the
// doctor document. Our own invented people and data.
struct DemoDocument {
    DocumentRef ref;
    Value::Map fields;
};

struct DemoClinic {
    // Appointments all fall on the local day of `now`, half an hour apart within the clinic's
    // hours; the day's first ones are done or missed, the middle ones waiting or in
    // consultation, the last ones booked.
    static std::vector<DemoDocument> appointments(const QDateTime &now, const QString &photoDir);
    // The catalogs from our resources; `error` set when a resource is damaged.
    static std::vector<DemoDocument> catalogs(QString *error);
    static DemoDocument doctor(const QString &doctorId);

    // Copies the demo portraits into `photoDir`, owner-only (folder 0700, files 0600);
    // returns false when it cannot.
    static bool installPhotos(const QString &photoDir, QString *error);
};

} // namespace vendara
