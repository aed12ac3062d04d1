pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.WhatsApp

Page {
    id: page
    required property WhatsappScreen screen

    component Caption: PlainLabel {
        font.pixelSize: 12 * Theme.textScale
        font.weight: Font.Medium
        color: Theme.onSurfaceVariant
        Accessible.ignored: true
    }

    // A drop-down whose items and shown choice are plain text; named by its caption.
    component PlainBox: PlainComboBox {
        id: box
        property string shownText: box.displayText
        // The item the screen has chosen, -1 for none: a drop-down would take the first item
        // by itself when its list arrives.
        property int chosen: -1
        function showChosen() { box.currentIndex = box.chosen }
        onChosenChanged: showChosen()
        onCountChanged: showChosen()
        onModelChanged: showChosen()
        Component.onCompleted: showChosen()
        Layout.fillWidth: true
        textRole: "name"
        valueRole: "id"
        contentItem: PlainLabel {
            leftPadding: 12
            text: box.shownText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }
    }

    header: TitleBar {
        title: "WhatsApp"
        showBack: true
        onBack: page.screen.close()
    }

    Spinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.screen.loading
        running: visible
    }

    ColumnLayout {
        objectName: "disabledPanel"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: page.screen.disabledHere
        spacing: 12
        Icon {
            Layout.alignment: Qt.AlignHCenter
            glyph: "\ue0ca"
            size: 64
            color: Theme.onSurfaceVariant
        }
        PlainLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "WhatsApp desativado nesta campanha."
            color: Theme.onSurfaceVariant
        }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        visible: !page.screen.loading && !page.screen.disabledHere
        contentWidth: width
        contentHeight: form.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: 20
            y: 16
            width: scroll.width - 40
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Caption { text: "Inbox (WhatsApp)" }
                PlainBox {
                    objectName: "inboxBox"
                    caption: "Inbox (WhatsApp)"
                    model: page.screen.inboxes
                    chosen: page.screen.inboxIndex
                    onActivated: index => page.screen.selectInbox(index)
                }
                PlainLabel {
                    objectName: "staleNote"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: page.screen.staleNote
                    topPadding: 4
                    wrapMode: Text.Wrap
                    font.pixelSize: 12 * Theme.textScale
                    color: Theme.onSurfaceVariant
                }
            }

            LabeledField {
                id: phone
                objectName: "phoneField"
                Layout.fillWidth: true
                label: "Telefone do cliente"
                placeholder: "5511999998888"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: page.screen.phone
                onEdited: value => page.screen.phone = value
                onAccepted: messageArea.forceActiveFocus()
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                visible: page.screen.canned.length > 0
                Caption { text: "Resposta rapida" }
                PlainBox {
                    id: cannedBox
                    objectName: "cannedBox"
                    caption: "Resposta rapida"
                    model: page.screen.canned
                    // Only fills the message: it never shows a choice.
                    shownText: ""
                    onActivated: index => {
                        cannedBox.currentIndex = -1
                        page.screen.chooseCanned(index)
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Caption { text: "Mensagem" }
                ScrollView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(Math.max(messageArea.implicitHeight, 2 * 22 + 16), 5 * 22 + 16)
                    FormTextArea {
                        id: messageArea
                        objectName: "messageField"
                        inputMethodHints: Qt.ImhMultiLine
                        text: page.screen.message
                        onTextChanged: if (messageArea.text !== page.screen.message) page.screen.message = messageArea.text
                        Accessible.name: "Mensagem"
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                visible: page.screen.macros.length > 1
                Caption { text: "Macro (opcional)" }
                PlainBox {
                    objectName: "macroBox"
                    caption: "Macro (opcional)"
                    model: page.screen.macros
                    chosen: page.screen.macroIndex
                    onActivated: index => page.screen.selectMacro(index)
                }
            }

            ErrorText {
                objectName: "errorLine"
                Layout.fillWidth: true
                text: page.screen.action.error
            }

            PrimaryButton {
                objectName: "sendButton"
                Layout.fillWidth: true
                text: "Enviar WhatsApp"
                glyph: "\ue163"
                busy: page.screen.action.busy
                busyKeepsLabel: true
                enabled: !page.screen.action.busy
                onClicked: page.screen.send()
            }
        }
    }

    // The first empty field: the message when the call gave the number.
    Component.onCompleted: (page.screen.phone === "" ? phone.field : messageArea).forceActiveFocus()
}
