import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvi.Ui
import Norvi.SignIn

Page {
    id: page
    required property ConnectScreen screen

    header: TitleBar {
        title: page.screen.title
        TextButton {
            text: "Trocar agente"
            glyph: "\ue9ed"
            color: Theme.onPrimary
            enabled: !page.screen.busy
            onClicked: page.screen.trocarAgente()
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            x: 20
            width: scroll.availableWidth - 40
            spacing: 16

            Item { implicitHeight: 4 }

            Card {
                Layout.fillWidth: true
                implicitHeight: agentRow.implicitHeight + 32

                RowLayout {
                    id: agentRow
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 14

                    Rectangle {
                        implicitWidth: 48
                        implicitHeight: 48
                        radius: 24
                        color: Theme.primaryContainer
                        Icon {
                            anchors.centerIn: parent
                            glyph: "\uea67"
                            size: 26
                            color: Theme.onPrimaryContainer
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel {
                            Layout.fillWidth: true
                            text: page.screen.agentTitle
                            font.pixelSize: 17 * Theme.textScale
                            font.bold: true
                            color: Theme.onSurface
                            elide: Text.ElideRight
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: page.screen.profileText
                            color: Theme.onSurfaceVariant
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            SegmentedSelector {
                Layout.fillWidth: true
                options: [{ label: "Ramal", glyph: "\ue0cd" }, { label: "Externo", glyph: "\ue32c" }]
                currentIndex: page.screen.external ? 1 : 0
                onPicked: (index) => page.screen.external = index === 1
            }

            LabeledField {
                Layout.fillWidth: true
                visible: page.screen.external
                label: "Numero externo (destino)"
                placeholder: "ex: 11999998888"
                helper: "Liga nesse numero; ao atender, o agente loga. Desligou -> cai o login."
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: page.screen.externalNumber
                onEdited: (value) => page.screen.externalNumber = value
                onAccepted: if (!page.screen.busy) page.screen.connect()
            }
            PlainLabel {
                Layout.fillWidth: true
                visible: !page.screen.external
                text: page.screen.extensionNote
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }

            Rectangle {
                Layout.fillWidth: true
                visible: page.screen.waiting
                implicitHeight: waitRow.implicitHeight + 28
                radius: 12
                color: Theme.warningContainer
                border.width: 1
                border.color: Theme.warningOutline
                Accessible.role: Accessible.AlertMessage
                Accessible.name: page.screen.waitingText

                RowLayout {
                    id: waitRow
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 12
                    Spinner {
                        Layout.alignment: Qt.AlignTop
                        running: page.screen.waiting
                        color: Theme.warning
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: page.screen.waitingText
                        wrapMode: Text.Wrap
                        color: Theme.onWarningContainer
                        Accessible.ignored: true
                    }
                }
            }

            ErrorText {
                Layout.fillWidth: true
                text: page.screen.error
            }

            PrimaryButton {
                id: connectButton
                Layout.fillWidth: true
                glyph: "\uea77"
                busyKeepsLabel: true
                text: page.screen.actionLabel
                busy: page.screen.busy
                enabled: !page.screen.busy
                onClicked: page.screen.connect()
            }
            OutlinedButton {
                Layout.fillWidth: true
                visible: page.screen.waiting
                accent: Theme.error
                glyph: "\ue5cd"
                text: "Cancelar e tentar de novo"
                enabled: !page.screen.cancelled
                onClicked: page.screen.cancel()
            }

            Item { implicitHeight: 16 }
        }
    }

    // The keyboard starts on the main action, ringed: Enter connects.
    Component.onCompleted: connectButton.forceActiveFocus(Qt.TabFocusReason)
}
