#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace vendara {

// One button revealed by swiping a table row.
struct ContextualAction {
    enum class Style { Normal, Destructive };
    // Called with the action, the button that was tapped and a completion to call with
    // whether the action was performed (the row closes either way).
    using Handler = std::function<void(const ContextualAction &action, QWidget *sourceView,
                                       std::function<void(bool performed)> completion)>;

    Style style = Style::Normal;
    QString title;
    Handler handler;
    QColor backgroundColor; // invalid: grey, or red for destructive
    QString imageName;      // a named asset shown above the title, when set

    QColor effectiveBackgroundColor() const;
};

// The actions of one side of a row, first nearest the edge.
struct SwipeActionsConfiguration {
    QList<ContextualAction> actions;
    // Swiping past most of the row performs the first action.
    bool performsFirstActionWithFullSwipe = true;
};

} // namespace vendara
