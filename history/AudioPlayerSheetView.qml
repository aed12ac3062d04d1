import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvi.Ui
import Norvi.History

// The recording player: title, position slider with elapsed and total time, 10-second jumps and
// play/pause. The error, when there is one, takes the place of the controls.
BottomSheet {
    id: sheet
    readonly property AudioPlayerSheet player: request ? request.params.sheet : null
    name: player ? player.title : ""
    firstFocus: playButton

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8
            Icon { glyph: "\ue01d"; size: 22; color: Theme.primary }
            PlainLabel {
                Layout.fillWidth: true
                text: sheet.player ? sheet.player.title : ""
                font.bold: true
                font.pixelSize: 16 * Theme.textScale
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }
        }

        PlainLabel {
            objectName: "playerNotice"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: text !== ""
            text: sheet.player ? sheet.player.notice : ""
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        ErrorText {
            objectName: "playerError"
            Layout.fillWidth: true
            Layout.margins: 16
            horizontalAlignment: Text.AlignHCenter
            text: sheet.player ? sheet.player.error : ""
        }

        Spinner {
            objectName: "playerOpening"
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 16
            visible: sheet.player !== null && sheet.player.error === "" && !sheet.player.ready
            running: visible
            Accessible.name: "Abrindo a gravação"
        }

        ColumnLayout {
            objectName: "playerControls"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            visible: sheet.player !== null && sheet.player.error === "" && sheet.player.ready
            spacing: 0

            Slider {
                id: slider
                Layout.fillWidth: true
                from: 0
                to: sheet.player ? sheet.player.sliderMax : 1
                enabled: sheet.player !== null && sheet.player.hasDuration
                value: sheet.player ? sheet.player.sliderValue : 0
                Accessible.name: "Posição"
                onMoved: sheet.player.drag(value)
                onPressedChanged: if (!pressed) sheet.player.endDrag(value)
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                PlainLabel {
                    text: sheet.player ? sheet.player.positionText : ""
                    font.pixelSize: 12 * Theme.textScale
                    color: Theme.onSurfaceVariant
                }
                Item { Layout.fillWidth: true }
                PlainLabel {
                    text: sheet.player ? sheet.player.durationText : ""
                    font.pixelSize: 12 * Theme.textScale
                    color: Theme.onSurfaceVariant
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 16
                IconButton {
                    glyph: "\ue059"
                    name: "Voltar 10s"
                    onClicked: sheet.player.back()
                }
                RoundButton {
                    id: playButton
                    implicitWidth: 60
                    implicitHeight: 60
                    readonly property bool playing: sheet.player !== null && sheet.player.playing
                    contentItem: Icon {
                        glyph: playButton.playing ? "\ue034" : "\ue037"
                        size: 34
                        color: Theme.onPrimary
                    }
                    background: Rectangle { radius: 30; color: Theme.primary }
                    // Shown once the recording is open, after the sheet: the keyboard comes here.
                    onVisibleChanged: if (visible) forceActiveFocus(Qt.TabFocusReason)
                    Accessible.name: playing ? "Pausar" : "Tocar"
                    Accessible.onPressAction: clicked()
                    onClicked: sheet.player.toggle()
                }
                IconButton {
                    glyph: "\ue056"
                    name: "Avançar 10s"
                    onClicked: sheet.player.forward()
                }
            }
        }
    }
}
