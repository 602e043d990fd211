#pragma once

#include "model/SampleRecords.h"
#include "platform/ui/Image.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <vector>

class QWidget;

namespace vendara {

// The exercise plan as a handout the patient takes home: the clinic's logo and letterhead,
// the patient and the day, then each exercise with its picture, its name and room to write
// the sets and repetitions in. A4 pages; the text stays text.
struct ExercisePlanHandout {
    static constexpr QSizeF PageSize{595, 842}; // A4 in points
    static constexpr qreal Margin = 40;
    static constexpr qreal RowHeight = 96;

    QString patientName;
    QString dateText; // as shown, e.g. "13 Dec 2026"
    std::vector<exerciseObjectRef> plan;
    QWidget *letterhead = nullptr; // drawn under the logo; not owned
    Image logo;

    QByteArray createPdf() const;
    // Pages the plan takes.
    int pageCount() const;
    // "<appointment id>-exercise-plan.pdf" when the id is a plain identifier (letters,
    // digits, "-" and "_"); empty otherwise, and nothing is filed.
    static QString objectName(const QString &appointmentId);
};

} // namespace vendara
