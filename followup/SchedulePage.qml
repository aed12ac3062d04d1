import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.FollowUp

Page {
    id: page
    required property ScheduleScreen screen

    header: Column {
        TitleBar {
            width: parent.width
            title: "Agendar ligacao"
            showBack: true
            onBack: page.screen.close()
        }
        NewCallBanner {
            width: parent.width
            followed: page.screen.followed
            onBack: page.screen.close()
        }
    }

    // A date or time line: icon, title, value, and "Escolher" at the right.
    component WhenLine: RowLayout {
        id: line
        property string glyph
        property string title
        property string value
        property string chooseName
        property bool busy: false
        signal choose()
        spacing: 14
        Icon { glyph: line.glyph; size: 24; color: Theme.primary }
        ColumnLayout {
            spacing: 0
            PlainLabel { text: line.title; font.pixelSize: 12 * Theme.textScale; color: Theme.onSurfaceVariant }
            PlainLabel { text: line.value; font.pixelSize: 16 * Theme.textScale; font.weight: Font.Medium }
        }
        Item { Layout.fillWidth: true }
        TextButton {
            text: "Escolher"
            enabled: !line.busy
            Accessible.name: line.chooseName
            onClicked: line.choose()
        }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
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
            PlainLabel {
                Layout.fillWidth: true
                visible: page.screen.isReturn
                text: "Agendando um retorno desta chamada (copia os dados)."
                wrapMode: Text.Wrap
                color: Theme.onSurfaceVariant
            }
            WhenLine {
                objectName: "dateLine"
                Layout.fillWidth: true
                glyph: "\ue878"
                title: "Data"
                value: page.screen.dateText
                chooseName: "Escolher data, " + page.screen.dateText
                busy: page.screen.action.busy
                onChoose: page.screen.pickDate()
            }
            WhenLine {
                objectName: "timeLine"
                Layout.fillWidth: true
                glyph: "\ue192"
                title: "Horario"
                value: page.screen.timeText
                chooseName: "Escolher horario, " + page.screen.timeText
                busy: page.screen.action.busy
                onChoose: page.screen.pickTime()
            }
            WrappingSwitch {
                objectName: "sameAgent"
                Layout.fillWidth: true
                text: "Reservar para mim (mesmo agente)"
                checked: page.screen.sameAgent
                // The reader's toggle flips `checked` without `toggled`.
                onCheckedChanged: page.screen.sameAgent = checked
                Accessible.name: text
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.outline
                opacity: 0.3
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
                onAccepted: page.screen.schedule()
            }
            ErrorText {
                objectName: "errorLine"
                Layout.fillWidth: true
                text: page.screen.action.error
            }
            PrimaryButton {
                objectName: "sendScheduleButton"
                Layout.fillWidth: true
                text: "Agendar"
                glyph: "\ue8b5"
                busy: page.screen.action.busy
                busyKeepsLabel: true
                enabled: !page.screen.action.busy
                onClicked: page.screen.schedule()
            }
        }
    }

    Component.onCompleted: phone.field.forceActiveFocus()
}
