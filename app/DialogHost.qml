pragma ComponentBehavior: Bound

import QtQuick
import Norvi
import Norvi.Ui

// Draws every open dialog request with the dialog of its kind.
Item {
    id: host
    z: 900

    DialogKinds {
        id: kinds
    }

    Repeater {
        model: NorviApp.dialogs.open
        delegate: Loader {
            required property DialogRequest modelData
            anchors.fill: host
            sourceComponent: modelData ? kinds.byKind[modelData.kind] : null
            onLoaded: item.request = modelData
        }
    }
}
