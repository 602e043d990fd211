#pragma once

#include <QWidget>

namespace vendara {

// A row of the timeline's add menu: the entry's icon and words on white. The menu lists its
// entries bottom-up, the first next to the add button, and the rows fade in one after the
// other from the button up.
class AddMenuRow : public QWidget {
public:
    enum class Entry { ProgressNote, FreshCaseSheet };
    static constexpr int Rows = 2;
    static constexpr int Height = 64;

    // The entry shown on the menu's row `row` (counted from the top).
    static Entry entryAt(int row) { return Entry(Rows - 1 - row); }

    explicit AddMenuRow(Entry entry);
    // Starts the row's fade-in, later the further it is from the button.
    void fadeIn();

private:
    Entry m_entry;
};

} // namespace vendara
