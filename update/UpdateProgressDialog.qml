import QtQuick
import QtQuick.Layouts
import Norvi.Ui
import Norvi.Update

// The download of a new build; only the update flow closes it.
ModalDialog {
    id: dialog
    readonly property UpdateProgress progress: request ? request.params.progress : null

    ColumnLayout {
        width: parent.width
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 64
            height: 64
            radius: 32
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.primary }
                GradientStop { position: 1; color: Theme.primaryContainer }
            }
            Icon {
                anchors.centerIn: parent
                glyph: "\ue923"
                size: 32
                color: Theme.onPrimary
            }
        }
        PlainLabel {
            Layout.fillWidth: true
            text: dialog.progress ? dialog.progress.title : ""
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        PlainLabel {
            Layout.fillWidth: true
            text: dialog.progress ? dialog.progress.status : ""
            color: Theme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Rectangle {
            id: track
            readonly property bool endless: !dialog.progress || dialog.progress.indeterminate
            Layout.fillWidth: true
            height: 9
            radius: 4.5
            color: Theme.surfaceVariant
            clip: true
            Accessible.role: Accessible.ProgressBar
            Accessible.name: percent.text

            Rectangle {
                visible: !track.endless
                height: parent.height
                radius: parent.radius
                width: parent.width * Math.min(1, dialog.progress ? dialog.progress.value : 0)
                color: Theme.primary
            }
            Rectangle {
                id: runner
                visible: track.endless
                height: parent.height
                radius: parent.radius
                width: parent.width * 0.3
                color: Theme.primary
                NumberAnimation on x {
                    running: track.endless && dialog.visible
                    from: -runner.width
                    to: track.width
                    duration: 1200
                    loops: Animation.Infinite
                }
            }
        }
        PlainLabel {
            id: percent
            Layout.alignment: Qt.AlignHCenter
            text: dialog.progress ? dialog.progress.percentText : "..."
        }
    }
}
