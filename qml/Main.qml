import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Norvi

ApplicationWindow {
    id: window
    width: NorviApp.windowSize.width
    height: NorviApp.windowSize.height
    visible: false
    title: NorviApp.title
    color: Theme.surface

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.onSurface

    // Escape is taken by NorviApp on the window itself, before any page or popup.
    StackView {
        id: pages
        anchors.fill: parent
        focus: true

        function pageUrl(screen) {
            return Qt.resolvedUrl(screen.page + ".qml")
        }

        Connections {
            target: NorviApp.stack
            function onPushed(screen) { pages.push(pages.pageUrl(screen), { screen: screen }) }
            // A screen replaces its own page and every page above it.
            function onReplaced(index, screen) {
                pages.replace(pages.get(index, StackView.ForceLoad), pages.pageUrl(screen), { screen: screen })
            }
            function onPoppedTo(index) { pages.pop(pages.get(index, StackView.ForceLoad)) }
            function onCleared() { pages.clear() }
            function onReset(screen) { pages.clear(); pages.push(pages.pageUrl(screen), { screen: screen }, StackView.Immediate) }
        }

        Component.onCompleted: {
            if (NorviApp.stack.top)
                pages.push(pages.pageUrl(NorviApp.stack.top), { screen: NorviApp.stack.top }, StackView.Immediate)
        }
    }

    DialogHost {
        anchors.fill: parent
    }

    Toast {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
}
