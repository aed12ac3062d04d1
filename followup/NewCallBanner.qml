import QtQuick
import QtQuick.Layouts
import Norvi.Ui
import Norvi.FollowUp

// Shown on top of a follow-up page while the console is on another call than the one the page
// acts on; what was typed on the page stays as it is.
Rectangle {
    id: banner
    property FollowedCall followed
    signal back()

    visible: followed !== null && followed.newCall
    implicitHeight: visible ? row.implicitHeight + 16 : 0
    color: Theme.warningContainer
    // Read where it stands; the console already told the new call as it came.
    Accessible.role: Accessible.Grouping
    Accessible.name: followed ? followed.bannerText : ""

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 8
        Icon {
            glyph: "\ue7f7"
            size: 20
            color: Theme.onWarningContainer
        }
        PlainLabel {
            objectName: "newCallText"
            Layout.fillWidth: true
            text: banner.followed ? banner.followed.bannerText : ""
            wrapMode: Text.Wrap
            color: Theme.onWarningContainer
            font.weight: Font.Medium
        }
        TextButton {
            objectName: "backToConsole"
            text: "Voltar ao console"
            color: Theme.onWarningContainer
            onClicked: banner.back()
        }
    }
}
