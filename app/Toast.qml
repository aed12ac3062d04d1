import QtQuick
import Norvi
import Norvi.Ui

// The window-wide notice at the bottom of the window.
Rectangle {
    id: toast
    readonly property var notices: NorviApp.notices
    width: Math.min(label.implicitWidth + 40, (parent ? parent.width : 400) - 32)
    height: label.implicitHeight + 24
    radius: 10
    color: Theme.inverseSurface
    opacity: notices.visible ? 1 : 0
    visible: opacity > 0
    z: 1000
    Behavior on opacity { NumberAnimation { duration: 150 } }

    PlainLabel {
        id: label
        anchors.centerIn: parent
        width: parent.width - 40
        text: toast.notices.text
        color: Theme.inverseOnSurface
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    // Read where it stands; the notices' announcer already told it as it came.
    Accessible.role: Accessible.StaticText
    Accessible.name: toast.notices.text

    MouseArea {
        anchors.fill: parent
        onClicked: toast.notices.hide()
    }
}
