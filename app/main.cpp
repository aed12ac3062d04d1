// Process entry: single instance, settings, window, tray, then the splash screen.
#include "app_config.h"
#include "app_info.h"
#include "heap_release.h"
#include "keychain_store.h"
#include "media_playback.h"
#include "norvi_app.h"
#include "quit_signal.h"
#include "scene_graph_choice.h"
#include "single_instance.h"
#include "text_scale.h"
#include "theme.h"
#include "window_util.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>

namespace {

QCoro::Task<> startUp(std::unique_ptr<SceneGraphSetup> sceneGraph)
{
    auto config = std::make_unique<AppConfig>(makePlatformStore());
    co_await config->load();
    co_await sceneGraph->apply(); // its probe ran while the settings loaded
    Theme::instance()->setSeedImmediately(colorForKey(config->themeColorName()));
    std::optional<AuthResult> session;
    if (config->isConfigured()) {
        try {
            session = co_await config->loadSession();
        } catch (const std::exception &) {
            // an unreadable store means no saved session
        }
    }
    auto *app = new NorviApp(std::move(config), std::move(session), qApp);
    app->start();
}

} // namespace

int main(int argc, char *argv[])
{
    limitHeapArenas();
    if (argc == 2 && qstrcmp(argv[1], kProbeRendererArgument) == 0) return printRendererName(argc, argv);
    QApplication::setApplicationName(AppInfo::title());
    QApplication::setApplicationVersion(QString::fromUtf8(AppIdentity::kVersion));
    QApplication::setOrganizationName(QStringLiteral("NORVI"));
    QApplication application(argc, argv);
    initialiseMediaPlayback();
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    SingleInstance guard;
    switch (guard.ensure()) {
    case SingleInstance::Start::First:
        break;
    case SingleInstance::Start::AlreadyRunning:
        return 0;
    case SingleInstance::Start::PortTaken:
        // Leaving in silence would look like a console that never starts.
        QMessageBox::critical(nullptr, AppInfo::title(), SingleInstance::portTakenMessage());
        return 1;
    }
    // Connected before start-up finishes so a knock during loading is not lost.
    QObject::connect(&guard, &SingleInstance::showRequested, &application, [] { popWindowToFront(); });

    const int fontId = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    if (fontId >= 0) Theme::instance()->setIconFont(QFontDatabase::applicationFontFamilies(fontId).value(0));
    Theme::instance()->setTextScale(systemTextScale());

    // A session logoff ends the console like "Sair".
    onTerminationSignal([] {
        if (NorviApp *app = NorviApp::instance())
            app->quit();
        else
            QCoreApplication::exit(0);
    });

    startUp(std::make_unique<SceneGraphSetup>());
    return application.exec();
}
