pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.Console

// The pause reasons, with a search over name and description; answers the chosen break's index
// in the backend's list.
ModalDialog {
    id: dialog
    width: Math.min(parent ? parent.width - 24 : 360, 360)
    height: Math.min(parent ? parent.height - 24 : 440, 440)
    padding: 12
    topPadding: 4

    // The console's rows, narrowed by the search as it is typed.
    readonly property BreakList breaks: request ? request.params.breaks : null

    header: PlainLabel {
        text: dialog.request ? dialog.request.params.title : ""
        font.pixelSize: 18 * Theme.textScale
        font.bold: true
        padding: 16
        bottomPadding: 8
        Accessible.role: Accessible.Heading
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        TextField {
            id: searchField
            objectName: "breakSearch"
            Layout.fillWidth: true
            placeholderText: dialog.request ? dialog.request.params.hint : ""
            leftPadding: 36
            focus: true
            onTextChanged: if (dialog.breaks) dialog.breaks.search = text
            Accessible.name: placeholderText
            Icon {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue8b6"
                size: 20
                color: Qt.rgba(0, 0, 0, 0.54)
            }
            Component.onCompleted: forceActiveFocus()
        }

        PlainLabel {
            objectName: "breaksEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !dialog.breaks || dialog.breaks.count === 0
            text: dialog.request ? dialog.request.params.emptyText : ""
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            opacity: 0.6
        }

        KeyedListView {
            id: list
            objectName: "breakList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: dialog.breaks !== null && dialog.breaks.count > 0
            clip: true
            model: dialog.breaks
            ScrollBar.vertical: ScrollBar {}
            delegate: ListRow {
                id: row
                required property string name
                required property string description
                required property int source
                required property int index
                objectName: "breakRow_" + index
                width: ListView.view.width
                padding: 8
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        width: 34; height: 34; radius: 17
                        color: Theme.primaryContainer
                        Icon {
                            anchors.centerIn: parent
                            glyph: "\ue034"
                            size: 18
                            color: Theme.onPrimaryContainer
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel {
                            Layout.fillWidth: true
                            text: row.name
                            font.weight: 600
                            elide: Text.ElideRight
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            visible: row.description !== ""
                            text: row.description
                            wrapMode: Text.Wrap
                            font.pixelSize: 12 * Theme.textScale
                            opacity: 0.65
                        }
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    visible: row.index < list.count - 1
                    color: Qt.rgba(0, 0, 0, 0.08)
                }
                onClicked: dialog.request.resolve(source)
                Accessible.name: description !== "" ? name + ", " + description : name
                Accessible.onPressAction: clicked()
            }
        }
    }
}
