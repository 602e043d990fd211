#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace vendara {

// What a screen shows in the navigation bar while it is on top: a title (or a title view),
// custom views left and right, and whether the back button shows.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    QWidget *titleView() const { return m_titleView; }
    void setTitleView(QWidget *view);

    QWidget *leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(QWidget *view);

    QWidget *rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(QWidget *view);

    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);

Q_SIGNALS:
    void changed();

private:
    QString m_title;
    QPointer<QWidget> m_titleView;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
    bool m_hidesBackButton = false;
};

} // namespace vendara
