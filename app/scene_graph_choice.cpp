/*
 * Picks Qt Quick's hardware or software scene graph and applies it. The SceneGraphSetup
 * constructor tries Qt's own variables, then NORVI_RENDERER, then the renderer's name, which
 * Windows gives in this process and other platforms take from a remembered file or, without one,
 * from a child process that apply() awaits. apply() sets the graphics API and the style and
 * records the choice in g_chosen. adaptStyleToSceneGraph() reads that record, so it has to come
 * after apply().
 */
#include "scene_graph_choice.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtGlobal>
#include <chrono>
#include <cstdio>

#ifdef Q_OS_WIN
#include <dxgi.h>
#include <wrl/client.h>
#else
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#endif

namespace {

// QQuickWindow::graphicsApi() still answers OpenGL before the first window, whatever was set.
SceneGraph g_chosen = SceneGraph::Hardware;

// Empty on any failure; chooseSceneGraph() then keeps the hardware path, as no known software name
// matches.
QString rendererNameInThisProcess()
{
#ifdef Q_OS_WIN
    // The adapter Direct3D would use first; WARP shows as a software adapter.
    Microsoft::WRL::ComPtr<IDXGIFactory1> factory;
    if (FAILED(CreateDXGIFactory1(IID_PPV_ARGS(&factory)))) return {};
    Microsoft::WRL::ComPtr<IDXGIAdapter1> adapter;
    if (FAILED(factory->EnumAdapters1(0, &adapter))) return {};
    DXGI_ADAPTER_DESC1 desc{};
    if (FAILED(adapter->GetDesc1(&desc))) return {};
    if (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) return QStringLiteral("Microsoft Basic Render Driver");
    return QString::fromWCharArray(desc.Description);
#else
    QOpenGLContext context;
    if (!context.create()) return {};
    // glGetString needs a current context, and a context needs a surface to become current; this
    // one needs no window.
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface)) return {};
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString result = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return result;
#endif
}

#ifndef Q_OS_WIN
QString rememberedPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/renderer-probe.txt");
}

// The renderer's name as the last probe gave it (not a secret); none when never probed.
std::optional<QString> rememberedRendererName()
{
    QFile file(rememberedPath());
    // Only a file that cannot be opened counts as never probed. An empty one gives an empty name,
    // which means hardware, without waiting for a probe.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(file.read(4096)).trimmed();
}

void rememberRendererName(const QString &name)
{
    QDir().mkpath(QFileInfo(rememberedPath()).path());
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous name
    // readable.
    QSaveFile file(rememberedPath());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(name.toUtf8());
        file.commit();
    }
}

QProcess *startProbe()
{
    auto *probe = new QProcess;
    probe->setProcessChannelMode(QProcess::SeparateChannels);
    // Driver messages on stderr are dropped, so the answer is read from stdout alone.
    probe->setStandardErrorFile(QProcess::nullDevice());
    probe->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kProbeRendererArgument)});
    return probe;
}

QString probeAnswer(QProcess &probe)
{
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}
#endif

void applySceneGraph(SceneGraph graph)
{
    // Hardware makes no call and leaves Qt's own selection in place.
    if (graph == SceneGraph::Software) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    g_chosen = graph;
}

class ElevationEffectRedirect : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        // Only the end of the path is compared, so the match does not depend on where the style's
        // module is loaded from.
        if (type == QmlFile &&
            url.path().endsWith(QLatin1String("/Controls/Material/impl/ElevationEffect.qml")))
            return QUrl(QStringLiteral("qrc:/NorviSoftware/ElevationEffect.qml"));
        return url;
    }
};

} // namespace

bool isSoftwareRasteriser(const QString &rendererName)
{
    static const char *const kNames[] = {"llvmpipe", "softpipe", "swrast", "microsoft basic render driver"};
    // Renderer names carry extra detail, so a lower-case substring is enough: "llvmpipe (LLVM, 256
    // bits)" matches "llvmpipe".
    const QString name = rendererName.toLower();
    for (const char *known : kNames)
        if (name.contains(QLatin1String(known))) return true;
    return false;
}

SceneGraph chooseSceneGraph(const QString &forced, const QString &rendererName)
{
    // " Software " is trimmed and lowered to "software" and wins over the name; "auto" matches
    // neither word and lets the name decide.
    const QString choice = forced.trimmed().toLower();
    if (choice == QLatin1String("software")) return SceneGraph::Software;
    if (choice == QLatin1String("hardware")) return SceneGraph::Hardware;
    return isSoftwareRasteriser(rendererName) ? SceneGraph::Software : SceneGraph::Hardware;
}

int printRendererName(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    // A failed query prints an empty line and still exits with 0, so the parent takes it as a
    // valid, empty answer.
    const QByteArray line = rendererNameInThisProcess().toUtf8() + '\n';
    std::fputs(line.constData(), stdout);
    return 0;
}

SceneGraphSetup::SceneGraphSetup()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) {
        // Qt draws as told; only the look follows.
        m_decided = qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software")
                        ? SceneGraph::Software
                        : SceneGraph::Hardware;
        return;
    }
    const QString forced = qEnvironmentVariable("NORVI_RENDERER");
    const QString choice = forced.trimmed().toLower();
    // Only the two exact words decide here, and the renderer is then never queried; another value
    // goes on as if the variable were unset.
    if (choice == QLatin1String("software") || choice == QLatin1String("hardware")) {
        m_decided = chooseSceneGraph(forced, {});
        return;
    }
#ifdef Q_OS_WIN
    m_decided = chooseSceneGraph({}, rendererNameInThisProcess()); // DXGI makes no device: cheap
#else
    // The probe costs a few tenths of a second: the answer of the last run decides at once and a
    // later probe refreshes it for the next start. Only the first start waits for one.
    if (const std::optional<QString> remembered = rememberedRendererName()) {
        m_decided = chooseSceneGraph({}, *remembered);
        QTimer::singleShot(std::chrono::seconds(20), qApp, [] {
            auto *probe = startProbe();
            probe->setParent(qApp);
            QObject::connect(probe, &QProcess::finished, probe, [probe](int, QProcess::ExitStatus status) {
                // A crashed probe leaves the remembered name as it was.
                if (status == QProcess::NormalExit) rememberRendererName(probeAnswer(*probe));
                probe->deleteLater();
            });
        });
        return;
    }
    // m_decided stays empty, which tells apply() to wait for this probe.
    m_probe.reset(startProbe());
#endif
}

SceneGraphSetup::~SceneGraphSetup()
{
    // The probe can still be running after the timeout in apply(), or when apply() was not called;
    // it is killed and given up to 500 ms to end.
    if (m_probe && m_probe->state() != QProcess::NotRunning) {
        m_probe->kill();
        m_probe->waitForFinished(500);
    }
}

QCoro::Task<SceneGraph> SceneGraphSetup::apply()
{
    if (!m_decided) {
        // A probe that fails or hangs keeps the hardware path, the default of Qt itself.
        QString name;
        // m_probe is set here, because the constructor leaves m_decided empty only on the path
        // that starts the probe.
        const bool finished = co_await qCoro(*m_probe).waitForFinished(std::chrono::seconds(3));
        if (finished && m_probe->exitStatus() == QProcess::NormalExit) {
            name = probeAnswer(*m_probe);
            // Stored only after a normal exit: after a timeout or a crash nothing is written, so
            // the next start probes again.
            rememberRendererName(name);
        }
        m_decided = chooseSceneGraph({}, name);
    }
    applySceneGraph(*m_decided);
    co_return *m_decided;
}

SceneGraph setUpSceneGraph()
{
    SceneGraphSetup setup;
    // waitFor spins a nested event loop until the task ends, and setup outlives the task.
    return QCoro::waitFor(setup.apply());
}

void adaptStyleToSceneGraph(QQmlEngine &engine)
{
    // g_chosen starts as Hardware, so a call before apply() would install nothing.
    if (g_chosen != SceneGraph::Software) return;
    static ElevationEffectRedirect redirect; // the engine does not take ownership
    engine.addUrlInterceptor(&redirect);
}
