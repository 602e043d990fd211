// A prescription row printed from its labels (what the case sheet prints by the hundred) is
// as high as its layout makes it and looks as the widget draws itself.

#include "views/prescriptionCell.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vendara;

namespace {

struct RowCase {
    const char *name;
    bool title;
    const char *drug;
    const char *evening;
    const char *course;
    int width;
};

const RowCase Rows[] = {
    {"Title", true, "", "", "", 744},
    {"OneLine", false, "Paracetamol 500 mg", "½", "5 days", 744},
    {"NameWrapsOverLines", false, "Thiocolchicoside 4 mg with a long name that wraps over lines",
     "1", "14 days", 744},
    {"EmptyCounts", false, "Diclofenac gel", "", "", 744},
    {"NarrowRowWrapsTheCourse", false, "Pregabalin 75 mg", "1", "Three weeks then review", 400},
};

class PrescriptionCellPrint : public ::testing::TestWithParam<RowCase> {};

// The row drawn on white: through the widget machinery, or painted from its labels.
QImage drawn(prescriptionCell &cell, bool printed) {
    QImage image(cell.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (printed) {
        cell.paintPrinted(painter);
    } else {
        cell.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return image;
}

} // namespace

TEST_P(PrescriptionCellPrint, MeasuresAndPaintsAsItsLayoutDoes) {
    const RowCase &c = GetParam();
    // One cell configured for another drug first, as the printed sheet reuses it.
    prescriptionCell cell;
    cell.configureRow(1, QStringLiteral("Methylcobalamin 1500 mcg"), QStringLiteral("1"),
                      QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"),
                      QStringLiteral("After food"), QStringLiteral("5 days"));
    const int firstHeight = cell.printedHeight(c.width);
    if (c.title) {
        cell.configureTitleRow();
    } else {
        cell.configureRow(7, QString::fromUtf8(c.drug), QStringLiteral("1"), QStringLiteral("0"),
                          QString::fromUtf8(c.evening), QStringLiteral("0"),
                          QStringLiteral("After food"), QString::fromUtf8(c.course));
    }
    const int height = cell.printedHeight(c.width);

    // A fresh cell laid out by its own layout is the reference.
    prescriptionCell reference;
    if (c.title) {
        reference.configureTitleRow();
    } else {
        reference.configureRow(7, QString::fromUtf8(c.drug), QStringLiteral("1"),
                               QStringLiteral("0"), QString::fromUtf8(c.evening),
                               QStringLiteral("0"), QStringLiteral("After food"),
                               QString::fromUtf8(c.course));
    }
    ASSERT_TRUE(reference.hasHeightForWidth());
    EXPECT_EQ(height, reference.heightForWidth(c.width));
    if (QString::fromUtf8(c.name) == QStringLiteral("NameWrapsOverLines")) {
        EXPECT_GT(height, firstHeight); // the wrapped name was measured, not the last drug
    }

    cell.setFixedSize(c.width, height);
    reference.setFixedSize(c.width, height);
    const QImage printed = drawn(cell, true);
    const QImage shown = drawn(reference, false);
    EXPECT_EQ(printed, shown);
    // Something was drawn: the serial number or the title.
    bool ink = false;
    for (int y = 0; y < printed.height() && !ink; ++y) {
        for (int x = 0; x < 60 && !ink; ++x) {
            ink = qGray(printed.pixel(x, y)) < 128;
        }
    }
    EXPECT_TRUE(ink);
}

INSTANTIATE_TEST_SUITE_P(Rows, PrescriptionCellPrint, ::testing::ValuesIn(Rows),
                         [](const auto &info) { return std::string(info.param.name); });
