#pragma once

#include <QWidget>

namespace vendara {

// A number on a view that finds it again (0 when none is set).
int viewTag(const QObject *view);
void setViewTag(QObject *view, int tag);
// `parent` itself or the first view below it with `tag`, or nullptr.
QWidget *viewWithTag(QWidget *parent, int tag);

} // namespace vendara
