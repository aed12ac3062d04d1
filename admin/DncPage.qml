pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvi.Ui
import Norvi.Admin

Page {
    id: page
    required property DncScreen screen

    header: TitleBar {
        title: "Nao Perturbe (DNC)"
        showBack: true
        onBack: page.screen.close()
        IconButton {
            objectName: "refreshButton"
            glyph: "\ue5d5"
            name: "Atualizar"
            color: Theme.onPrimary
            enabled: !page.screen.loader.loading
            onClicked: page.screen.loader.refresh()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 10
            LabeledField {
                id: numberField
                objectName: "numberField"
                Layout.fillWidth: true
                label: "Numero a bloquear"
                placeholder: "5511999998888"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: page.screen.number
                onEdited: (text) => page.screen.number = text
            }
            PrimaryButton {
                objectName: "blockButton"
                Layout.alignment: Qt.AlignBottom
                text: "Bloquear"
                glyph: "\ue14b"
                accent: Theme.error
                busy: page.screen.action.busy
                busyKeepsLabel: true
                enabled: !page.screen.action.busy
                onClicked: page.screen.block()
            }
        }

        TextField {
            objectName: "filterField"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            visible: page.screen.entries.blockedCount > 0
            placeholderText: "Filtrar números"
            selectByMouse: true
            text: page.screen.filter
            onTextEdited: page.screen.filter = text
            Accessible.name: "Filtrar números"
        }

        Rectangle { Layout.fillWidth: true; Layout.topMargin: 8; height: 1; color: Theme.outline; opacity: 0.3 }

        TrackedListBody {
            Layout.fillWidth: true
            Layout.fillHeight: true
            tracker: page.screen.loader
            model: page.screen.entries
            count: page.screen.entries.count
            emptyText: page.screen.emptyText
            viewName: "dncList"
            reuseItems: true
            delegate: ListRow {
                id: row
                required property var entryId
                required property string callerId
                required property string dateIncome
                required property bool removable
                width: ListView.view.width
                // Taller when a large text size takes the date to a second line.
                height: Math.max(64, implicitHeight)
                Accessible.name: dateIncome !== "" ? callerId + ", Bloqueado em " + dateIncome : callerId
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        width: 36; height: 36; radius: 18
                        color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.12)
                        Icon { anchors.centerIn: parent; glyph: "\ue14b"; size: 20; color: Theme.error; Accessible.ignored: true }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel {
                            Layout.fillWidth: true
                            text: row.callerId
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            visible: row.dateIncome !== ""
                            text: "Bloqueado em " + row.dateIncome
                            font.pixelSize: 12 * Theme.textScale
                            color: Theme.onSurfaceVariant
                            wrapMode: Text.Wrap
                        }
                    }
                    RowButton {
                        objectName: "unblockButton"
                        row: row
                        glyph: "\ue872"
                        name: "Desbloquear"
                        Accessible.name: "Desbloquear " + row.callerId
                        enabled: !page.screen.action.busy && row.removable
                        onClicked: page.screen.remove(row.entryId, row.callerId)
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.outline
                    opacity: 0.25
                }
            }
        }
    }

    Component.onCompleted: numberField.field.forceActiveFocus()
}
