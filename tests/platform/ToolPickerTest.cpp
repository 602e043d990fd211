#include "platform/ui/ink/ToolPicker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vendara;

namespace {

struct Recorder : ToolPickerObserver {
    QStringList calls;
    void toolPickerFramesObscuredDidChange(ToolPicker *) override { calls << "frames"; }
    void toolPickerSelectedToolDidChange(ToolPicker *) override { calls << "tool"; }
    void toolPickerVisibilityDidChange(ToolPicker *) override { calls << "visibility"; }
};

// A window with a panel (offset from the window's corner) holding two text fields.
struct Window {
    QWidget window;
    QWidget *panel = new QWidget(&window);
    QLineEdit *writer = new QLineEdit(panel);
    QLineEdit *other = new QLineEdit(panel);
    QPushButton *button = new QPushButton(QStringLiteral("Next"), panel);

    Window() {
        window.resize(1000, 800);
        panel->setGeometry(100, 200, 900, 600);
        writer->setGeometry(0, 0, 200, 30);
        other->setGeometry(0, 40, 200, 30);
        button->setGeometry(0, 80, 200, 30);
        button->setFocusPolicy(Qt::StrongFocus); // as on desktops that focus buttons
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }
    QAbstractButton *paletteButton(const char *name) {
        return ToolPicker::sharedToolPickerForWindow(&window)->findChild<QAbstractButton *>(
            QString::fromLatin1(name));
    }
};

} // namespace

TEST(ToolPicker, OnePerWindowAndNoneWithoutAWindow) {
    QWidget first, second;
    auto *inner = new QWidget(&first);
    ToolPicker *picker = ToolPicker::sharedToolPickerForWindow(&first);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(ToolPicker::sharedToolPickerForWindow(inner), picker);
    EXPECT_EQ(picker->parentWidget(), &first);
    EXPECT_NE(ToolPicker::sharedToolPickerForWindow(&second), picker);
    EXPECT_EQ(ToolPicker::sharedToolPickerForWindow(nullptr), nullptr);
}

TEST(ToolPicker, ShowsWhileARegisteredWidgetHasTheFocusAndTellsWhatItCovers) {
    Window w;
    ToolPicker *picker = ToolPicker::sharedToolPickerForWindow(w.panel);
    Recorder recorder;
    picker->addObserver(&recorder);
    picker->addObserver(&recorder); // once only
    picker->setVisibleForFirstResponder(true, w.writer);
    EXPECT_FALSE(picker->isShown());
    EXPECT_TRUE(picker->frameObscuredInView(w.panel).isNull());

    w.writer->setFocus();
    EXPECT_TRUE(picker->isShown());
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(recorder.calls, QStringList({"visibility", "frames"}));
    // Centred at the bottom of the window; in the panel's coordinates.
    const QRectF inWindow = picker->frameObscuredInView(&w.window);
    EXPECT_EQ(inWindow.bottom(), 800 - 16);
    EXPECT_EQ(inWindow.height(), 60);
    EXPECT_NEAR(inWindow.center().x(), 500, 1);
    EXPECT_EQ(picker->frameObscuredInView(w.panel), inWindow.translated(-100, -200));
    // A view the palette does not reach is not covered.
    EXPECT_TRUE(picker->frameObscuredInView(w.writer).isNull());

    // A button or a list taking the focus on a click leaves the writer first responder; a
    // text input taking it ends that.
    QTest::mouseClick(w.button, Qt::LeftButton);
    ASSERT_TRUE(w.button->hasFocus());
    EXPECT_TRUE(picker->isShown());
    EXPECT_EQ(picker->firstResponder(), w.writer);
    w.other->setFocus();
    EXPECT_FALSE(picker->isShown());
    EXPECT_TRUE(picker->frameObscuredInView(w.panel).isNull());
    // By hand, too.
    picker->responderDidBecomeFirst(w.writer);
    EXPECT_TRUE(picker->isShown());
    picker->responderDidResign(w.writer);
    EXPECT_FALSE(picker->isShown());

    // A larger window moves it, and observers learn of it.
    w.writer->setFocus();
    recorder.calls.clear();
    w.window.resize(1200, 900);
    EXPECT_EQ(recorder.calls, QStringList({"frames"}));
    EXPECT_EQ(picker->frameObscuredInView(&w.window).bottom(), 900 - 16);

    // No longer made visible for the writer: gone, though it keeps the focus.
    picker->setVisibleForFirstResponder(false, w.writer);
    EXPECT_FALSE(picker->isShown());
    EXPECT_TRUE(w.writer->hasFocus());
}

TEST(ToolPicker, FollowsAWidgetThatIsHiddenOrDestroyed) {
    Window w;
    ToolPicker *picker = ToolPicker::sharedToolPickerForWindow(&w.window);
    auto *area = new QLineEdit(w.panel);
    area->setGeometry(300, 0, 200, 30);
    area->show();
    picker->setVisibleForFirstResponder(true, area);
    area->setFocus();
    EXPECT_TRUE(picker->isShown());
    w.panel->hide();
    EXPECT_FALSE(picker->isShown());
    w.panel->show();
    area->setFocus();
    EXPECT_TRUE(picker->isShown());
    delete area;
    EXPECT_FALSE(picker->isShown());
}

TEST(ToolPicker, TheBarChoosesToolsColoursAndWidthsWithoutTakingTheFocus) {
    Window w;
    ToolPicker *picker = ToolPicker::sharedToolPickerForWindow(&w.window);
    picker->setVisibleForFirstResponder(true, w.writer);
    w.writer->setFocus();
    Recorder recorder;
    picker->addObserver(&recorder);

    const Ink pen = picker->selectedTool().ink;
    EXPECT_FALSE(picker->selectedTool().isEraser());
    EXPECT_EQ(pen.kind, Ink::Kind::Pen);
    EXPECT_EQ(pen.width, ToolPicker::penWidths()[1]);

    struct Step {
        const char *button;
        DrawingTool::Kind kind;
        Ink::Kind ink;
        QColor color;
        qreal width;
    } steps[] = {
        {"color-blue", DrawingTool::Kind::Ink, Ink::Kind::Pen, ToolPicker::colors()[1], 3},
        {"width-thick", DrawingTool::Kind::Ink, Ink::Kind::Pen, ToolPicker::colors()[1], 6},
        {"marker", DrawingTool::Kind::Ink, Ink::Kind::Marker, ToolPicker::colors()[4], 14},
        {"width-thin", DrawingTool::Kind::Ink, Ink::Kind::Marker, ToolPicker::colors()[4], 8},
        {"pen", DrawingTool::Kind::Ink, Ink::Kind::Pen, ToolPicker::colors()[1], 6},
        {"eraser", DrawingTool::Kind::Eraser, Ink::Kind::Pen, {}, 0},
        // A colour with the eraser in hand takes the pen up again in that colour.
        {"color-green", DrawingTool::Kind::Ink, Ink::Kind::Pen, ToolPicker::colors()[3], 6},
    };
    int changes = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.button);
        QAbstractButton *button = w.paletteButton(step.button);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        const DrawingTool tool = picker->selectedTool();
        EXPECT_EQ(tool.kind, step.kind);
        if (!tool.isEraser()) {
            EXPECT_EQ(tool.ink.kind, step.ink);
            EXPECT_EQ(tool.ink.color, step.color);
            EXPECT_EQ(tool.ink.width, step.width);
        }
        EXPECT_EQ(recorder.calls.count("tool"), ++changes);
        EXPECT_TRUE(w.writer->hasFocus());
        EXPECT_TRUE(picker->isShown());
    }
    // Choosing what is already chosen tells nobody.
    QTest::mouseClick(w.paletteButton("color-green"), Qt::LeftButton);
    EXPECT_EQ(recorder.calls.count("tool"), changes);
}

TEST(ToolPicker, ObserversThatAreGoneAreNotCalled) {
    Window w;
    ToolPicker *picker = ToolPicker::sharedToolPickerForWindow(&w.window);
    Recorder staying;
    auto leaving = std::make_unique<Recorder>();
    picker->addObserver(leaving.get());
    picker->addObserver(&staying);
    leaving.reset();
    picker->setSelectedTool(DrawingTool::eraser());
    EXPECT_EQ(staying.calls, QStringList({"tool"}));

    picker->removeObserver(&staying);
    picker->setSelectedTool(DrawingTool::inking(Ink{}));
    EXPECT_EQ(staying.calls, QStringList({"tool"}));

    // An observer outliving its picker forgets it quietly.
    auto other = std::make_unique<QWidget>();
    Recorder survivor;
    ToolPicker::sharedToolPickerForWindow(other.get())->addObserver(&survivor);
    other.reset();
}

TEST(ToolPicker, GoesUnderAWindowCoverAndComesBackWhenTheCoverGoes) {
    Window w;
    ToolPicker *picker = ToolPicker::sharedToolPickerForWindow(&w.window);
    picker->setVisibleForFirstResponder(true, w.writer);
    w.writer->setFocus();
    ASSERT_TRUE(picker->isShown());
    Recorder recorder;
    picker->addObserver(&recorder);

    // An alert's layer over the whole window.
    auto makeCover = [&] {
        auto *cover = new QWidget(&w.window);
        cover->setProperty("coversWindow", true);
        cover->setGeometry(w.window.rect());
        return cover;
    };
    QWidget *alert = makeCover();
    alert->show();
    EXPECT_FALSE(picker->isShown());
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(picker->frameObscuredInView(w.panel).isNull());
    EXPECT_EQ(picker->firstResponder(), w.writer) << "still the one to come back to";
    EXPECT_EQ(recorder.calls, QStringList({"visibility", "frames"}));
    alert->hide();
    EXPECT_TRUE(picker->isShown());
    alert->show();
    EXPECT_FALSE(picker->isShown());
    delete alert;
    EXPECT_TRUE(picker->isShown());
    EXPECT_TRUE(picker->isVisible());

    // A plain child that is no cover changes nothing.
    auto *label = new QWidget(&w.window);
    label->setGeometry(0, 0, 50, 50);
    label->show();
    EXPECT_TRUE(picker->isShown());

    // A sheet with a writing area of its own keeps the palette for it; an alert over the
    // sheet takes it away again, and its going brings it back.
    QWidget *sheet = makeCover();
    auto *pad = new QLineEdit(sheet);
    pad->setGeometry(10, 10, 300, 30);
    sheet->show();
    picker->setVisibleForFirstResponder(true, pad);
    pad->setFocus();
    EXPECT_EQ(picker->firstResponder(), pad);
    EXPECT_TRUE(picker->isShown());
    alert = makeCover();
    alert->show();
    EXPECT_FALSE(picker->isShown());
    delete alert;
    EXPECT_TRUE(picker->isShown());
    // The sheet goes: the writer below has the focus again and the palette with it.
    delete sheet;
    w.writer->setFocus();
    EXPECT_TRUE(picker->isShown());
    EXPECT_EQ(picker->firstResponder(), w.writer);
}
