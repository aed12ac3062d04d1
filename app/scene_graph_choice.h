// Which scene graph draws the window. On a software rasteriser (Mesa's llvmpipe, Windows' WARP,
// typical of thin clients and virtual desktops) Qt Quick's GPU path runs on the CPU at about
// twice the memory of Qt Quick's own software renderer, so the console uses the latter there,
// with shadows of its own (the style's need shaders).
#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class QProcess;
class QQmlEngine;

enum class SceneGraph { Hardware, Software };

// True for the names software rasterisers give as their renderer or adapter.
bool isSoftwareRasteriser(const QString &rendererName);

// `forced` is NORVI_RENDERER: "software" or "hardware" decide; anything else leaves the choice to
// the renderer the platform reports (an unknown renderer keeps the hardware path).
SceneGraph chooseSceneGraph(const QString &forced, const QString &rendererName);

// An OpenGL context stays costly after it is gone (llvmpipe keeps some 30 MiB mapped), so the
// renderer's name is asked of a short-lived copy of the console started with this argument,
// which prints the name and exits.
inline constexpr char kProbeRendererArgument[] = "--probe-renderer";
int printRendererName(int argc, char *argv[]);

// Decides from the environment at once, or starts the probe so that it runs while the console
// loads its settings; `apply` waits for it and applies the choice. Apply before any window
// exists. A scene graph chosen through Qt's own variables is kept.
class SceneGraphSetup
{
public:
    SceneGraphSetup();
    ~SceneGraphSetup();
    QCoro::Task<SceneGraph> apply();

private:
    std::optional<SceneGraph> m_decided;
    std::unique_ptr<QProcess> m_probe;
};

// The same, waiting on the spot (tests).
SceneGraph setUpSceneGraph();

// Under the software renderer, makes the engine load the style's elevation effect from our own
// shader-free file, so raised controls, dialogs and bars keep their look and their shadows.
void adaptStyleToSceneGraph(QQmlEngine &engine);
