#pragma once

#include <QWidget>

namespace vendara {

// The end of a section of a timeline page: a grey rule, and on the estimate and bill pages
// the hairline that closes the last row.
class SectionFooter : public QWidget {
public:
    SectionFooter(int width, bool hairline);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hairline;
};

} // namespace vendara
