#pragma once

#include <QString>
#include <QVariant>

class QApplication;
class QWidget;

namespace vendara {

// The application's one style sheet: the look of every widget that is not painted by hand,
// in a file the application builds in and names. Widgets name their look with the dynamic
// property "look" (and a state property where the look follows data); the sheet selects on
// those, object names and classes. Colours in the sheet are written as @name and filled from
// Theme, so painted and styled parts share one palette.
namespace Style {

// Loads the sheet at `path` (a resource) into the application. Once, right after the
// QApplication exists; the app, the tests and the screenshot tool all call it.
void install(QApplication &application, const QString &path);

// The sheet at `path` with its colours filled in. A sheet that is missing or names a colour
// Theme lacks stops the program.
QString sheet(const QString &path);

// Gives `widget` the look the sheet names `look`.
void setLook(QWidget *widget, const char *look);

// Sets a property the sheet selects on; polishes the widget again only when it changed, as a
// polish re-resolves every rule.
void setState(QWidget *widget, const char *name, const QVariant &value);

} // namespace Style

} // namespace vendara
