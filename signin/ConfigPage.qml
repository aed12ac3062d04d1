pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvi.Ui
import Norvi.SignIn

Page {
    id: page
    required property ConfigScreen screen

    header: TitleBar {
        title: page.screen.title
        showBack: !page.screen.firstRun
        onBack: page.screen.close()
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            x: 24
            width: scroll.availableWidth - 48
            spacing: 14

            Item { implicitHeight: 6 }

            AppLogo {
                Layout.alignment: Qt.AlignHCenter
                logoHeight: 54
                fallbackSize: 48
            }
            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                text: AppInfo.title
                color: Theme.primary
                font.bold: true
                font.pixelSize: 20 * Theme.textScale
                font.letterSpacing: 0.8
            }

            LabeledField {
                id: url
                Layout.fillWidth: true
                Layout.topMargin: 6
                label: "URL do sistema"
                placeholder: "https://pbx.suaempresa.com.br"
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                text: page.screen.url
                onEdited: (value) => page.screen.url = value
                onAccepted: apiKey.field.forceActiveFocus()
            }
            LabeledField {
                id: apiKey
                Layout.fillWidth: true
                label: "Chave de API (X-API-Key)"
                placeholder: "chave fornecida pela NORVI"
                secret: true
                text: page.screen.apiKey
                onEdited: (value) => page.screen.apiKey = value
            }

            PlainLabel {
                Layout.topMargin: 6
                text: "ECCP (tempo real)"
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            LabeledField {
                Layout.fillWidth: true
                label: "Usuario ECCP"
                placeholder: "usuario do cliente ECCP"
                inputMethodHints: Qt.ImhNoAutoUppercase
                text: page.screen.eccpUser
                onEdited: (value) => page.screen.eccpUser = value
            }
            LabeledField {
                Layout.fillWidth: true
                label: "Senha ECCP"
                secret: true
                helper: "Sem usuario ECCP, o console consulta o servidor a cada 2 s."
                text: page.screen.eccpPassword
                onEdited: (value) => page.screen.eccpPassword = value
            }

            PlainLabel {
                Layout.topMargin: 6
                text: "Cor do tema"
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Flow {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: Theme.namedColors
                    delegate: AbstractButton {
                        id: swatch
                        required property var modelData
                        readonly property bool current: Qt.colorEqual(page.screen.themeColor, modelData.color)
                        width: 38
                        height: 38
                        hoverEnabled: true
                        background: Rectangle {
                            radius: width / 2
                            color: swatch.modelData.color
                            border.width: swatch.current ? 3 : 0
                            border.color: "black"
                            scale: swatch.hovered && !swatch.current ? 1.08 : 1
                            Behavior on scale { NumberAnimation { duration: 90 } }
                        }
                        contentItem: Icon {
                            visible: swatch.current
                            glyph: "\ue5ca"
                            size: 22
                            color: "white"
                        }
                        FocusRing {
                            target: swatch
                            shown: swatch.visualFocus
                            targetRadius: swatch.width / 2
                        }
                        onClicked: page.screen.pickColor(modelData.name, modelData.color)
                        ToolTip.visible: hovered
                        ToolTip.text: modelData.name
                        ToolTip.delay: 500
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: modelData.name
                        Accessible.checkable: true
                        Accessible.checked: current
                        Accessible.onPressAction: clicked()
                        Accessible.onToggleAction: clicked()
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 6
                implicitHeight: 1
                color: Qt.rgba(Theme.outline.r, Theme.outline.g, Theme.outline.b, 0.35)
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                PlainLabel {
                    Layout.fillWidth: true
                    text: page.screen.versionText
                    font.pixelSize: 12 * Theme.textScale
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                }
                OutlinedButton {
                    text: "Atualizar"
                    glyph: "\ue923"
                    enabled: page.screen.canCheckUpdate && !page.screen.action.busy
                    onClicked: page.screen.checkUpdate()
                }
            }

            ErrorText {
                Layout.fillWidth: true
                text: page.screen.action.error
            }

            // A certificate the system does not trust: shown as it is, trusted only by choice.
            ColumnLayout {
                Layout.fillWidth: true
                visible: page.screen.certificateFingerprint !== ""
                spacing: 6
                Label {
                    Layout.fillWidth: true
                    text: "Servidor: " + page.screen.certificateHost
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    Accessible.name: text
                }
                Label {
                    Layout.fillWidth: true
                    text: "Impressao digital SHA-256 do certificado:"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Accessible.name: text
                }
                Label {
                    Layout.fillWidth: true
                    text: page.screen.certificateFingerprint
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font.family: "monospace"
                    font.pixelSize: 12 * Theme.textScale
                    Accessible.name: "Impressao digital " + text
                }
                OutlinedButton {
                    text: "Confiar neste certificado"
                    glyph: "\ue32a"
                    enabled: !page.screen.action.busy
                    onClicked: page.screen.trustCertificate()
                }
            }

            Item { implicitHeight: 8 }
        }
    }

    // The main action stays in view however long the form grows.
    footer: Rectangle {
        id: footerBar
        implicitHeight: saveButton.implicitHeight + 24
        Binding {
            target: page.screen
            property: "noticeClearance"
            value: footerBar.height
        }
        color: Theme.surface
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.outline
            opacity: 0.3
        }
        PrimaryButton {
            id: saveButton
            objectName: "saveButton"
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.topMargin: 12
            anchors.bottomMargin: 12
            text: page.screen.actionLabel
            busy: page.screen.action.busy
            enabled: !page.screen.action.busy
            onClicked: page.screen.validateAndSave()
        }
    }

    // The keyboard starts in the first field, as on the login page.
    Component.onCompleted: url.field.forceActiveFocus()
}
