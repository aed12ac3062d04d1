import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvi.Ui
import Norvi.SignIn

Page {
    id: page
    required property LoginScreen screen

    header: TitleBar {
        title: "Entrar"
        IconButton {
            glyph: "\ue8b8"
            name: "Configuracao"
            color: Theme.onPrimary
            enabled: !page.screen.action.busy
            onClicked: page.screen.openConfig()
        }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(form.implicitHeight + 48, height)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: (scroll.width - width) / 2
            y: (scroll.contentHeight - implicitHeight) / 2
            width: Math.min(scroll.width - 56, 380)
            spacing: 12

            AppLogo {
                Layout.alignment: Qt.AlignHCenter
                logoHeight: 60
                fallbackSize: 56
            }
            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                text: AppInfo.title
                color: Theme.onSurface
                font.bold: true
                font.pixelSize: 22 * Theme.textScale
                font.letterSpacing: 0.8
            }
            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                text: "Console do Agente"
                color: Theme.onSurfaceVariant
                font.pixelSize: 13 * Theme.textScale
            }

            LabeledField {
                id: user
                Layout.fillWidth: true
                Layout.topMargin: 18
                label: "Usuario"
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                text: page.screen.user
                onEdited: (value) => page.screen.user = value
                // Enter here only moves on; the sign-in starts from the password.
                onAccepted: password.field.forceActiveFocus()
            }
            LabeledField {
                id: password
                Layout.fillWidth: true
                label: "Senha"
                secret: true
                text: page.screen.password
                onEdited: (value) => page.screen.password = value
                onAccepted: if (!page.screen.action.busy) page.screen.login()
            }

            ErrorText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: page.screen.action.error
            }

            PrimaryButton {
                Layout.fillWidth: true
                Layout.topMargin: 6
                text: "Entrar"
                busy: page.screen.action.busy
                enabled: !page.screen.action.busy
                onClicked: page.screen.login()
            }
        }
    }

    Component.onCompleted: user.field.forceActiveFocus()
}
