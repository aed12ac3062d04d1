import QtQuick
import Norvi.Ui

// The product logo at a given height; a headset icon in the primary colour when the image
// cannot be loaded.
Item {
    id: root
    property int logoHeight: 54
    property int fallbackSize: 48
    readonly property bool loaded: logo.status === Image.Ready

    implicitWidth: loaded ? logo.paintedWidth : fallbackSize
    implicitHeight: loaded ? logoHeight : fallbackSize
    Accessible.ignored: true

    Image {
        id: logo
        anchors.centerIn: parent
        height: root.logoHeight
        fillMode: Image.PreserveAspectFit
        sourceSize.height: root.logoHeight * 2
        source: AppInfo.logoSource
        visible: root.loaded
        smooth: true
    }
    Icon {
        anchors.centerIn: parent
        visible: !root.loaded
        glyph: "\ue311"
        size: root.fallbackSize
        color: Theme.primary
    }
}
