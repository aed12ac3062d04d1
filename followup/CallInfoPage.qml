pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.FollowUp

Page {
    id: page
    required property CallInfoScreen screen

    header: Column {
        TitleBar {
            width: parent.width
            title: "Info da chamada"
            showBack: true
            onBack: page.screen.close()
            IconButton {
                objectName: "refreshButton"
                glyph: "\ue5d5"
                name: "Atualizar"
                color: Theme.onPrimary
                enabled: !page.screen.list.loading
                onClicked: page.screen.list.refresh()
            }
        }
        NewCallBanner {
            width: parent.width
            followed: page.screen.followed
            onBack: page.screen.close()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The call this page acts on: its phone, else its number.
        Rectangle {
            Layout.fillWidth: true
            visible: callLine.text !== ""
            implicitHeight: callLine.implicitHeight + 16
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
            PlainLabel {
                id: callLine
                objectName: "callLine"
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                width: parent.width - 32
                text: page.screen.phoneLine !== "" ? page.screen.phoneLine : page.screen.followed.actsOn
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            spacing: 12
            LabeledField {
                id: campo
                objectName: "campoField"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Campo"
                text: page.screen.campo
                onEdited: (value) => page.screen.campo = value
                onAccepted: valor.field.forceActiveFocus()
            }
            LabeledField {
                id: valor
                objectName: "valorField"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Valor"
                text: page.screen.valor
                onEdited: (value) => page.screen.valor = value
                onAccepted: page.screen.add()
            }
        }

        PrimaryButton {
            objectName: "addButton"
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.topMargin: 8
            text: "Adicionar informacao"
            glyph: "\ue145"
            busy: page.screen.action.busy
            busyKeepsLabel: true
            enabled: !page.screen.action.busy
            onClicked: page.screen.add()
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.outline
            opacity: 0.3
        }

        LoadedListBody {
            Layout.fillWidth: true
            Layout.fillHeight: true
            list: page.screen.list
            delegate: RemovableRow {
                id: info
                required property var itemId
                required property string campo
                required property string valor
                required removable
                width: ListView.view ? ListView.view.width : implicitWidth
                title: info.campo
                subtitle: info.valor
                // Nothing is removed while another change is being sent.
                enabled: !page.screen.action.busy
                onRemoveRequested: page.screen.remove(info.itemId)
            }
        }
    }

    Component.onCompleted: campo.field.forceActiveFocus()
}
