pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.FollowUp

Page {
    id: page
    required property AddContactScreen screen

    header: Column {
        TitleBar {
            width: parent.width
            title: "Nova chamada na campanha"
            showBack: true
            onBack: page.screen.close()
        }
        NewCallBanner {
            width: parent.width
            followed: page.screen.followed
            onBack: page.screen.close()
        }
    }

    Spinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.screen.loader.loading
        running: visible
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        visible: !page.screen.loader.loading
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

            PlainLabel {
                objectName: "actsOn"
                Layout.fillWidth: true
                visible: text !== ""
                text: page.screen.followed.actsOn
                font.weight: Font.Medium
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                PlainLabel {
                    text: "Campanha"
                    font.pixelSize: 12 * Theme.textScale
                    font.weight: Font.Medium
                    color: Theme.onSurfaceVariant
                    Accessible.ignored: true
                }
                PlainComboBox {
                    id: campaign
                    objectName: "campaignBox"
                    Layout.fillWidth: true
                    caption: "Campanha"
                    model: page.screen.campaigns
                    textRole: "name"
                    valueRole: "id"
                    currentIndex: page.screen.selectedIndex
                    onActivated: index => page.screen.selectedIndex = index
                }
            }
            PhoneField {
                id: phone
                objectName: "phoneField"
                Layout.fillWidth: true
                label: "Telefone"
                text: page.screen.phone
                onEdited: (value) => page.screen.phone = value
                onAccepted: name.field.forceActiveFocus()
            }
            LabeledField {
                id: name
                objectName: "nameField"
                Layout.fillWidth: true
                label: "Nome (opcional)"
                text: page.screen.name
                onEdited: (value) => page.screen.name = value
                onAccepted: page.screen.add()
            }
            ErrorText {
                objectName: "errorLine"
                Layout.fillWidth: true
                text: page.screen.action.error
            }
            PrimaryButton {
                objectName: "addButton"
                Layout.fillWidth: true
                text: "Adicionar a campanha"
                glyph: "\ue7fe"
                busy: page.screen.action.busy
                busyKeepsLabel: true
                enabled: !page.screen.action.busy
                onClicked: page.screen.add()
            }
        }
    }

    // The first campaign read comes chosen: the number is the first empty field.
    Component.onCompleted: phone.field.forceActiveFocus()
}
