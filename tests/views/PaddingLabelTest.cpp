/*
 * Checks that PaddingLabel adds 5 points above and 5 below its text. Its natural size grows by 10
 * in height, its text rectangle is inset by 5 at top and bottom, and its text draws 5 rows lower
 * than in an otherwise identical QLabel.
 */
#include "views/PaddingLabel.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vendara;

TEST(PaddingLabel, NaturalSizeGrowsByTheInsets) {
    EXPECT_EQ(PaddingLabel::intrinsicSize(QSize(100, 20)), QSize(100, 30));
    EXPECT_EQ(PaddingLabel::textRect(QRect(0, 0, 100, 30)), QRect(0, 5, 100, 20));
    for (const char *text : {"Fever", "Pain in the lower back", "x"}) {
        QLabel plain(QString::fromLatin1(text));
        PaddingLabel padded(QString::fromLatin1(text));
        EXPECT_EQ(padded.sizeHint(), plain.sizeHint() + QSize(0, 10)) << text;
    }
}

namespace {
// The first row from the top with a dark pixel.
int firstInkRow(QWidget &widget) {
    // This lays the widget out and polishes it without opening a visible window, so grab() renders
    // the real contents.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    QImage image = widget.grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                return y;
            }
        }
    }
    // -1 means no dark pixel was found, which the caller asserts against.
    return -1;
}
} // namespace

TEST(PaddingLabel, DrawsItsText5PointsBelowItsTop) {
    const QString text = QStringLiteral("Hallux valgus");
    QLabel plain(text);
    PaddingLabel padded(text);
    for (QLabel *label : {&plain, static_cast<QLabel *>(&padded)}) {
        // Both labels get the same alignment, colours and size, so only the padding can move the
        // text.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setStyleSheet(QStringLiteral("background: white; color: black;"));
        label->resize(200, 40);
    }
    const int plainRow = firstInkRow(plain);
    ASSERT_GE(plainRow, 0);
    EXPECT_EQ(firstInkRow(padded), plainRow + 5);
}
