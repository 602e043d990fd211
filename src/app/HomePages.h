#pragma once

#include <QList>
#include <QString>

namespace vendara {

class Storyboard;

// A top-level page of the home tab bar: its name and the scene that makes it.
struct HomePage {
    QString name;
    QString scene;
    QString icon;
};

// Every page, in tab order. A page shows once its scene is registered in the storyboard.
const QList<HomePage> &homePages();
QList<HomePage> availableHomePages(const Storyboard &storyboard);

} // namespace vendara
