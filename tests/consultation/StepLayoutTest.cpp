// The steps on a 1024 x 768 tablet: the pen palette where the doctor writes, and names that
// show whole.
#include "ConsultationRig.h"
#include "consultation/AddDiagnosisViewController.h"
#include "consultation/SelectedDrugCell1.h"
#include "platform/ui/ink/ToolPicker.h"

using namespace vendara;
using namespace vendara::test;

namespace {

// Pushes the scene without animation straight onto the rig's stack, skipping the earlier steps and
// the appointment.
template <typename T> T *openStep(ConsultationRig &rig, const QString &scene) {
    auto *step = qobject_cast<T *>(rig.board.instantiateViewController(scene));
    rig.navigation->pushViewController(step, false);
    return rig.waitForTop<T>();
}

QRect rectInWindow(const QWidget *widget) {
    // Puts the widget's top-left corner in window coordinates, so rectangles under different
    // parents compare.
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Whether a word-wrapped label shows all of its text in its rectangle.
bool showsWhole(const QLabel *label) {
    // Lays the text out in the contents rectangle with the label's alignment plus word wrap; a
    // needed size larger either way means the text is cut.
    const QRect room = label->contentsRect();
    const QRect needed = label->fontMetrics().boundingRect(
        room, int(label->alignment()) | Qt::TextWordWrap, label->text());
    return needed.height() <= room.height() && needed.width() <= room.width();
}

} // namespace

TEST(DiagnosisStep, ThePenPaletteComesBackWhenTheAddDiagnosisPopupCloses) {
    // Each way of closing the popup runs on a fresh rig.
    for (const bool save : {true, false}) {
        ConsultationRig rig;
        auto *step = openStep<DiagnosisViewController>(rig, "diagnosis");
        ASSERT_TRUE(step);
        // The demo catalogs have five regions; waiting for them means the step has loaded.
        ASSERT_TRUE(waitUntil([&] { return step->regionTableView()->rows() == 5; }));
        ToolPicker *picker = ToolPicker::sharedToolPickerForWindow(step);
        ASSERT_TRUE(picker);
        ASSERT_TRUE(waitUntil([&] { return picker->isShown(); }));

        tap(step->addDiagnosisButton());
        AddDiagnosisViewController *popup = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            popup = qobject_cast<AddDiagnosisViewController *>(step->presentedViewController());
            return popup && popup->isAppeared();
        }));
        // Picks an existing region and types a name, which gives the keyboard focus.
        tap(popup->existingRegionField());
        tapRow(popup->regionInputTableView(),
               rowWithText(popup->regionInputTableView(), QStringLiteral("Knee")));
        tap(popup->inputField(0));
        QTest::keyClicks(popup->inputField(0), QStringLiteral("Hamstring strain"));
        // Typing: the keyboard's turn, not the palette's.
        EXPECT_FALSE(picker->isShown());
        tap(save ? popup->saveButton() : popup->cancelButton());
        // After dismissal, saved or cancelled, the palette must return and the diagnosis notes
        // must regain focus.
        ASSERT_TRUE(waitUntil([&] { return !step->presentedViewController(); }));
        EXPECT_TRUE(waitUntil([&] { return picker->isShown(); })) << (save ? "saved" : "cancelled");
        EXPECT_TRUE(step->diagnosisScribbleSpace()->isFirstResponder());
    }
}

TEST(PrescriptionStep, ThePaletteStaysOverTheNotesAndTheNotesMakeRoomForIt) {
    ConsultationRig rig;
    auto *step = openStep<PrescriptionViewController>(rig, "prescription");
    ASSERT_TRUE(step);
    // The layout checks assume the rig's 1024 x 768 window.
    ASSERT_EQ(step->window()->size(), QSize(1024, 768));
    ToolPicker *picker = ToolPicker::sharedToolPickerForWindow(step);
    ASSERT_TRUE(waitUntil([&] { return picker && picker->isShown(); }));
    const QRectF covered = picker->frameObscuredInView(step->window());
    // A null rectangle would mean the palette covers nothing of the window.
    ASSERT_FALSE(covered.isNull());
    const QRect templates = rectInWindow(step->templatesTableView()->view());
    const QRect notes = rectInWindow(step->prescriptionScribbleSpace());
    EXPECT_FALSE(covered.intersects(QRectF(templates)))
        << "palette " << covered.left() << ".." << covered.right() << ", templates "
        << templates.left() << ".." << templates.right();
    EXPECT_GE(covered.left(), notes.left());
    // The +1 allows for QRect::right() being left + width - 1 while a QRectF's right is left +
    // width.
    EXPECT_LE(covered.right(), notes.right() + 1);
    // The notes' content ends above the palette: the bottom inset is the step's bottom edge
    // minus the covered rectangle's top.
    const QRectF inStep = picker->frameObscuredInView(step);
    EXPECT_EQ(step->prescriptionScribbleSpace()->contentInset(),
              QMarginsF(0, 0, 0, step->height() - inStep.top()));
}

TEST(PrescriptionStep, MedicineNamesWithTheirStrengthShowWholeInBothLists) {
    ConsultationRig rig;
    auto *step = openStep<PrescriptionViewController>(rig, "prescription");
    ASSERT_TRUE(step);
    StepTable *drugs = step->drugsTableView();
    // The demo catalog has ten drugs.
    ASSERT_TRUE(waitUntil([&] { return drugs->rows() == 10; }));
    const QStringList names{QStringLiteral("Calcium carbonate 500 mg"),
                            QStringLiteral("Thiocolchicoside 4 mg")};
    for (const QString &name : names) {
        const int row = rowWithText(drugs, name);
        ASSERT_GE(row, 0) << name.toStdString();
        auto *cell = static_cast<CatalogItemCell *>(drugs->cell(row));
        // On one line, as the other names of the list.
        const QLabel *label = cell->textLabel();
        // Less than two line spacings means one line: at an 18-pixel spacing the text must need
        // under 36 pixels.
        EXPECT_LT(label->heightForWidth(label->width()), 2 * label->fontMetrics().lineSpacing())
            << name.toStdString() << " in the medicines";
        EXPECT_TRUE(showsWhole(label)) << name.toStdString() << " in the medicines";
        // Each name is chosen so the second list can be checked.
        tapRow(drugs, row);
    }
    StepTable *chosen = step->selectedDrugsTableView();
    ASSERT_EQ(chosen->rows(), names.size());
    for (int row = 0; row < chosen->rows(); ++row) {
        auto *cell = static_cast<SelectedDrugCell1 *>(chosen->cell(row));
        EXPECT_TRUE(showsWhole(cell->drugNameLabel))
            << cell->drugNameLabel->text().toStdString() << " in the prescription";
        // The name ends before the first quantity column.
        EXPECT_LE(cell->drugNameLabel->geometry().right(),
                  cell->morningButton->parentWidget()->x());
    }
}
