#pragma once

#include "casesheet/CaseSheetCells.h"
#include "casesheet/EstimateFigures.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

namespace vendara {

// Everything the estimate sheet writes, worked out before any row is made.
struct EstimateSheetContent {
    CaseSheetLetterhead letterhead;
    QString date;           // today, in the device's way
    QString patientName;    // empty when unknown
    QString patientSummary; // "Female, 42 Years"
    QString patientId;      // the id the patient sees
    QStringList treatments; // the diagnoses, in order
    EstimateFigures figures;
    EstimateTexts texts;
};

// The sheet's rows, one per prototype "indexPath0" to "indexPath5": letterhead and title,
// patient, treatments, sums, the note that an estimate is not a bill, signature.
constexpr int EstimateRowCount = 6;
QWidget *makeEstimateRow(int row, const EstimateSheetContent &content, QWidget *parent = nullptr);

} // namespace vendara
