/*
 * Reads the application style sheet, strips its comments and replaces each @name with the hex name
 * of the matching Theme colour, then installs the result. A file that cannot be opened or an
 * unknown name aborts through qFatal. setLook and setState set dynamic properties the sheet
 * selects on, and re-polish a widget only when the value really changes and the widget has already
 * been polished.
 */
#include "platform/ui/Style.h"

#include "platform/ui/Theme.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStyle>
#include <QWidget>

namespace vendara::Style {

namespace {
// Maps each @name the sheet may use to its Theme colour; a name absent here is fatal in sheet.
QHash<QString, QColor> colours() {
    return {
        {QStringLiteral("tint"), Theme::tint()},
        {QStringLiteral("tintDark"), Theme::tintDark()},
        {QStringLiteral("label"), Theme::label()},
        {QStringLiteral("secondaryLabel"), Theme::secondaryLabel()},
        {QStringLiteral("placeholder"), Theme::placeholder()},
        {QStringLiteral("separator"), Theme::separator()},
        {QStringLiteral("groupedBackground"), Theme::groupedBackground()},
        {QStringLiteral("barBackground"), Theme::barBackground()},
        {QStringLiteral("destructive"), Theme::destructive()},
        {QStringLiteral("selection"), Theme::selection()},
        {QStringLiteral("conversationBackground"), Theme::conversationBackground()},
    };
}

void repolish(QWidget *widget) {
    // A widget not yet polished picks up the new property at its first polish anyway, so only
    // already polished widgets are unpolished and polished again.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}
} // namespace

QString sheet(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("The application style sheet %s is not built in", qPrintable(path));
    }
    QString text = QString::fromUtf8(file.readAll());
    // Comments may speak of @names; only rules are filled.
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    text.remove(comment);
    const QHash<QString, QColor> named = colours();
    static const QRegularExpression colourName(QStringLiteral("@([A-Za-z]+)"));
    QString filled;
    qsizetype done = 0;
    // The text is rebuilt piecewise. Each match appends the text between the previous match end
    // (done) and its own start, then the colour's name() in "#rrggbb" form. For example, "color:
    // @tint;" becomes "color: " plus tint's hex plus ";".
    for (const QRegularExpressionMatch &match : colourName.globalMatch(text)) {
        const auto colour = named.constFind(match.captured(1));
        if (colour == named.constEnd()) {
            qFatal("The style sheet names a colour Theme does not have: %s",
                   qPrintable(match.captured(0)));
        }
        filled += QStringView(text).mid(done, match.capturedStart() - done);
        filled += colour->name();
        done = match.capturedEnd();
    }
    // This appends the tail after the last match, or the whole text when no @name occurs.
    filled += QStringView(text).mid(done);
    return filled;
}

void install(QApplication &application, const QString &path) {
    application.setStyleSheet(sheet(path));
}

void setLook(QWidget *widget, const char *look) {
    setState(widget, "look", QString::fromLatin1(look));
}

void setState(QWidget *widget, const char *name, const QVariant &value) {
    if (widget->property(name) == value) {
        return;
    }
    widget->setProperty(name, value);
    repolish(widget);
}

} // namespace vendara::Style
