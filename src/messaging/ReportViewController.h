#pragma once

#include "model/SampleFile.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/lists/TableView.h"

namespace vendara {

// The patients' reports, one read-only row each, from the sample file "reportData".
class ReportViewController : public ViewController,
                             public TableViewDataSource,
                             public TableViewDelegate {
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("reporttCell");

    // `sampleFolder` holds "reportData.json"; by default the app's resources.
    explicit ReportViewController(const QString &sampleFolder = SampleFile::resourceFolder(),
                                  QWidget *parent = nullptr);

    std::vector<reportObjectRef> dataSourceArray;

    TableView *tableView() const { return m_tableView; }

    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &) override;

protected:
    void viewDidLoad() override;

private:
    QString m_sampleFolder;
    TableView *m_tableView;
};

} // namespace vendara
