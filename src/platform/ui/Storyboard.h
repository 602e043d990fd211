#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>

namespace vendara {

class ViewController;

// A segue in progress: prepare(segue, sender) of the source sees it before the destination
// is shown.
class StoryboardSegue {
public:
    StoryboardSegue(QString identifier, ViewController *source, ViewController *destination)
        : m_identifier(std::move(identifier))
        , m_source(source)
        , m_destination(destination) {}
    QString identifier() const { return m_identifier; }
    ViewController *source() const { return m_source; }
    ViewController *destination() const { return m_destination; }

private:
    QString m_identifier;
    ViewController *m_source;
    ViewController *m_destination;
};

// The registry of a layout: scenes created by identifier, and named segues from a scene to
// another. Identifiers are the screens' own texts ("pageChoser", "success").
class Storyboard {
public:
    using Factory = std::function<ViewController *()>;
    enum class SegueKind {
        Show,    // pushed onto the source's navigation stack (presented when it has none)
        Present, // presented modally, full screen
    };

    explicit Storyboard(QString name)
        : m_name(std::move(name)) {}

    QString name() const { return m_name; }

    void registerScene(const QString &identifier, Factory factory);
    bool hasScene(const QString &identifier) const { return m_scenes.contains(identifier); }
    void setInitialScene(const QString &identifier) { m_initial = identifier; }

    // A segue available from every scene, or only from `sourceScene` (which wins).
    void registerSegue(const QString &identifier, const QString &destinationScene,
                       SegueKind kind = SegueKind::Show);
    void registerSegue(const QString &sourceScene, const QString &identifier,
                       const QString &destinationScene, SegueKind kind);

    // A new screen, or nullptr and one console line when no scene has that identifier.
    ViewController *instantiateViewController(const QString &identifier);
    ViewController *instantiateInitialViewController();

    // Create the destination, let the source prepare, then show or present. A segue or
    // destination that does not exist writes one console line and does nothing.
    bool performSegue(ViewController *source, const QString &identifier, QObject *sender);

private:
    struct Segue {
        QString destination;
        SegueKind kind;
    };

    QString m_name;
    QString m_initial;
    QHash<QString, Factory> m_scenes;
    QHash<QString, Segue> m_segues; // key: "source\n" + identifier, or "\n" + identifier
};

} // namespace vendara
