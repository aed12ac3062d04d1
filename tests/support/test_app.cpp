/*
 * Prepares Qt Quick, starts the application past its splash screen, and searches the item tree of
 * its pages for controls and text. Both searches walk depth first and leave out a hidden item
 * together with everything below it.
 */
#include "test_app.h"

#include "scaled_clock.h"
#include "scene_graph_choice.h"
#include "splash_screen.h"
#include "test_support.h"
#include "theme.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QQuickWindow>

void prepareQuickTests()
{
    setUpSceneGraph(); // the style the console would pick for the same renderer
    const int fontId = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    if (fontId >= 0) Theme::instance()->setIconFont(QFontDatabase::applicationFontFamilies(fontId).value(0));
}

// Moving the configuration out leaves test.config null, and test.store then points at a store
// whose lifetime follows the returned application.
std::unique_ptr<NorviApp> startTestApp(TestConfig &test, std::optional<AuthResult> session)
{
    auto app = std::make_unique<NorviApp>(std::move(test.config), std::move(session));
    {
        // At scale 0 a 2000 ms pause takes no real time and a timer interval is raised to 1 ms.
        // The block ends the clock's life once the splash wait is over, which puts the earlier
        // clock back.
        ScaledClock instant; // the splash routes on the next turn of the event loop
        app->start(false);
        if (app->window()) {
            app->window()->show();
            app->window()->requestActivate();
        }
        waitUntil([&] { return !qobject_cast<SplashScreen *>(app->stack()->top()); });
    }
    return app;
}

namespace {

bool effectivelyVisible(QQuickItem *item)
{
    // isVisible() already reflects hidden parents but opacity() is the item's own; a transparent
    // parent counts because the searches stop at it.
    return item->isVisible() && item->opacity() > 0;
}

// The accessible name of a control; texts and headings are not controls.
QString controlName(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    if (!iface) return {};
    const QAccessible::Role role = iface->role();
    // Returning no name for these roles keeps a heading from being found in place of a button with
    // the same words.
    if (role == QAccessible::StaticText || role == QAccessible::Heading || role == QAccessible::AlertMessage)
        return {};
    return iface->text(QAccessible::Name);
}

} // namespace

QQuickItem *findAccessible(QQuickItem *root, const QString &name)
{
    if (!root || !effectivelyVisible(root)) return nullptr;
    if (controlName(root) == name) return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findAccessible(child, name)) return found;
    return nullptr;
}

QStringList shownTexts(QQuickItem *root)
{
    QStringList texts;
    if (!root || !effectivelyVisible(root)) return texts;
    // An item without a "text" property gives an invalid variant and adds nothing, but its
    // children are still searched.
    const QVariant text = root->property("text");
    if (text.isValid() && !text.toString().isEmpty()) texts.append(text.toString());
    for (QQuickItem *child : root->childItems())
        texts.append(shownTexts(child));
    return texts;
}
