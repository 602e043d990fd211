#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vendara::test {

// What a named screenshot must show besides its screen.
struct ShotExpectation {
    // The state the screen must be in: empty text when it is, else what is wrong.
    std::function<QString()> state;
    // Another shot this one may equal pixel for pixel (the two states look alike).
    QString samePictureAs;
};

// The one place where the screenshot tool takes a named picture. A name is
// <ScreenClass>[-state]: before the window is written to DIR/<name>.png, the screen of that
// class must be the one the doctor sees on top (the top of the navigation stack, the tab
// bar's shown page, or what they present), and the expected state must hold. Two named
// pictures that are identical are a failure unless one names the other as its twin. Every
// failure is written to stderr; finish() gives the tool's exit status.
class ScreenshotRecorder {
public:
    explicit ScreenshotRecorder(QString dir);

    void operator()(const QString &name, const ShotExpectation &expect = {});
    // A document the tool writes beside the pictures (a PDF).
    void writeFile(const QString &fileName, const QByteArray &bytes);

    QStringList failures() const { return m_failures; }
    // Checks that no two pictures are the same one; 0 when every shot is right, else 1.
    int finish();

    // The class names of the screens shown in the key window, from the root to the top.
    static QStringList shownScreens();

private:
    void fail(const QString &text);

    QString m_dir;
    QList<QPair<QString, QImage>> m_pictures;
    QHash<QString, QString> m_twins;
    QStringList m_failures;
    int m_written = 0;
};

} // namespace vendara::test
