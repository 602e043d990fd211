#pragma once

#include <QWidget>

namespace vendara {

// A number on a view that finds it again (0 when none is set). 64 bits wide: a tag often
// carries a record's identifier, and those go past 2^31.
qint64 viewTag(const QObject *view);
void setViewTag(QObject *view, qint64 tag);
// `parent` itself or the first view below it with `tag`, or nullptr.
QWidget *viewWithTag(QWidget *parent, qint64 tag);

} // namespace vendara
