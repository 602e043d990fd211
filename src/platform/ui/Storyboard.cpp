/*
 * Keeps scene factories and segue definitions by identifier, creates screens from them and carries
 * out a segue. A segue is looked up, its destination is created, the source's prepare runs, and
 * then the destination is pushed or presented. A segue key joins the source scene and the
 * identifier with a newline; an empty source part marks the fallback used from any scene.
 */
#include "platform/ui/Storyboard.h"

#include "platform/base/Console.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace vendara {

void Storyboard::registerScene(const QString &identifier, Factory factory) {
    m_scenes.insert(identifier, std::move(factory));
}

void Storyboard::registerSegue(const QString &identifier, const QString &destinationScene,
                               SegueKind kind) {
    m_segues.insert(QLatin1Char('\n') + identifier, {destinationScene, kind});
}

void Storyboard::registerSegue(const QString &sourceScene, const QString &identifier,
                               const QString &destinationScene, SegueKind kind) {
    m_segues.insert(sourceScene + QLatin1Char('\n') + identifier, {destinationScene, kind});
}

ViewController *Storyboard::instantiateViewController(const QString &identifier) {
    const auto factory = m_scenes.constFind(identifier);
    if (factory == m_scenes.constEnd()) {
        Console::line(QStringLiteral("Storyboard \"%1\" has no scene with identifier \"%2\"")
                          .arg(m_name, identifier));
        return nullptr;
    }
    // A factory may return nullptr, which is handed back without the storyboard fields being set.
    ViewController *controller = (*factory)();
    if (controller) {
        // These two fields let the screen find this storyboard for its own segues, and let
        // performSegue look up segues specific to its scene.
        controller->m_storyboard = this;
        controller->m_storyboardIdentifier = identifier;
    }
    return controller;
}

ViewController *Storyboard::instantiateInitialViewController() {
    return instantiateViewController(m_initial);
}

bool Storyboard::performSegue(ViewController *source, const QString &identifier, QObject *sender) {
    // The scene-specific key is tried before the shared one: from scene "cart" with identifier
    // "pay", "cart\npay" is looked up before "\npay".
    auto segue =
        m_segues.constFind(source->storyboardIdentifier() + QLatin1Char('\n') + identifier);
    if (segue == m_segues.constEnd()) {
        segue = m_segues.constFind(QLatin1Char('\n') + identifier);
    }
    if (segue == m_segues.constEnd()) {
        Console::line(QStringLiteral("%1 has no segue with identifier \"%2\"")
                          .arg(QLatin1String(source->metaObject()->className()), identifier));
        return false;
    }
    ViewController *destination = instantiateViewController(segue->destination);
    if (!destination) {
        return false;
    }
    // prepare runs before the destination is shown, so the source can hand it data; sender is
    // passed through as given.
    source->prepare(StoryboardSegue(identifier, source, destination), sender);
    // A source that is itself a navigation controller pushes onto its own stack, and otherwise the
    // nearest enclosing one is used. Show without any navigation controller falls back to
    // presenting.
    NavigationController *navigation = qobject_cast<NavigationController *>(source);
    if (!navigation) {
        navigation = source->navigationController();
    }
    if (segue->kind == SegueKind::Show && navigation) {
        navigation->pushViewController(destination, true);
    } else {
        source->present(destination, true);
    }
    return true;
}

} // namespace vendara
