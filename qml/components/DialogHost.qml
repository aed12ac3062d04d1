pragma ComponentBehavior: Bound

import QtQuick
import Norvi

// Draws every open dialog request; each kind has its own file, "<Kind>Dialog.qml".
Item {
    id: host
    z: 900

    Repeater {
        model: NorviApp.dialogs.open
        delegate: Loader {
            required property var modelData
            anchors.fill: host
            source: Qt.resolvedUrl(modelData.kind.charAt(0).toUpperCase() + modelData.kind.slice(1) + "Dialog.qml")
            onLoaded: item.request = modelData
        }
    }
}
